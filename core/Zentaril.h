#pragma once
#include "framework/clap/IPlugCLAP.h"

// The plug-in: one object per instance, owning its parameters, engine and state.
class Zentaril final : public iplug::IPlugCLAP
{
public:
  explicit Zentaril(const iplug::InstanceInfo& info);
  ~Zentaril() override;

  void OnParamChange(int index) override;
  void OnParamChangeUI(int index, iplug::EParamSource source) override;
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  void OnIdle() override;
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
  void OnReset() override;
  void OnActivate(bool active) override;

  // "ZEN1" with the Z in the most significant byte.
  static constexpr int kStateMagic = iplug::FourCC("ZEN1");
  static constexpr int kStateVersion = 29;

  bool StateRestored() const { return mStateRestored; }

private:
  bool mStateRestored = false;
};
