// Runs zen-clap-host on the built plug-in and reads back what it rendered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/SmfBuilder.h"

struct HostRun
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

// One stereo render, de-interleaved.
struct Rendered
{
  double rate = 0.0;
  std::vector<double> left;
  std::vector<double> right;
  uint64_t sleepingBlocks = 0; // in-process plays only: blocks the plug-in answered "sleep"
  uint64_t skippedBlocks = 0;  // in-process plays honouring sleep: blocks not handed over
  double Peak() const;
  bool AllFinite() const;
};

using ParamList = std::vector<std::pair<int, double>>;

// A folder of this process for the files of the renders; it also serves as HOME, so
// no wave bank or preset of the user's is found.
const std::filesystem::path& RenderDir();

// Runs the host with these arguments (host path first) and collects its output.
HostRun RunHost(std::vector<std::string> args);

// Note events at times in seconds, written as a one-track MIDI file at 1 ms per tick.
struct NoteEvent
{
  double seconds = 0.0;
  int key = 60;
  int velocity = 100; // 0: note-off
};
std::vector<uint8_t> NotesToSmf(std::vector<NoteEvent> events);

// Renders `events` with the parameters set before activation. On failure `error`
// holds the host's reasons and the result is empty.
Rendered Render(const std::string& name, const std::vector<NoteEvent>& events, double seconds, const ParamList& params,
                std::string& error, uint32_t block = 256);

// The plug-in's parameters as --info lists them.
struct ParamRange
{
  int id = 0;
  double min = 0.0;
  double max = 0.0;
};
std::vector<ParamRange> ListParams(std::string& error);
