// The voices' smoothing may step toward engine values taken once a stretch:
// every copy must move exactly as it does toward the engine values themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "engine/VoiceSmoothed.h"

TEST(VoiceSmoothed, StepTowardTakenTargetsMatchesTheEngineValues)
{
  EngineShared s;
  double v = 0.0;
  auto next = [&v] { return v += 0.37; }; // every target its own value
  for (int k = 0; k < kNumOscs; ++k)
  {
    OscEngineValues& o = s.osc[k];
    o.ratio = next();
    o.phase = 175.0 - k; // angles across the wrap from the copies below
    o.phaseDyn = -178.0 + k;
    o.sine = next();
    o.sineDyn = next();
    o.cosine = next();
    o.cosineDyn = next();
    o.cosineMod = static_cast<uint8_t>(k % 2);
    o.cosPhase = next();
    o.cosPhaseDyn = next();
    o.mixAB = next();
    o.mixABC = next();
    o.mixABDyn = next();
    o.mixABCDyn = next();
    o.sustain = next();
    for (int j = 0; j < kMatrixSources; ++j)
    {
      s.amGrid[k][j] = next();
      s.pmGrid[k][j] = -next();
    }
  }
  for (auto& strip : s.stripLevel) strip = next();
  for (EngineValue<double>* e :
       {&s.amMaster, &s.fmMaster, &s.time, &s.egPitch, &s.pbLo, &s.pbHi, &s.speed, &s.spdMix, &s.spdReso,
        &s.spdKeyFollow, &s.spdPoleSpread, &s.spdFollowOwn, &s.spdFollowSpd, &s.spdSrcMaster})
    *e = next();

  VoiceSmoothed start;
  double copies[sizeof(VoiceSmoothed) / sizeof(double)];
  for (size_t n = 0; n < std::size(copies); ++n) copies[n] = (n % 2 ? -170.0 : 160.0) + 0.01 * n;
  std::memcpy(static_cast<void*>(&start), copies, sizeof start);

  VoiceSmoothed targets;
  targets.SnapTo(s);
  for (double coeff : {0.003, 0.25, 1.0})
  {
    VoiceSmoothed a = start, b = start;
    a.StepToward(s, coeff);
    b.StepToward(targets, coeff);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << coeff;
    EXPECT_NE(std::memcmp(&a, &start, sizeof a), 0) << coeff;
  }
}
