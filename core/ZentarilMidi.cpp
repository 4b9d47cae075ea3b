#include <algorithm>
#include <cmath>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "core/ZentarilTransforms.h"

// MIDI on the audio thread: controller values for the modulation sources, the
// controller learn, the root-selection keys, the velocity curve, the mono
// envelope and the resonator notes, then the voice synth's queue. Nothing here
// allocates, locks or waits.

namespace
{
enum EKind
{
  kNoteOff = 0x8,
  kNoteOn = 0x9,
  kPolyPressure = 0xA,
  kControlChange = 0xB,
  kProgramChange = 0xC,
  kChannelPressure = 0xD,
  kPitchBend = 0xE
};

constexpr int kEqualRootNote = 24;
} // namespace

bool Zentaril::RequestPosted() const
{
  return mOversampleRequest.load(std::memory_order_acquire) != -1 ||
         mMaxVoicesRequest.load(std::memory_order_acquire) != -1;
}

void Zentaril::ProcessMidiMsg(const iplug::IMidiMsg& msg)
{
  const decltype(mDsp)::AudioCallScope call(mDsp);
  // The block that takes a posted setting is silent and resets every voice.
  if (RequestPosted()) return;
  const int kind = msg.mStatus >> 4;
  if (kind < kNoteOff || kind > kPitchBend) return;

  iplug::IMidiMsg out = msg;
  switch (kind)
  {
    case kControlChange:
    {
      const int controller = msg.mData1 & 0x7F;
      mDsp.shared.ccValues[controller] = (msg.mData2 & 0x7F) / 127.0;
      const int slot = mLearnSlot.load(std::memory_order_acquire);
      if (slot >= 0 && slot < kNumUserCCs)
      {
        mDsp.shared.userCCs[slot] = controller;
        mLearntCC[slot].store(controller, std::memory_order_relaxed);
        mLearnSlot.store(-1, std::memory_order_release);
        // The live state, the slot copy and the editor message follow on the task thread.
        mLearnCompleted.store(true, std::memory_order_release);
      }
      break;
    }
    case kChannelPressure: mDsp.shared.ccValues[kPressureCCIndex] = (msg.mData1 & 0x7F) / 127.0; break;
    case kNoteOn:
    case kNoteOff:
    {
      const int key = msg.mData1;
      if (key > 127) return; // not a MIDI key
      if (HandleRootKey(msg)) return;
      if (kind == kNoteOn && msg.mData2 > 0)
      {
        const int velocity = zentaril::ShapeVelocity(std::clamp<int>(msg.mData2, 1, 127), mDsp.velocityDyn);
        out.mData2 = static_cast<uint8_t>(velocity);
        HandleMonoEnvNoteOn(key, velocity / 127.0);
        StartResoNote(key, velocity);
      }
      else
      {
        HandleMonoEnvNoteOff(key);
        ReleaseResoNotes(key);
      }
      break;
    }
    default: break; // poly pressure, program change and pitch bend pass unchanged
  }
  QueueForSynth(out);
}

bool Zentaril::HandleRootKey(const iplug::IMidiMsg& msg)
{
  const int firstKey = 12 * static_cast<int>(GetParam(kRootOctave)->Value());
  const int pitchClass = msg.mData1 - firstKey;
  if (pitchClass < 0 || pitchClass > 11) return false;

  const int tuningChoice = static_cast<int>(GetParam(kTuning)->Value());
  const bool pressed = (msg.mStatus >> 4) == kNoteOn && msg.mData2 > 0;
  const bool just = tuningChoice == ZentarilTuning::kTuningJust || tuningChoice == ZentarilTuning::kTuningUser;
  if (!pressed)
  {
    if (just && mHeldRootKeys > 0) --mHeldRootKeys;
    return true;
  }
  if (!just)
  {
    if (pitchClass != static_cast<int>(GetParam(kRootNote)->Value()) % 12) SetParamAndTellEditor(kRootNote, pitchClass);
    return true;
  }
  ++mHeldRootKeys;
  if (mHeldRootKeys == 1)
    SetParamAndTellEditor(kRootNote, pitchClass); // the major root of the key
  else if (mHeldRootKeys == 2)
    SetParamAndTellEditor(kRootNote, static_cast<int>(GetParam(kRootNote)->Value()) % 12 +
                                       12); // the minor root of the current one
  else
    SetParamAndTellEditor(kRootNote, kEqualRootNote);
  return true;
}

