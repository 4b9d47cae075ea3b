/*
 * Runs one voice's life: note start, release, silencing, parking and the entry to rendering.
 * Trigger either bends a held mono note to a new pitch, fades out a voice that is taken over, or
 * starts the attack at once. In the fade case the oscillators restart later, when an envelope
 * calls OnEnvRestart. The voice's sounding state follows from its envelopes, and parking overrides
 * it: a parked voice takes no notes. Sound values come from the shared block, which must be set
 * before a stretch can render.
 */
#include "engine/ZentarilVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/WaveInterpolation.h"
#include "engine/ZentarilDSP.h"

template <typename T>
ZentarilVoice<T>::ZentarilVoice()
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    spaceFrameCounter[k] = -1;
    // The envelope keeps a pointer into this voice, so the voice must stay at its address while
    // its envelopes can run.
    mRestart[k] = {this, k};
    envs[k].onRestart = &ZentarilVoice::OnEnvRestart;
    envs[k].onRestartContext = &mRestart[k];
  }
  // The highest stamp, the same one ApplyVoiceLimit gives to voices over the limit.
  SetTriggerStamp(std::numeric_limits<int64_t>::max());
}

template <typename T>
void ZentarilVoice<T>::OnEnvRestart(void* context, T, T)
{
  auto* c = static_cast<RestartContext*>(context);
  // In a group the oscillator restarts when the group reaches the sample.
  if (c->voice->mGroupChunkAt >= 0)
    c->voice->mGroupRestart[c->osc] = c->voice->mGroupChunkAt;
  else
    c->voice->ClearOsc(c->osc, 0.0);
}

template <typename T>
void ZentarilVoice<T>::ClearOsc(int osc, double phase)
{
  // Flushed before the writes below, so that state still held by a group cannot land on top of
  // them later.
  FlushGroupLane();
  startPhase[osc] = phase;
  oscState[osc].phase = phase;
  oscState[osc].speed.Clear();
  for (int ch = 0; ch < 2; ++ch)
  {
    oscOut[ch][osc] = prevOscOut[ch][osc] = 0;
    lfoOut[ch][osc] = prevLfoOut[ch][osc] = 0;
  }
  oscRestarted[osc] = true;
}

// A parked voice counts as busy even when silent, so it never looks free for a note.
template <typename T>
bool ZentarilVoice<T>::GetBusy() const
{
  if (IsParked()) return true;
  for (const Envelope& e : envs)
    if (!e.IsIdle()) return true;
  return false;
}

template <typename T>
void ZentarilVoice<T>::SeedRandoms()
{
  // The atomic step gives each trigger its own number, whichever voice takes it; only uniqueness
  // matters, so relaxed order is enough.
  const uint32_t old = zenvoice::sSpaceTriggerSeq.fetch_add(zenvoice::kSeqStep, std::memory_order_relaxed);
  // Equal values would cancel to 0, a state xorshift cannot leave, so a fixed seed replaces them.
  uint32_t x = (rngState == old) ? zenvoice::kZentSeed : (rngState ^ old);
  for (int k = 0; k < kNumOscs; ++k)
  {
    x = zenvoice::XorShift(x);
    oscRandom[k] = x;
  }
  // Velocity scales a decibel amount: 6 at velocity 0.5 is 3 dB, a gain of about 1.41; velocity 0
  // gives 1.
  speedVelGain = std::pow(10.0, velocity * (shared ? shared->speedDyn.Get() : 0.0) / 20.0);
  ++mOwnValuesSerial;
  for (double& r : voiceRandom)
  {
    x = zenvoice::XorShift(x);
    r = x / 4294967296.0;
  }
  rngState = x;
}

