#pragma once
#include <atomic>
#include <cstdint>

#include "engine/EngineShared.h"
#include "engine/LUTEnvelope.h"
#include "engine/VoiceSmoothed.h"
#include "framework/dsp/SynthVoice.h"

template <typename T>
class ZentarilDSP;

// Process-wide sequences shared by every voice of every instance.
namespace zenvoice
{
constexpr uint32_t kSeqStep = 0x9E3779B9u;
constexpr uint32_t kZentSeed = 0x7A656E74u; // "zent" read big-endian
// Seeds for the per-trigger random numbers; each trigger takes the next value.
inline std::atomic<uint32_t> sSpaceTriggerSeq{kSeqStep};
// Release stamps: below every trigger time, so released voices go first.
inline std::atomic<int64_t> sReleaseSeq{INT64_MIN};

inline uint32_t XorShift(uint32_t x)
{
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}
} // namespace zenvoice

// The running state of one oscillator that a fresh note clears.
struct OscRunState
{
  double phase = 0;               // turns, 0 <= phase < 1
  double speedStage[4][2][2] = {}; // stage, channel, {position, velocity}
};

// One voice: six envelopes and the per-oscillator state the sample loop uses.
template <typename T>
class ZentarilVoice : public iplug::SynthVoice
{
public:
  using Envelope = LUTEnvelope<T>;

  ZentarilVoice();
  void Attach(int index, const int* voiceLimit, EngineShared* sharedBlock, ZentarilDSP<T>* owner)
  {
    voiceIndex = index;
    limit = voiceLimit;
    shared = sharedBlock;
    engine = owner;
  }

  bool GetBusy() const override;
  void Trigger(double level, bool retrigger) override;
  void Release() override;
  void ProcessSamplesAccumulating(iplug::sample** inputs, iplug::sample** outputs, int nInputs, int nOutputs,
                                  int startIdx, int nFrames) override;
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize) override;
  void SetProgramNumber(int) override {}
  void SetControl(int, float) override {}
  // A hard kill silences at once; a soft one releases.
  void Kill(bool isSoft) override;

  // Route value for this voice at block index i (the second argument is
  // unused). envValues: six oscillator envelopes and the mono envelope.
  T ResolveMod(int route, int unused, const T* envValues, int i) const;

  bool IsParked() const { return limit && voiceIndex >= *limit; }
  // Back to idle at once, oscillators cleared, glide forgotten.
  void HardReset();
  // Voice parking and the mono flag for a new Max Voices limit.
  void ApplyVoiceLimit(int voiceLimit);
  // MIDI note number of the pitch input (69 = the tuning reference).
  double NoteNumber() const { return 69.0 + 12.0 * mInputs.pitch; }

  EngineShared* shared = nullptr;
  ZentarilDSP<T>* engine = nullptr;
  int voiceIndex = 0;
  const int* limit = nullptr;

  double velocity = 0;
  double voiceRandom[2] = {};
  bool monoMode = false;

  double glidePitch = 0;
  double glideStep = 0;
  int glideRemaining = 0;
  bool pitchPending = false;
  int glideSamples = 0;

  Envelope envs[kNumOscs];

  double startPhase[kNumOscs] = {};
  int spaceFrameCounter[kNumOscs];
  uint32_t oscRandom[kNumOscs] = {};
  bool oscRestarted[kNumOscs] = {};
  OscRunState oscState[kNumOscs];
  // Oscillator output pairs by channel, this sample and the previous one.
  T oscOut[2][kNumOscs] = {};
  T prevOscOut[2][kNumOscs] = {};
  T lfoOut[2][kNumOscs] = {};
  T prevLfoOut[2][kNumOscs] = {};
  T lastEnvValues[kNumOscs + 1] = {};
  int oscSyncMode = 0;
  uint32_t rngState = zenvoice::kZentSeed;

  double rate = 44100;
  double paramSmoothCoeff = 0;
  int paramSmoothLength = 6615;
  int64_t seenGeneration = -1;
  int paramSmoothCount = 0;
  VoiceSmoothed smoothed;
  double speedVelGain = 1;

private:
  struct RestartContext
  {
    ZentarilVoice* voice;
    int osc;
  };
  static void OnEnvRestart(void* context, T value, T gain);
  void ClearOsc(int osc, double phase);
  void SeedRandoms();
  void RenderStretch(iplug::sample** outputs, int nOutputs, int startIdx, int nFrames);

  RestartContext mRestart[kNumOscs];
};
