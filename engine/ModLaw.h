#pragma once
#include "engine/EngineShared.h"

// Route laws: the multiplier a route's summed sources pass through.
enum EModLaw
{
  kLawOff = 0,
  kLawAdsr1 = 1, // 1..6 the oscillator envelopes
  kLawAdsr7 = 7, // the mono envelope
  kLawOsc1 = 8,  // 8..13 the oscillator outputs
  kLawMPeak = 14,
  kLawMVURMS = 15,
  kLawMCCV = 16,
  kLawReso = 17,
  kLawRandom = 18
};

// Source bits of a route's mask.
enum EModSourceBit
{
  kSrcVelocity = 0,
  kSrcKey = 1,
  kSrcModWheel = 2,
  kSrcAftertouch = 3,
  kSrcFoot = 4,
  kSrcBreath = 5,
  kSrcExpression = 6,
  kSrcUser1 = 7,
  kSrcUser2 = 8,
  kSrcUser3 = 9,
  kSrcRandom = 10
};

constexpr uint16_t kControllerSourceMask = 0x3FC; // bits 2..9

// Controller sources (bits 2..9) in bit order: their smoother (buffer) index
// and their raw ccValues index (-1: the user controller of that slot).
constexpr int kSourceSmootherIndex[8] = {1, 0, 3, 2, 4, 5, 6, 7};
constexpr int kSourceCCIndex[8] = {1, kPressureCCIndex, 4, 2, 11, -1, -1, -1};

template <typename T>
struct ModLawCtx
{
  const EngineShared* shared = nullptr;
  const T* envValues = nullptr; // six oscillator envelopes and the mono envelope
  int sampleIndex = 0;
  T monoValue = 0;
  T law16Value = 1;
  const T* oscOutA = nullptr;
  const T* oscOutB = nullptr;
  T voiceValue = 0;
  bool perSample = false;
};

namespace modlaw
{
// Reads an analysis buffer; a missing buffer or an index outside it is absent.
template <typename T>
inline bool ReadAnalysis(const double* buffer, int count, int index, T& out)
{
  if (!buffer || index < 0 || index >= count) return false;
  out = T(buffer[index]);
  return true;
}
} // namespace modlaw

template <typename T>
T ApplyModLaw(int law, T x, const ModLawCtx<T>& ctx)
{
  if (law == kLawOff) return x;
  if (law >= kLawAdsr1 && law <= 6) return ctx.envValues ? x * ctx.envValues[law - 1] : T(0);
  if (law == kLawAdsr7) return (ctx.perSample && ctx.envValues) ? x * ctx.envValues[6] : x * ctx.monoValue;
  if (law >= kLawOsc1 && law <= 13)
  {
    if (!ctx.perSample || !ctx.oscOutA || !ctx.oscOutB) return T(0);
    return x * T(0.5) * (ctx.oscOutA[law - kLawOsc1] + ctx.oscOutB[law - kLawOsc1]);
  }
  const int i = ctx.sampleIndex;
  if (law == kLawMPeak)
  {
    if (!ctx.shared) return T(0);
    const MasterAnalysisOut& a = ctx.shared->masterAnalysisOut;
    if (i < 0 || i >= a.sumCount) return T(0);
    T left = 0, right = 0;
    modlaw::ReadAnalysis(a.sumL, a.sumCount, i, left);
    modlaw::ReadAnalysis(a.sumR, a.sumCount, i, right);
    return x * T(0.5) * (left + right);
  }
  if (law == kLawMVURMS || law == kLawReso)
  {
    if (!ctx.shared) return T(0);
    const MasterAnalysisOut& a = ctx.shared->masterAnalysisOut;
    T v = 0;
    if (!modlaw::ReadAnalysis(law == kLawMVURMS ? a.compLevel : a.resoLevel, a.analysisCount, i, v)) return T(0);
    return x * v;
  }
  if (law == kLawMCCV)
  {
    if (!ctx.perSample) return x * ctx.law16Value;
    T g = 0;
    if (!ctx.shared || !modlaw::ReadAnalysis(ctx.shared->masterAnalysisOut.compGain,
                                             ctx.shared->masterAnalysisOut.analysisCount, i, g))
      return x;
    return x * g;
  }
  if (law == kLawRandom) return ctx.perSample ? x * ctx.voiceValue : T(0);
  return x;
}