template <typename T>
void ZentarilVoice<T>::Trigger(double level, bool retrigger)
{
  if (IsParked()) return;

  bool anyActive = false, anyHeld = false;
  for (const Envelope& e : envs)
  {
    if (e.IsIdle()) continue;
    anyActive = true;
    if (!e.envReleased) anyHeld = true;
  }

  if (monoMode && anyHeld)
  {
    // Legato: the note keeps sounding and glides to the new pitch.
    const double g = (shared ? shared->glide.Get() : 0.0) * rate;
    // A glide of 0.1 s at 88200 Hz takes 8820 samples. Velocity, random values and envelopes stay
    // those of the held note.
    glideSamples = g > 0.5 ? static_cast<int>(g) : 0;
    pitchPending = true;
    return;
  }

  FlushGroupLane();
  pitchPending = true;
  glideSamples = 0;
  velocity = std::clamp(level, 0.0, 1.0);
  oscSyncMode = shared ? shared->oscSync.Get() : 0;
  // Must follow the new velocity, which sets speedVelGain, and precede ClearOsc, which may take
  // its start phase from oscRandom.
  SeedRandoms();
  for (int& c : spaceFrameCounter) c = -1;
  if (engine) engine->SnapModSmoothers();

  T attackSpeed[kNumOscs], decayStart[kNumOscs], attackEnd[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k)
  {
    const double hv = shared ? std::clamp(shared->osc[k].attackHiVel.Get(), 0.0, 1.0) : 0.0;
    // With hv 1 and velocity 0.5, g is 0.25 and the attack runs 4 times as fast; at velocity 1, g
    // is 0 and the speed is held at 10000. With hv 0 the speed stays 1.
    const double g = hv * (1.0 - velocity) * (1.0 - velocity) + (1.0 - hv);
    attackSpeed[k] = g < 0.0001 ? 10000.0 : (g > 1.0 ? 1.0 : 1.0 / g);
    // Softer notes enter the decay further along: decayLo 0.5 at velocity 0.2 gives 0.4.
    decayStart[k] = shared ? std::clamp(shared->osc[k].decayLo.Get() * (1.0 - velocity), 0.0, 1.0) : 0.0;
    const double s = shared ? shared->osc[k].sustain.Get() : 1.0;
    attackEnd[k] = envs[k].DecayLevel(decayStart[k], s);
    oscRestarted[k] = true;
  }

  if (retrigger || (anyActive && !monoMode))
  {
    // A voice taken over while sounding fades out for 3 ms first; each
    // oscillator restarts when its envelope's fade ends.
    for (int k = 0; k < kNumOscs; ++k)
    {
      Envelope& e = envs[k];
      e.stage = Envelope::kRetriggerFade;
      e.envReleased = false;
      // The fade starts from the level sounding now, so taking the voice over makes no jump.
      e.releaseLevel = e.value;
      e.nextGain = 1;
      e.timeScale = 1;
      e.pos = 0;
      e.ramp = 1;
      e.attackStart = 0;
      e.attackSpeed = attackSpeed[k];
      e.decayStartPos = decayStart[k];
      e.attackEnd = attackEnd[k];
    }
  }
  else
  {
    // A mono note during the release continues the oscillators.
    if (!(monoMode && anyActive))
      for (int k = 0; k < kNumOscs; ++k) ClearOsc(k, oscSyncMode == 2 ? oscRandom[k] / 4294967296.0 : 0.0);
    for (int k = 0; k < kNumOscs; ++k)
    {
      Envelope& e = envs[k];
      e.stage = Envelope::kAttack;
      e.envReleased = false;
      e.pos = 0;
      e.gain = 1;
      e.timeScale = 1;
      e.attackSpeed = attackSpeed[k];
      e.decayStartPos = decayStart[k];
      e.attackEnd = attackEnd[k];
      // A mono envelope climbs from its present level instead of dropping to 0 first.
      e.attackStart = e.monoMode ? e.value : 0;
    }
  }

  if (shared)
  {
    // A new note starts on the current sound values rather than sliding from those of the voice's
    // last note.
    smoothed.SnapTo(*shared);
    seenGeneration = shared->paramGeneration.load(std::memory_order_relaxed);
  }
  paramSmoothCount = paramSmoothLength;
  mLoadedSettled = false; // the smoothed copies moved
  ++mCopiesSerial;
}

template <typename T>
void ZentarilVoice<T>::Release()
{
  if (IsParked()) return;
  for (Envelope& e : envs) e.Release();
  // Later releases get higher stamps, which records the order in which voices were let go.
  SetTriggerStamp(zenvoice::sReleaseSeq.fetch_add(1, std::memory_order_relaxed));
}

template <typename T>
void ZentarilVoice<T>::Kill(bool isSoft)
{
  if (isSoft)
    Release();
  else
    HardReset();
}

// Works on parked voices too, unlike Release, and leaves the trigger stamp alone.
template <typename T>
void ZentarilVoice<T>::HardReset()
{
  for (Envelope& e : envs)
    if (!e.IsIdle()) e.SilenceNow();
  for (int k = 0; k < kNumOscs; ++k) ClearOsc(k, 0.0);
  glideRemaining = 0;
  pitchPending = true;
  glideSamples = 0;
  glidePitch = 0;
  glideStep = 0;
}

template <typename T>
void ZentarilVoice<T>::ApplyVoiceLimit(int voiceLimit)
{
  if (voiceIndex >= voiceLimit) SetTriggerStamp(std::numeric_limits<int64_t>::max());
  // Resting is withdrawn so that StartStretch looks at the envelopes again: a voice parked while
  // sounding still renders until they are all idle.
  SetResting(false);
  monoMode = voiceLimit == 1;
  for (Envelope& e : envs) e.monoMode = monoMode;
}

template <typename T>
void ZentarilVoice<T>::SetSampleRateAndBlockSize(double sampleRate, int)
{
  rate = sampleRate;
  for (Envelope& e : envs) e.SetRate(sampleRate);
  // A one-pole step with a 10 ms time constant. The length below is 150 ms, 13230 samples at 88200
  // Hz, or 15 time constants, by which the remaining distance is negligible.
  paramSmoothCoeff = 1.0 - std::exp(-1.0 / (0.01 * sampleRate));
  paramSmoothLength = static_cast<int>(0.15 * sampleRate);
}

template <typename T>
bool ZentarilVoice<T>::StartStretch(iplug::sample** outputs, int nFrames)
{
  if (!shared) return false;
  if (IsParked())
  {
    bool allIdle = true;
    for (const Envelope& e : envs) allIdle = allIdle && e.IsIdle();
    // Nothing starts a parked voice: it rests until the voice limit changes.
    SetResting(allIdle);
    if (allIdle) return false;
  }
  return BeginStretch(outputs, nFrames);
}

template <typename T>
void ZentarilVoice<T>::ProcessSamplesAccumulating(iplug::sample**, iplug::sample** outputs, int, int nOutputs,
                                                  int startIdx, int nFrames)
{
  // A voice on its own renders as the engine renders its busy voices.
  if (engine) engine->RenderVoice(*this, outputs, nOutputs, startIdx, nFrames);
  FlushGroupLane(); // the caller may read the voice's state
}

template class ZentarilVoice<double>;
