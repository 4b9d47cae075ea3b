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
  // Each table's segments worked out ahead (BuildRows), or null: a read then
  // takes a segment's four coefficients as they are, with no arithmetic.
  using Rows = const T (*)[4];
  Rows attackRows = nullptr;
  Rows decayRows = nullptr;
  Rows decay2Rows = nullptr;
  Rows releaseRows = nullptr;
  RestartFn onRestart = nullptr;
  void* onRestartContext = nullptr;

  bool IsIdle() const { return stage == kIdle; }

  // Catmull-Rom read of a 1024-entry table at x in [0, 1] that keeps its
  // segment (index and curve coefficients): a read inside the segment of the
  // last one touches no table, and every read rounds as the first would.
  // Neighbours are clamped to the table; a missing table reads as a
  // straight line. With the table's rows, a segment is one row.
  struct SegmentRead
  {
    const T* table = nullptr;
    Rows rows = nullptr;
    int at = -1;
    T c0 = 0, c1 = 0, c2 = 0, c3 = 0;

    T operator()(T x)
    {
      if (!(x > 0)) x = 0; // also catches NaN
      if (x > 1) x = 1;
      if (!table) return x;
      const T p = x * T(kTableSize - 1);
      const int i = std::min(static_cast<int>(p), kTableSize - 1);
      if (i != at) MoveTo(i);
      const T f = p - T(i);
      return c0 + f * (c1 + f * (c2 + f * c3));
    }

    void MoveTo(int i)
    {
      at = i;
      if (rows)
      {
        c0 = rows[i][0];
        c1 = rows[i][1];
        c2 = rows[i][2];
        c3 = rows[i][3];
        return;
      }
      const T y0 = table[std::max(i - 1, 0)];
      const T y1 = table[i];
      const T y2 = table[std::min(i + 1, kTableSize - 1)];
      const T y3 = table[std::min(i + 2, kTableSize - 1)];
      c0 = y1;
      c1 = T(0.5) * (y2 - y0);
      c2 = y0 - T(2.5) * y1 + T(2) * y2 - T(0.5) * y3;
      c3 = T(0.5) * (y3 - y0) + T(1.5) * (y1 - y2);
    }
  };

  static T SampleLUT(const T* table, T x) { return SegmentRead{table}(x); }
  static T SampleLUT(const T* table, Rows rows, T x) { return SegmentRead{table, rows}(x); }

  // Every segment of a table, each row as a read works it out: c0 to c3.
  static void BuildRows(const T* table, T (*rows)[4])
  {
    SegmentRead read{table};
    for (int i = 0; i < kTableSize; ++i)
    {
      read.MoveTo(i);
      rows[i][0] = read.c0;
      rows[i][1] = read.c1;
      rows[i][2] = read.c2;
      rows[i][3] = read.c3;
    }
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
        level = attackStart + (attackEnd - attackStart) * SampleLUT(attackLUT, attackRows, pos);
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
        level = releaseLevel * (T(1) - SampleLUT(releaseLUT, releaseRows, pos));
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
    return RunTimed(sustain, sa, T(1), out, stride, n, false);
  }

  // The same through the release as well, which stops after the sample that
  // reaches idle; sr scales the release increment.
  int RunTimedStages(T sustain, T sa, T sr, T* out, std::ptrdiff_t stride, int n)
  {
    return RunTimed(sustain, sa, sr, out, stride, n, true);
  }

  // Up to n retrigger-fade samples into out (a value every stride), each as
  // Process gives it, stopping before the sample that ends the fade: Process
  // takes that one, since it restarts the oscillator. Returns the samples
  // done: 0 in any other stage.
  int RunFade(T* out, std::ptrdiff_t stride, int n)
  {
    if (stage != kRetriggerFade) return 0;
    int done = 0;
    T r = ramp;
    T level = value;
    while (done < n)
    {
      const T next = r - retriggerStep;
      if (next <= 0) break;
      r = next;
      level = releaseLevel * r;
      out[done++ * stride] = gain * level;
    }
    if (done == 0) return 0;
    ramp = r;
    value = level;
    output = gain * level;
    return done;
  }

  // Level of the decay curve at a position for a sustain level; the trigger
  // logic uses it too so that the attack lands where the decay begins.
  T DecayLevel(T position, T sustain) const
  {
    SegmentRead decay{decayLUT, decayRows}, decay2{decay2LUT, decay2Rows};
    return DecayLevelOf(decay, decay2, position, sustain);
  }