void Zentaril::SetParamAndTellEditor(int index, double value)
{
  iplug::IParam* param = GetParam(index);
  if (!param) return;
  const double normalized = std::clamp(param->ToNormalized(param->Constrain(value)), 0.0, 1.0);
  SetParameterValue(index, normalized);
  SendParameterValueFromAPI(index, normalized, true);
}

void Zentaril::StartResoNote(int key, int velocity)
{
  MasterSection& m = mDsp.master;
  const double frequency = mDsp.shared.tuneA * std::exp2(MidiNoteToPitch(key));
  if (!(frequency > 0.0) || m.resoMask <= 0) return;
  const double delay =
    std::min(std::max(m.resoRate / (frequency * mDsp.shared.resoRatio) - 1.0, 1.0), m.resoMask - 2.0);

  ResoNote* note = nullptr;
  for (ResoNote& r : m.resoNotes)
    if (r.key < 0 && r.level <= 0.0)
    {
      note = &r;
      break;
    }
  if (!note)
  {
    note = &m.resoNotes[0];
    for (ResoNote& r : m.resoNotes)
      if (r.seq < note->seq) note = &r;
  }
  // The level stays: a taken-over record glides from its current gain.
  note->key = key;
  note->delay = delay;
  note->target = std::clamp(velocity / 127.0, 0.0, 1.0);
  note->step = m.resoAttackStep;
  note->released = 0;
  note->seq = ++m.resoNoteSeq;
}

void Zentaril::ReleaseResoNotes(int key)
{
  for (ResoNote& r : mDsp.master.resoNotes)
    if (r.key == key && !r.released)
    {
      r.released = 1;
      r.target = 0.0;
      r.step = mDsp.master.resoReleaseStep;
    }
}

void Zentaril::ProcessNoteExpression(const iplug::INoteExpression& expression)
{
  // Dropped like the messages around it while a posted setting waits.
  if (RequestPosted()) return;
  iplug::INoteExpression scaled = expression;
  scaled.offset = expression.offset * mDsp.oversampleFactor;
  mDsp.synth.AddNoteExpressionToQueue(scaled);
}

void Zentaril::QueueForSynth(const iplug::IMidiMsg& msg)
{
  // The voice synth runs at the oversampled rate.
  if (mDsp.oversampleFactor == 1)
  {
    mDsp.QueueMidiMsg(msg);
    return;
  }
  iplug::IMidiMsg scaled = msg;
  scaled.mOffset = msg.mOffset * mDsp.oversampleFactor;
  mDsp.QueueMidiMsg(scaled);
}

void Zentaril::HandleMonoEnvNoteOn(int key, double velocity)
{
  mDsp.MonoEnvNoteOn(key, velocity, static_cast<int>(GetParam(kSpdMonoSrc)->Value()));
}

void Zentaril::HandleMonoEnvNoteOff(int key) { mDsp.MonoEnvNoteOff(key); }

void Zentaril::UISendNote(int key, bool noteOn, int velocity)
{
  if (key < 0 || key > 127) return;
  const uint8_t status = noteOn ? 0x90 : 0x80;
  const uint8_t data2 = noteOn ? static_cast<uint8_t>(std::clamp(velocity, 0, 127)) : 0;
  SendMidiMsgFromUI(iplug::IMidiMsg(0, status, static_cast<uint8_t>(key), data2));
}
