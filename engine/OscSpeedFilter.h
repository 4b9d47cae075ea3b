#pragma once
#include <algorithm>
#include <cmath>

#include "engine/SpdShape.h"
#include "engine/SpeedStages.h"

// The "Speed" section every oscillator of a voice runs on its stereo pair:
// 1 to 4 stages of the chosen type (the same stages as the master section),
// the wet/dry mix and the soft limit.
namespace oscspeed
{
// Filter state of one oscillator's two channels; the "Fav" rings are the
// owner's (UseRings), two a state.
struct State
{
  spd::Channel ch[2];

  void UseRings(spd::FavRings* pair)
  {
    ch[0].fav.rings = pair;
    ch[1].fav.rings = pair + 1;
  }

  // Back to rest; the moving-average rings keep contents an empty window never reads.
  void Clear()
  {
    ch[0].Clear();
    ch[1].Clear();
  }
};

// Values shared by the six oscillators of a sample.
struct Params
{
  int type = spd::kTypeSpeed; // other values act as "Speed"
  bool brake = false;
  bool mixFlip = false;
  double mix = 0;        // Spd Mix copy
  double reso = 0;       // Spd Reso copy, 0..1
  double poleSpread = 0; // Spd Pole Spread copy
  double followOwn = 0;  // Spd Follow Own copy
  double followTerm = 0; // mono envelope x Follow Spd x 24
  double speedValue = 1;
  double keyFollowGain = 1;
  double masterFollowGain = 1;
  // Power warp tables (zlut::SpdPowerLUT layout), null while the flag is off.
  const double* warpShape = nullptr;
  const double* warpInverse = nullptr;
  const double (*stageMul)[spd::kMaxStages] = nullptr; // by stage count 0..4
};

// Stage speed of an oscillator with envelope value env: the Speed value with
// key, master and envelope follow, at most 1.
inline double OscSpeedGain(const Params& p, double env)
{
  constexpr double kLog2Of10Over20 = 0.1660964047443681; // 10^(x/20) = 2^(x * this)
  double gain = p.speedValue * p.keyFollowGain * p.masterFollowGain;
  const double follow = env * p.followOwn * 24.0 + p.followTerm;
  if (follow != 0.0) gain *= std::exp2(follow * kLog2Of10Over20);
  return std::min(gain, 1.0);
}

// The filtered part of Process for 1..4 stages at stage speed `speed`.
void ProcessFiltered(State& s, const Params& p, int stages, double speed, double& l, double& r);

// The pair (l, r) of an oscillator with n stages and envelope value env,
// filtered and mixed in place; true where every stage follows its input at
// once (the usual case), leaving the pair and its soft limit to the caller,
// false where the pair is done. n <= 0 leaves the pair alone.
inline bool ProcessBeforeLimit(State& s, const Params& p, int n, double env, double& l, double& r)
{
  if (n <= 0) return false;
  const int stages = std::min(n, spd::kMaxStages);
  const double speed = OscSpeedGain(p, env);
  const bool speedType = p.type < spd::kTypeEco || p.type > spd::kTypeFav;
  if (speedType && speed >= 1.0 && !p.mixFlip && (p.poleSpread == 0.0 || stages == 1))
  {
    // The filter result is the pair itself and the mix leaves it as it is.
    for (int j = 0; j < stages; ++j)
    {
      s.ch[0].vel[j] = l - s.ch[0].pos[j];
      s.ch[0].pos[j] = l;
      s.ch[1].vel[j] = r - s.ch[1].pos[j];
      s.ch[1].pos[j] = r;
    }
    return true;
  }
  ProcessFiltered(s, p, stages, speed, l, r);
  return false;
}

// The same with the soft limit: filter, mix and soft limit.
inline void Process(State& s, const Params& p, int n, double env, double& l, double& r)
{
  if (ProcessBeforeLimit(s, p, n, env, l, r))
  {
    l = SpdSoftLimit(l);
    r = SpdSoftLimit(r);
  }
}
} // namespace oscspeed
