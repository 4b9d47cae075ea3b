#pragma once
#include "engine/SpeedStages.h"

// The "Speed" section every oscillator of a voice runs on its stereo pair:
// 1 to 4 stages of the chosen type (the same stages as the master section),
// the wet/dry mix and the soft limit.
namespace oscspeed
{
// Filter state of one oscillator's two channels.
struct State
{
  spd::Channel ch[2];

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
double OscSpeedGain(const Params& p, double env);

// The pair (l, r) of an oscillator with n stages and envelope value env:
// filter, mix and soft limit, in place. n <= 0 leaves the pair alone.
void Process(State& s, const Params& p, int n, double env, double& l, double& r);
} // namespace oscspeed
