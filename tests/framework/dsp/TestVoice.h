/*
 * Answers the synth's calls by counting them and storing their arguments, so that tests can read
 * the effects from public fields afterwards. Trigger makes the voice busy, and a test ends or
 * blocks it directly through Finish and Park. Release stamps come from one sequence shared by all
 * instances, which puts releases in order across voices.
 */
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/dsp/SynthVoice.h"

// A voice that records what the synth does to it. Busy from Trigger until Finish()
// (its release tail ending), like a voice with envelopes.
class TestVoice : public iplug::SynthVoice
{
public:
  struct Render
  {
    int startIdx;
    int nFrames;
  };

  bool GetBusy() const override { return parked || busy; }

  void Trigger(double level, bool isRetrigger) override
  {
    if (parked) return;
    busy = true;
    ++triggers;
    lastLevel = level;
    lastRetrigger = isRetrigger;
    pitchAtTrigger = GetInputs().pitch;
  }

  void Release() override
  {
    if (parked) return;
    ++releases;
    // Like the engine's voices: a release stamp below every start time, in release order.
    if (stampOnRelease) SetTriggerStamp(sReleaseSeq++);
  }

  // Only a hard kill ends the voice at once; a soft one is counted but leaves it busy.
  void Kill(bool isSoft) override
  {
    ++kills;
    if (!isSoft) busy = false;
  }

  void ProcessSamplesAccumulating(iplug::sample**, iplug::sample** outputs, int, int nOutputs, int startIdx,
                                  int nFrames) override
  {
    renders.push_back({startIdx, nFrames});
    for (int c = 0; c < nOutputs; ++c)
      for (int i = startIdx; i < startIdx + nFrames; ++i) outputs[c][i] += 1.0;
  }

  void SetSampleRateAndBlockSize(double sampleRate, int blockSize) override
  {
    rate = sampleRate;
    block = blockSize;
  }

  void SetProgramNumber(int program) override { lastProgram = program; }
  void SetControl(int controller, float value) override
  {
    lastControl = controller;
    lastControlValue = value;
  }

  // The largest stamp keeps the voice from looking older than any other, and the flag makes it
  // busy and deaf to Trigger and Release.
  void Park()
  {
    parked = true;
    SetTriggerStamp(std::numeric_limits<int64_t>::max());
  }
  void Finish() { busy = false; }
  bool Gate() const { return GetInputs().gate; }
  int Key() const { return GetInputs().key; }

  // Not reset between tests, so only the order of release stamps means anything, not their values.
  static inline int64_t sReleaseSeq = std::numeric_limits<int64_t>::min();

  bool busy = false;
  bool parked = false;
  bool stampOnRelease = true;
  int triggers = 0;
  int releases = 0;
  int kills = 0;
  double lastLevel = -1.0;
  bool lastRetrigger = false;
  double pitchAtTrigger = 0.0;
  double rate = 0.0;
  int block = 0;
  int lastProgram = -1;
  int lastControl = -1;
  float lastControlValue = -1.0f;
  std::vector<Render> renders;
};
