#pragma once
#include "engine/ModLaw.h"

// The laws a moving route reads outside the voices' envelopes and oscillators,
// for every lane of a group at once: what ApplyModLaw gives a lane at a
// sample is its sources' sum times one factor, the same on every lane (the
// analysis laws) or fixed for the chunk (a voice's random value).
namespace grouproutelaw
{
// The route's factor at sample i comes from the engine's analysis.
inline bool ReadsAnalysis(int law)
{
  return law == kLawMPeak || law == kLawMVURMS || law == kLawReso || law == kLawMCCV;
}

// ApplyModLaw's factor at sample i for an analysis law: x * half * factor,
// half 0.5 for the voice sum's peak (its two channels averaged) and 1 for the
// others. False when the law gives 0 whatever the sources (no value there).
inline bool AnalysisFactor(const EngineShared& s, int law, int i, double& half, double& factor)
{
  const MasterAnalysisOut& a = s.masterAnalysisOut;
  half = 1.0;
  factor = 1.0;
  if (law == kLawMPeak)
  {
    if (i < 0 || i >= a.sumCount) return false;
    double left = 0, right = 0;
    modlaw::ReadAnalysis(a.sumL, a.sumCount, i, left);
    modlaw::ReadAnalysis(a.sumR, a.sumCount, i, right);
    half = 0.5;
    factor = left + right;
    return true;
  }
  if (law == kLawMCCV)
  {
    modlaw::ReadAnalysis(a.compGain, a.analysisCount, i, factor); // without a gain the sum passes
    return true;
  }
  return modlaw::ReadAnalysis(law == kLawMVURMS ? a.compLevel : a.resoLevel, a.analysisCount, i, factor);
}
} // namespace grouproutelaw
