#include "engine/OscSpeedFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/SpdShape.h"

namespace oscspeed
{
namespace
{
constexpr double kLog2Of10Over20 = 0.1660964047443681; // 10^(x/20) = 2^(x * this)
constexpr double kUnitStageMul[spd::kMaxStages] = {1, 1, 1, 1};
} // namespace

double OscSpeedGain(const Params& p, double env)
{
  double gain = p.speedValue * p.keyFollowGain * p.masterFollowGain;
  const double follow = env * p.followOwn * 24.0 + p.followTerm;
  if (follow != 0.0) gain *= std::exp2(follow * kLog2Of10Over20);
  return std::min(gain, 1.0);
}

void Process(State& s, const Params& p, int n, double env, double& l, double& r)
{
  if (n <= 0) return;
  spd::Settings set;
  set.type = p.type;
  set.stages = std::min(n, spd::kMaxStages);
  set.stageGain = p.stageMul ? p.stageMul[set.stages] : kUnitStageMul;
  set.speed = OscSpeedGain(p, env);
  set.reso = p.reso;
  set.brake = p.brake;
  set.passThrough = set.speed >= 1.0 && !p.mixFlip && (p.poleSpread == 0.0 || set.stages == 1);
  set.warpShape = p.warpShape;
  set.warpInverse = p.warpInverse;

  const bool speedType = p.type < spd::kTypeEco || p.type > spd::kTypeFav;
  if (set.passThrough && speedType)
  {
    // The usual case: every stage follows its input at once, the filter
    // result is the pair itself and the mix leaves it as it is.
    const double in[2] = {l, r};
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < set.stages; ++j)
      {
        s.ch[c].vel[j] = in[c] - s.ch[c].pos[j];
        s.ch[c].pos[j] = in[c];
      }
    l = SpdSoftLimit(l);
    r = SpdSoftLimit(r);
    return;
  }
  const double sign = p.mixFlip ? -1.0 : 1.0;
  const double zl = spd::Process(s.ch[0], l, set);
  const double zr = spd::Process(s.ch[1], r, set);
  l = SpdSoftLimit(l + (sign * zl - l) * p.mix);
  r = SpdSoftLimit(r + (sign * zr - r) * p.mix);
}
} // namespace oscspeed
