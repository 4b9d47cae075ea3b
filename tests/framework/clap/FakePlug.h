#pragma once
#include <functional>
#include <vector>

#include "framework/clap/IPlugCLAP.h"

// A three-parameter plug-in that records what the glue hands it.
class FakePlug final : public iplug::IPlugCLAP
{
public:
  enum EParams
  {
    kGain,
    kMode,
    kLock,
    kNumParams
  };

  explicit FakePlug(const iplug::InstanceInfo& info);
  ~FakePlug() override;

  void OnParamChange(int paramIdx) override
  {
    paramChanges.push_back(paramIdx);
    if (onParamChange) onParamChange(paramIdx);
  }
  void OnActivate(bool active) override;
  void OnReset() override
  {
    ++resets;
    if (onAudioThread) onAudioThread(*this);
  }
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override { midi.push_back(msg); }
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;

  // Run inside ProcessBlock and OnReset when set: what a plug-in does on the audio thread.
  std::function<void(FakePlug&)> onAudioThread;
  // Run after each parameter change when set.
  std::function<void(int)> onParamChange;

  std::vector<int> paramChanges;
  std::vector<int> blockSizes;
  std::vector<iplug::IMidiMsg> midi;
  int activations = 0;
  int resets = 0;

  // Counts what outlives the instance: deactivations seen and instances destroyed.
  static int sDeactivations;
  static int sDestroyed;
};

// Stereo output value for a gain of g: left g/100, right -g/100.
constexpr double kFakeLeftPerGain = 0.01;
