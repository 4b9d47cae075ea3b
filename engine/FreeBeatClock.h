#pragma once
#include <cstdint>

// The beat position the tempo-synced sources follow while the host's transport
// stands. It counts whole samples from the last tempo or rate change, so a run of
// blocks and one skip of the same length land on the same position, to the bit.
class FreeBeatClock
{
public:
  double Position() const { return mAnchorBeat + mBeatsPerSample * static_cast<double>(mSamples); }

  void Advance(int64_t samples, double tempo, double sampleRate)
  {
    if (!(sampleRate > 0.0) || samples <= 0) return;
    const double beatsPerSample = tempo / 60.0 / sampleRate;
    if (beatsPerSample != mBeatsPerSample)
    {
      mAnchorBeat = Position();
      mSamples = 0;
      mBeatsPerSample = beatsPerSample;
    }
    mSamples += samples;
  }

private:
  double mAnchorBeat = 0.0;
  double mBeatsPerSample = 0.0;
  int64_t mSamples = 0;
};
