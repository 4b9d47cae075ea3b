#pragma once
#include <algorithm>
#include <cstddef>

#include "engine/EngineValue.h"

// Attack-decay-sustain-release envelope whose three timed segments walk
// user-drawn 1024-entry tables. The owners (voice, mono envelope, engine)
// set the fields directly; the three stage increments may be written from
// another thread (and the rate read there to compute them), hence EngineValue.
template <typename T>
class LUTEnvelope
{
public:
  static constexpr int kTableSize = 1024;
  static constexpr double kMinStageMs = 0.022675736961451; // one sample at 44.1 kHz
  static constexpr double kMaxStageMs = 60000.0;
  static constexpr double kRetriggerFadeSeconds = 0.003;

  enum EStage
  {
    kRetriggerFade = -2,
    kIdle = -1,
    kAttack = 0,
    kDecay = 1,
    kSustain = 2,
    kRelease = 3
  };

  // Run when the retrigger fade ends, so the owner can restart its oscillator.
  using RestartFn = void (*)(void* context, T value, T gain);

  EngineValue<T> rate{44100};
  EngineValue<T> attackInc{0};
  EngineValue<T> decayInc{0};
  EngineValue<T> releaseInc{0};
  T retriggerStep = 1.0 / (kRetriggerFadeSeconds * 44100.0);
  T pos = 0;
  T ramp = 0;
  T gain = 0;
  T releaseLevel = 0;
  T nextGain = 0;
  T value = 0;
  T output = 0;
  T timeScale = 1;
  T attackEnd = 1;
  T attackStart = 0;
  T attackSpeed = 1;
  T decayStartPos = 0;
  int stage = kIdle;
  bool envReleased = true;
  bool holdSustain = true;
  bool monoMode = false;
  const T* attackLUT = nullptr;
  const T* decayLUT = nullptr;
  const T* decay2LUT = nullptr;
  const T* releaseLUT = nullptr;
  RestartFn onRestart = nullptr;
  void* onRestartContext = nullptr;

  bool IsIdle() const { return stage == kIdle; }

  // Catmull-Rom read of a 1024-entry table at x in [0, 1]; neighbours are
  // clamped to the table. A missing table reads as a straight line.
  static T SampleLUT(const T* table, T x)
  {
    if (!(x > 0)) x = 0; // also catches NaN
    if (x > 1) x = 1;
    if (!table) return x;
    const T p = x * T(kTableSize - 1);
    const int i = std::min(static_cast<int>(p), kTableSize - 1);
    const T f = p - T(i);
    const T y0 = table[std::max(i - 1, 0)];
    const T y1 = table[i];
    const T y2 = table[std::min(i + 1, kTableSize - 1)];
    const T y3 = table[std::min(i + 2, kTableSize - 1)];
    return y1 + f * (T(0.5) * (y2 - y0) + f * ((y0 - T(2.5) * y1 + T(2) * y2 - T(0.5) * y3) +
                                               f * (T(0.5) * (y3 - y0) + T(1.5) * (y1 - y2))));
  }

  static T ClampStageMs(T ms) { return std::clamp(ms, T(kMinStageMs), T(kMaxStageMs)); }

  // Per-sample position increment for a stage time in milliseconds.
  static T StageIncrement(T sampleRate, T ms) { return T(1) / (sampleRate * ClampStageMs(ms) / T(1000)); }

  void SetRate(T newRate)
  {
    rate = newRate;
    retriggerStep = T(1) / (T(kRetriggerFadeSeconds) * newRate);
  }

  // Note off: the release starts from whatever level was reached.
  void Release()
  {
    if (stage == kIdle) return;
    releaseLevel = value;
    envReleased = true;
    stage = kRelease;
    pos = 0;
  }

  // Back to idle at once, as after a hard reset.
  void SilenceNow()
  {
    stage = kIdle;
    pos = 0;
    releaseLevel = 0;
    value = 0;
    output = 0;
    attackStart = 0;
    attackEnd = 1;
    decayStartPos = 0;
  }

  // One sample. sa scales the attack and decay increments, sr the release.
  T Process(T sustain, T sa, T sr)
  {
    T level = 0;
    switch (stage)
    {
      case kAttack:
        level = attackStart + (attackEnd - attackStart) * SampleLUT(attackLUT, pos);
        pos += timeScale * attackInc.Get() * sa * attackSpeed;
        if (pos >= 1)
        {
          stage = kDecay;
          pos = decayStartPos;
        }
        break;
      case kDecay:
        level = DecayLevel(pos, sustain);
        pos += timeScale * decayInc.Get() * sa;
        if (pos >= 1)
        {
          stage = kSustain;
          pos = 0;
          level = sustain;
        }
        break;
      case kSustain: level = sustain; break;
      case kRelease:
        level = releaseLevel * (T(1) - SampleLUT(releaseLUT, pos));
        pos += timeScale * releaseInc.Get() * sr;
        if (pos >= 1)
        {
          stage = kIdle;
          pos = 0;
          level = 0;
        }
        break;
      case kRetriggerFade:
        ramp -= retriggerStep;
        level = releaseLevel * ramp;
        if (ramp <= 0)
        {
          stage = kAttack;
          pos = 0;
          releaseLevel = 0;
          gain = nextGain;
          if (onRestart) onRestart(onRestartContext, level, gain);
        }
        break;
      default: level = 0; break;
    }
    value = level;
    output = gain * level;
    return output;
  }

  // Up to n attack and decay samples into out (a value every stride), each as
  // Process gives it, with the increments read once; stops after the sample
  // that reaches the sustain. Returns the samples done: 0 in any other stage.
  int RunAttackDecay(T sustain, T sa, T* out, std::ptrdiff_t stride, int n)
  {
    int done = 0;
    T p = pos;
    T level = value;
    if (stage == kAttack)
    {
      const T step = timeScale * attackInc.Get() * sa * attackSpeed;
      while (done < n && stage == kAttack)
      {
        level = attackStart + (attackEnd - attackStart) * SampleLUT(attackLUT, p);
        p += step;
        if (p >= 1)
        {
          stage = kDecay;
          p = decayStartPos;
        }
        out[done++ * stride] = gain * level;
      }
    }
    if (stage == kDecay && done < n)
    {
      const T step = timeScale * decayInc.Get() * sa;
      while (done < n)
      {
        level = DecayLevel(p, sustain);
        p += step;
        const bool ends = p >= 1;
        if (ends)
        {
          stage = kSustain;
          p = 0;
          level = sustain;
        }
        out[done++ * stride] = gain * level;
        if (ends) break;
      }
    }
    if (done == 0) return 0;
    pos = p;
    value = level;
    output = gain * level;
    return done;
  }

  // Level of the decay curve at a position for a sustain level; the trigger
  // logic uses it too so that the attack lands where the decay begins.
  T DecayLevel(T position, T sustain) const
  {
    if (decay2LUT)
      return std::clamp(SampleLUT(decayLUT, position) + SampleLUT(decay2LUT, position) * sustain, T(0), T(1));
    return T(1) - (T(1) - sustain) * SampleLUT(decayLUT, position);
  }
};
