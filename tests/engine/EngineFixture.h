#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ZentarilDSP.h"
#include "framework/plug/IMidiMsg.h"

// A headless engine at 48 kHz with every oscillator on and short stage times,
// driven by MIDI messages and blocks as the plug-in drives it.
class EngineFixture : public ::testing::Test
{
protected:
  using DSP = ZentarilDSP<double>;
  static constexpr double kRate = 48000.0;
  static constexpr int kMaxBlock = 256;

  void SetUp() override
  {
    dsp = std::make_unique<DSP>();
    for (auto& o : dsp->shared.osc) o.on = 1;
    dsp->rateCallback = [this] { ApplyStageTimes(); };
    dsp->oversampleModeWanted = 0;
    dsp->Reset(kRate, kMaxBlock);
    left.assign(kMaxBlock, 0.0);
    right.assign(kMaxBlock, 0.0);
    outs[0] = left.data();
    outs[1] = right.data();
  }

  // What the plug-in's rate callback does: re-apply the stage times.
  void ApplyStageTimes()
  {
    for (int k = 0; k < kNumOscs; ++k)
    {
      dsp->SetEnvStage(k, 0, attackMs);
      dsp->SetEnvStage(k, 1, decayMs);
      dsp->SetEnvStage(k, 3, releaseMs);
    }
    dsp->SetMonoEnvStage(0, attackMs);
    dsp->SetMonoEnvStage(1, decayMs);
    dsp->SetMonoEnvStage(3, releaseMs);
  }

  void SetTimes(double a, double d, double r)
  {
    attackMs = a;
    decayMs = d;
    releaseMs = r;
    ApplyStageTimes();
  }

  void NoteOn(int key, int velocity = 100, int offset = 0)
  {
    iplug::IMidiMsg msg;
    msg.MakeNoteOnMsg(key, velocity, offset);
    dsp->QueueMidiMsg(msg);
  }

  void NoteOff(int key, int offset = 0)
  {
    iplug::IMidiMsg msg;
    msg.MakeNoteOffMsg(key, offset);
    dsp->QueueMidiMsg(msg);
  }

  void Run(int frames = 32) { dsp->ProcessBlock(outs, 2, frames); }

  // The voice that plays the key with its gate open, -1 when none does.
  int VoiceOf(int key) const
  {
    for (int i = 0; i < DSP::kNumVoices; ++i)
    {
      const auto& in = dsp->GetVoice(i)->GetInputs();
      if (in.key == key && in.gate) return i;
    }
    return -1;
  }

  std::unique_ptr<DSP> dsp;
  std::vector<double> left, right;
  double* outs[2] = {};
  double attackMs = 1.0, decayMs = 1.0, releaseMs = 1.0;
};
