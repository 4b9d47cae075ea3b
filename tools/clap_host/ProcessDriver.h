// Feeds a plug-in blocks of audio and scheduled events on the audio thread, and
// checks every output sample on the way.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"

struct DriveStats
{
  uint64_t frames = 0;
  uint64_t blocks = 0;
  double peak = 0.0;      // largest absolute sample
  uint64_t nonFinite = 0; // NaN or infinite samples
  uint32_t processErrors = 0;
  uint64_t sleepingBlocks = 0; // process calls that answered "sleep"
  uint64_t skippedBlocks = 0;  // blocks not handed over to a sleeping plug-in
};

class ProcessDriver
{
public:
  // Reserves room for every scheduled event, so Run never allocates.
  ProcessDriver(PluginInstance& plugin, EventSchedule& schedule);

  // With a transport the plug-in sees a 4/4 timeline at `tempo`, playing or standing;
  // without, a null pointer.
  void SetTransport(bool enabled, double tempo = 120.0, bool playing = true);
  // Honouring sleep, blocks without events after a "sleep" answer are not handed over:
  // their outputs are silent and the steady time runs on.
  void SetHonourSleep(bool honour) { mHonourSleep = honour; }

  // Audio thread, processing started. Processes `frames` frames in blocks of
  // nextBlockSize() (clamped to 1..MaxFrames) and, when `stereoOut` is given, writes the
  // first two output channels there interleaved as floats (a mono plug-in fills both).
  void Run(uint64_t frames, const std::function<uint32_t()>& nextBlockSize, float* stereoOut = nullptr);

  uint64_t Position() const { return mPosition; }
  const DriveStats& Stats() const { return mStats; }

private:
  void UpdateTransport();
  // Counts non-finite samples and tracks the peak.
  template <typename Sample>
  void Scan(const Sample* out, uint32_t frames);

  PluginInstance& mPlugin;
  EventSchedule& mSchedule;
  InputEventList mBlockEvents;
  bool mUseTransport = true;
  bool mHonourSleep = false;
  bool mPlaying = true;
  bool mSleeping = false;
  double mTempo = 120.0;
  clap_event_transport_t mTransport{};
  uint64_t mPosition = 0;
  DriveStats mStats;
};
