#pragma once

#include <cstddef>
#include <cstdint>

// A read-only file descriptor that is only ever open on a regular file. It opens
// without blocking, so a named pipe or a device in the wave bank cannot stall
// the thread that asks for a table.
class SpaceRegularFile
{
public:
  explicit SpaceRegularFile(const char* path);
  ~SpaceRegularFile();
  SpaceRegularFile(const SpaceRegularFile&) = delete;
  SpaceRegularFile& operator=(const SpaceRegularFile&) = delete;

  bool IsOpen() const { return mFd >= 0; }
  // Size in bytes when opened.
  uint64_t Size() const { return mSize; }
  // Reads exactly `size` bytes at the current position; false on a short read or an error.
  bool ReadExact(void* data, size_t size);

private:
  int mFd = -1;
  uint64_t mSize = 0;
};
