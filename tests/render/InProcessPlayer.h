// Plays the built plug-in in this process through the host's own classes, for what the
// host's command line cannot express: parameter changes while notes play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/render/RenderHarness.h"
#include "tools/clap_host/HostEvents.h"

class PluginInstance;

struct TimedParam
{
  uint64_t sample = 0;
  int id = 0;
  double value = 0.0;
};

struct TimedNote
{
  uint64_t sample = 0;
  int key = 60;
  double velocity = 0.8; // 0: note-off
};

struct TimedEvent
{
  uint64_t sample = 0;
  HostEvent event{};
};

// How the host drives the plug-in.
struct PlayOptions
{
  bool honourSleep = false; // blocks without events are not handed to a sleeping plug-in
  bool transport = true;    // a transport at all (else a null pointer)
  bool playing = true;      // the transport plays (else it stands)
};

// Sets `initial` before activation, then plays `frames` frames in blocks of `block` with
// the events (any kind the host sends: notes, expressions, MIDI, parameters). A root
// note or tuning in `initial` becomes the one every instance of the process shares, so
// that what an earlier test left shared is not adopted at activation.
Rendered PlayEventsInProcess(const ParamList& initial, const std::vector<TimedEvent>& events, uint64_t frames,
                             uint32_t block, std::string& error, double settleSeconds = 0.0,
                             const PlayOptions& options = {});

// Sets `initial` before activation, then plays `frames` frames in blocks of `block` with
// the notes and parameter events; on failure `error` says why and the result is empty.
// `settleSeconds` of wall-clock time pass between activation and the first block, for
// the plug-in's background work (the baking of drawn waves) to finish.
Rendered PlayInProcess(const ParamList& initial, const std::vector<TimedNote>& notes,
                       const std::vector<TimedParam>& changes, uint64_t frames, uint32_t block, std::string& error,
                       double settleSeconds = 0.0);

// Makes the instance's "Root Note" and "Tuning" the ones every instance of the process
// shares, so that activation does not adopt what an earlier test left shared. Main thread,
// before activation.
bool ShareOwnRootAndTuning(PluginInstance& plugin);

// Pushes a setting; "Root Note" and "Tuning" also become the process's shared values.
void PushSetting(InputEventList& settings, int id, double value);