private:
  // SegmentRead from a table's rows at positions in [0, 1), where its clamps
  // change nothing: the same reads, without their tests.
  struct RowRead
  {
    Rows rows = nullptr;
    int at = -1;
    T c0 = 0, c1 = 0, c2 = 0, c3 = 0;

    T operator()(T x)
    {
      const T p = x * T(kTableSize - 1);
      const int i = static_cast<int>(p);
      if (i != at)
      {
        at = i;
        c0 = rows[i][0];
        c1 = rows[i][1];
        c2 = rows[i][2];
        c3 = rows[i][3];
      }
      const T f = p - T(i);
      return c0 + f * (c1 + f * (c2 + f * c3));
    }
  };

  // Whether a stage from position p with this step stays in [0, 1) until it
  // ends, reading tables that have their rows.
  static bool StaysInside(T p, T step, const T* table, Rows rows)
  {
    return table && rows && p >= 0 && p < 1 && step >= 0;
  }

  template <typename Read>
  T DecayLevelOf(Read& decay, Read& decay2, T position, T sustain) const
  {
    if (decay2LUT) return std::clamp(decay(position) + decay2(position) * sustain, T(0), T(1));
    return T(1) - (T(1) - sustain) * decay(position);
  }

  // Samples of one stage into out from `done` on, level(p) each, until n or
  // the sample whose step reaches 1 (true: the stage ended, p left past it).
  template <typename Level>
  bool RunStage(T& p, T step, Level level, T& last, T* out, std::ptrdiff_t stride, int& done, int n) const
  {
    while (done < n)
    {
      last = level(p);
      p += step;
      const bool ends = p >= 1;
      out[done++ * stride] = gain * last;
      if (ends) return true;
    }
    return false;
  }

  int RunTimed(T sustain, T sa, T sr, T* out, std::ptrdiff_t stride, int n, bool withRelease)
  {
    int done = 0;
    T p = pos;
    T level = value;
    // Each stage read without the clamps where its positions stay inside the
    // table (the usual case), with them otherwise.
    if (stage == kAttack)
    {
      const T step = timeScale * attackInc.Get() * sa * attackSpeed;
      const T span = attackEnd - attackStart;
      bool ends;
      if (StaysInside(p, step, attackLUT, attackRows))
      {
        RowRead attack{attackRows};
        ends = RunStage(
          p, step, [&](T x) { return attackStart + span * attack(x); }, level, out, stride, done, n);
      }
      else
      {
        SegmentRead attack{attackLUT, attackRows};
        ends = RunStage(
          p, step, [&](T x) { return attackStart + span * attack(x); }, level, out, stride, done, n);
      }
      if (ends)
      {
        stage = kDecay;
        p = decayStartPos;
      }
    }
    if (stage == kDecay && done < n)
    {
      const T step = timeScale * decayInc.Get() * sa;
      bool ends;
      if (StaysInside(p, step, decayLUT, decayRows) && (!decay2LUT || decay2Rows))
      {
        RowRead decay{decayRows}, decay2{decay2Rows};
        ends = RunStage(
          p, step, [&](T x) { return DecayLevelOf(decay, decay2, x, sustain); }, level, out, stride, done, n);
      }
      else
      {
        SegmentRead decay{decayLUT, decayRows}, decay2{decay2LUT, decay2Rows};
        ends = RunStage(
          p, step, [&](T x) { return DecayLevelOf(decay, decay2, x, sustain); }, level, out, stride, done, n);
      }
      if (ends)
      {
        // The last sample gives the sustain itself.
        stage = kSustain;
        p = 0;
        level = sustain;
        out[(done - 1) * stride] = gain * level;
      }
    }
    else if (withRelease && stage == kRelease && done < n)
    {
      const T step = timeScale * releaseInc.Get() * sr;
      bool ends;
      if (StaysInside(p, step, releaseLUT, releaseRows))
      {
        RowRead release{releaseRows};
        ends = RunStage(
          p, step, [&](T x) { return releaseLevel * (T(1) - release(x)); }, level, out, stride, done, n);
      }
      else
      {
        SegmentRead release{releaseLUT, releaseRows};
        ends = RunStage(
          p, step, [&](T x) { return releaseLevel * (T(1) - release(x)); }, level, out, stride, done, n);
      }
      if (ends)
      {
        stage = kIdle;
        p = 0;
        level = 0;
        out[(done - 1) * stride] = gain * level;
      }
    }
    if (done == 0) return 0;
    pos = p;
    value = level;
    output = gain * level;
    return done;
  }
};
