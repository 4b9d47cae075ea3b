// Counts heap allocations made on a thread while it is inside a plug-in's process call.
#pragma once

#include <cstdint>

class AllocCounter
{
public:
  // Installs the counting and proves it with a test allocation; false when this build
  // cannot count (for example a sanitizer runtime without allocation hooks).
  static bool Start();
  static bool Available();

  // Allocations counted since Start.
  static uint64_t Count();

  // Marks the calling thread as inside process for the lifetime of the scope.
  class ProcessScope
  {
  public:
    ProcessScope();
    ~ProcessScope();
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;
  };
};
