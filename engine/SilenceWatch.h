#pragma once
#include <algorithm>
#include <cmath>

// Tells when an engine whose voices have stopped has also rung out: every
// output sample below kLevel for a hold long enough that no delay line of the
// section after the voice sum can still bring back what went into it.
// Audio thread only.
class SilenceWatch
{
public:
  static constexpr double kLevel = 1e-6; // -120 dB full scale

  // Hold in samples at the block rate; starts awake.
  void Reset(int holdSamples)
  {
    mHold = std::max(holdSamples, 1);
    mQuiet = 0;
  }

  // After each block: its outputs, and a test of whether anything could still
  // sound without a new event (a busy voice, a queued message, a running
  // envelope), asked only about a silent block.
  template <typename T, typename Busy>
  void Block(T* const* outputs, int channels, int frames, Busy busy)
  {
    bool quiet = true;
    for (int c = 0; c < channels && quiet; ++c)
      for (int i = 0; i < frames; ++i)
        if (!(std::fabs(static_cast<double>(outputs[c][i])) < kLevel))
        {
          quiet = false;
          break;
        }
    mQuiet = quiet && !busy() ? std::min(mQuiet + frames, mHold) : 0;
  }

  // Silent with the tail over: nothing sounds again until an event.
  bool Over() const { return mQuiet >= mHold; }
  // Samples of silence still needed before Over, once nothing sounds; -1
  // while something does.
  int Remaining() const { return mQuiet > 0 ? mHold - mQuiet : -1; }

private:
  int mHold = 1;
  int mQuiet = 0;
};
