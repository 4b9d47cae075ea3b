// Command line of zen-clap-host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ParamSetting
{
  uint32_t id = 0;
  double value = 0.0;
};

struct HostOptions
{
  enum class Mode
  {
    None,
    Info,
    Render,
    Check
  };

  Mode mode = Mode::None;
  std::string pluginPath;
  std::string pluginId; // empty: the factory's first plug-in
  std::string outPath;
  std::string midiPath; // empty: the built-in demo phrase
  double sampleRate = 48000.0;
  uint32_t blockSize = 512;
  double seconds = 0.0; // 0: until about a second after the last note-off
  std::vector<ParamSetting> params;
};

// Fills `options` from argv; on failure returns false and sets `error`.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

const char* HostUsage();
