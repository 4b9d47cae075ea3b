/*
 * Runs an oscillator's stereo pair through the speed stages, one settings record for both
 * channels, then blends and soft-limits each in place.
 */
#include "engine/OscSpeedFilter.h"

namespace oscspeed
{
namespace
{
constexpr double kUnitStageMul[spd::kMaxStages] = {1, 1, 1, 1};
} // namespace

void ProcessFiltered(State& s, const Params& p, int stages, double speed, double& l, double& r)
{
  spd::Settings set;
  set.type = p.type;
  set.stages = stages;
  set.stageGain = p.stageMul ? p.stageMul[set.stages] : kUnitStageMul;
  set.speed = speed;
  set.reso = p.reso;
  set.brake = p.brake;
  set.passThrough = set.speed >= 1.0 && !p.mixFlip && (p.poleSpread == 0.0 || set.stages == 1);
  set.warpShape = p.warpShape;
  set.warpInverse = p.warpInverse;

  // A flipped mix negates the filtered signal: at mix 0.5 with zl equal to l, the blend cancels to
  // 0.
  const double sign = p.mixFlip ? -1.0 : 1.0;
  const double zl = spd::Process(s.ch[0], l, set);
  const double zr = spd::Process(s.ch[1], r, set);
  l = SpdSoftLimit(l + (sign * zl - l) * p.mix);
  r = SpdSoftLimit(r + (sign * zr - r) * p.mix);
}
} // namespace oscspeed
