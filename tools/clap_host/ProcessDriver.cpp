/*
 * Drives a plug-in in blocks along one timeline. For each block, Run picks the size, collects the
 * events due in it, refreshes the transport, then either calls Process or skips a sleeping
 * plug-in, and finally measures and copies the output. The position, the sleep state and the
 * statistics outlive a Run call, so a long render can be split into several calls and continue
 * where the last one ended.
 */
#include "tools/clap_host/ProcessDriver.h"

#include <algorithm>
#include <cmath>

ProcessDriver::ProcessDriver(PluginInstance& plugin, EventSchedule& schedule)
  : mPlugin(plugin), mSchedule(schedule), mBlockEvents(schedule.Size())
{
  mSchedule.Rewind();
}

void ProcessDriver::SetTransport(bool enabled, double tempo, bool playing)
{
  mUseTransport = enabled;
  mTempo = tempo;
  mPlaying = playing;
}

void ProcessDriver::UpdateTransport()
{
  // Everything is derived from the frame position at the block's start. At 48000 Hz and tempo 120,
  // position 96000 gives 2 seconds, 4 beats, a bar start at beat 4 and bar number 1 (the first bar
  // is 0).
  const double seconds = double(mPosition) / mPlugin.SampleRate();
  const double beats = seconds * mTempo / 60.0;
  const double barStart = std::floor(beats / 4.0) * 4.0;
  mTransport = clap_event_transport_t{};
  mTransport.header.size = sizeof(clap_event_transport_t);
  mTransport.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  mTransport.header.type = CLAP_EVENT_TRANSPORT;
  mTransport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                     CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                     (mPlaying ? uint32_t{CLAP_TRANSPORT_IS_PLAYING} : 0u);
  // CLAP carries beat and second positions as fixed-point integers, hence the scaling by the
  // factor and the rounding.
  mTransport.song_pos_beats = clap_beattime(std::llround(beats * double(CLAP_BEATTIME_FACTOR)));
  mTransport.song_pos_seconds = clap_sectime(std::llround(seconds * double(CLAP_SECTIME_FACTOR)));
  mTransport.tempo = mTempo;
  mTransport.bar_start = clap_beattime(std::llround(barStart * double(CLAP_BEATTIME_FACTOR)));
  mTransport.bar_number = int32_t(barStart / 4.0);
  mTransport.tsig_num = 4;
  mTransport.tsig_denom = 4;
}

template <typename Sample>
void ProcessDriver::Scan(const Sample* out, uint32_t frames)
{
  for (uint32_t i = 0; i < frames; ++i)
  {
    const double s = double(out[i]);
    if (!std::isfinite(s))
    {
      // Left out of the peak, where a single infinity would stick for the rest of the render.
      ++mStats.nonFinite;
      continue;
    }
    mStats.peak = std::max(mStats.peak, std::fabs(s));
  }
}

void ProcessDriver::Run(uint64_t frames, const std::function<uint32_t()>& nextBlockSize, float* stereoOut)
{
  const uint32_t channels = mPlugin.OutputChannels();
  uint64_t done = 0;
  while (done < frames)
  {
    // The lower bound of 1 keeps the loop advancing when the callback returns 0. The next line
    // shortens the last block, so 1000 frames in blocks of 512 run as 512 and 488.
    uint32_t block = std::clamp<uint32_t>(nextBlockSize(), 1, mPlugin.MaxFrames());
    block = uint32_t(std::min<uint64_t>(block, frames - done));
    mSchedule.FillBlock(mPosition, block, mBlockEvents);
    if (mUseTransport) UpdateTransport();
    // Needs the events of this block, so FillBlock comes first: a single event ends the skipping.
    // A skip leaves mSleeping set, so silent blocks go on until an event arrives.
    if (mHonourSleep && mSleeping && mBlockEvents.Size() == 0)
    {
      mPlugin.SkipBlock(block);
      if (stereoOut) std::fill(stereoOut + 2 * done, stereoOut + 2 * (done + block), 0.0f);
      ++mStats.skippedBlocks;
      mPosition += block;
      done += block;
      mStats.frames += block;
      ++mStats.blocks;
      continue;
    }
    const clap_process_status status = mPlugin.Process(block, mBlockEvents, mUseTransport ? &mTransport : nullptr);
    if (status == CLAP_PROCESS_ERROR) ++mStats.processErrors;
    if (status == CLAP_PROCESS_SLEEP) ++mStats.sleepingBlocks;
    // Any other status, an error included, counts as awake.
    mSleeping = status == CLAP_PROCESS_SLEEP;
    for (uint32_t c = 0; c < channels; ++c)
    {
      // Output is null exactly when the instance was activated for 64-bit output, so the pointer
      // selects the sample type.
      if (const float* out = mPlugin.Output(c))
        Scan(out, block);
      else
        Scan(mPlugin.Output64(c), block);
    }
    if (stereoOut)
    {
      float* dst = stereoOut + 2 * done;
      for (uint32_t side = 0; side < 2; ++side)
      {
        // A mono plug-in plays on both sides.
        const uint32_t c = channels > side ? side : 0;
        if (channels == 0)
          for (uint32_t i = 0; i < block; ++i) dst[2 * i + side] = 0.0f;
        else if (const float* out = mPlugin.Output(c))
          for (uint32_t i = 0; i < block; ++i) dst[2 * i + side] = out[i];
        else
          for (uint32_t i = 0; i < block; ++i) dst[2 * i + side] = float(mPlugin.Output64(c)[i]);
      }
    }
    mPosition += block;
    done += block;
    mStats.frames += block;
    ++mStats.blocks;
  }
}
