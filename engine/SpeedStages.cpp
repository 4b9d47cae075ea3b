/*
 * Filters one channel a sample at a time through a cascade of up to four stages. Process picks the
 * filter from the settings and hands it the Channel, whose positions, velocities and running sums
 * carry over between calls, so samples must arrive in order and two signals cannot share a
 * channel. With both warp tables present, the first type bends its steps inside each stage, while
 * the others are warped once before and once after the cascade.
 */
#include "engine/SpeedStages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/SpdPowerLUT.h"
#include "engine/SpdShape.h"

namespace spd
{
namespace
{
using zlut::SpdPowerLUT;

double SignOf(double v) { return v < 0 ? -1.0 : 1.0; }

// sign(v) x Eval(table, min(1, |v|)).
double Warp(const double* table, double v) { return SignOf(v) * SpdPowerLUT::Eval(table, std::min(1.0, std::fabs(v))); }

// |v| scaled by k in the warped domain: T2(min(1, T1(min(1, |v|)) x k)).
double WarpedScale(const Settings& s, double v, double k)
{
  const double shaped = SpdPowerLUT::Eval(s.warpShape, std::min(1.0, std::fabs(v)));
  // With p = 2, v = 0.5 and k = 0.5, T1 gives 0.75, halved 0.375, and T2 returns about 0.209. The
  // sign is lost, so callers restore it.
  return SpdPowerLUT::Eval(s.warpInverse, std::min(1.0, shaped * k));
}

double RunSpeed(Channel& ch, double x, const Settings& s, bool warp)
{
  const int n = s.stages;
  if (s.passThrough)
  {
    // Matches the loop below at k = 1 without warp. Velocities are still written so that a slower
    // setting resumes from the right state.
    for (int j = 0; j < n; ++j)
    {
      ch.vel[j] = x - ch.pos[j];
      ch.pos[j] = x;
    }
    return x;
  }
  double u = x;
  for (int j = 0; j < n; ++j)
  {
    const double k = std::min(1.0, s.stageGain[j] * s.speed);
    // Runs from 1 at zero resonance down to k at full: k = 0.25 and reso = 0.5 give 0.625.
    const double slow = 1.0 - (1.0 - k) * s.reso; // resonance lets a slowing velocity run on
    double& p = ch.pos[j];
    double& v = ch.vel[j];
    const double err = u - p;
    if (!warp)
    {
      const double want = err * k;
      v += (want - v) * ((s.brake || std::fabs(want) > std::fabs(v)) ? k : slow);
    }
    else
    {
      const double d = SignOf(err) * WarpedScale(s, err, k);
      const double kk = (s.brake || std::fabs(d) > std::fabs(v)) ? k : slow;
      const double gap = d - v;
      v += SignOf(gap) * WarpedScale(s, gap, kk);
    }
    p += v;
    u = p;
  }
  return u;
}

// One-poles in series, with the last stage's input minus its output added back as resonance, or
// subtracted under brake. Two stages at reso 0.5 scale that difference by 8 and divide the result
// by 1.5.
double RunEco(Channel& ch, double x, const Settings& s)
{
  const int n = s.stages;
  double in = x, prev = x;
  for (int j = 0; j < n; ++j)
  {
    prev = in;
    ch.pos[j] += (in - ch.pos[j]) * std::clamp(s.stageGain[j] * s.speed, 0.0, 1.0);
    in = ch.pos[j];
  }
  const double r = s.brake ? -s.reso : s.reso;
  return (in + (prev - in) * (r * n * 8.0)) / (std::fabs(s.reso) * n * 0.5 + 1.0);
}

double RunSVF(Channel& ch, double x, const Settings& s)
{
  const double w = 0.49 * s.speed;
  double g0 = 3.141592654623336e-5;
  if (w > 1e-5)
  {
    // A rational approximation of tan(t), the trapezoidal integrators' gain. Speed up to 1 keeps t
    // within 0.49 pi, short of the pole.
    const double t = std::numbers::pi * w;
    const double t2 = t * t;
    g0 = t * (105.0 - 10.0 * t2) / (105.0 - 45.0 * t2 + t2 * t2);
  }
  const double damping = s.reso < 0.999 ? std::max(2.0 * (1.0 - s.reso), 0.002) : 0.0020000000000000018;
  double in = x, out = x;
  for (int j = 0; j < s.stages; ++j)
  {
    const double g = s.stageGain[j] * g0;
    double& ic1 = ch.pos[j];
    double& ic2 = ch.vel[j];
    const double a1 = 1.0 / (1.0 + g * (g + damping));
    const double dx = in - ic2;
    const double band = a1 * ic1 + a1 * g * dx;
    const double low = ic2 + a1 * g * ic1 + a1 * g * g * dx;
    ic1 = 2.0 * band - ic1;
    ic2 = 2.0 * low - ic2;
    out = (s.brake && j == s.stages - 1) ? band : low;
    in = low;
  }
  return out;
}

// 0.5 x t(2u), the ladders' stage-input saturation.
double LadderShape(double u) { return 0.5 * SpdSoftSat(2.0 * u); }

double RunLadder(Channel& ch, double x, const Settings& s, bool shapeInputs)
{
  const int tap = std::min(s.stages, kMaxStages) - 1;
  double fbAmount = 4.0 * s.reso;
  // A small steady input settles at x / (1 + feedback), so this gain restores its level: reso 0.5
  // gives feedback 2 and gain 3. From reso 0.875 on both stay fixed.
  double outGain = fbAmount + 1.0;
  if (fbAmount >= 3.5)
  {
    fbAmount = 3.5;
    outGain = 4.5;
  }
  double in = x - fbAmount * SpdSoftSat(ch.pos[tap]);
  // All four stages run even when the tap is earlier, so a raised stage count finds their states
  // current.
  for (int j = 0; j < kMaxStages; ++j)
  {
    const double u = shapeInputs ? LadderShape(in) : in;
    ch.pos[j] += (u - ch.pos[j]) * std::clamp(s.stageGain[j] * s.speed, 0.0, 1.0);
    in = ch.pos[j];
  }
  return outGain * ch.pos[tap];
}

// Running-sum moving averages: only the samples entering or leaving a window
// are touched, whatever its length.
double RunFav(Channel& ch, double x, const Settings& s)
{
  FavState& f = ch.fav;
  const int n = s.stages;
  // Speed 0.5 at unit gain gives 4.09 and so a window of 5 samples; speed 1 gives a window of 1.
  const double span = (1.0 / std::max(1e-4, s.speed) - 1.0) * 4.09;
  const int w = f.writeIndex;
  auto at = [](int index) { return index & (kFavRingSize - 1); };

  double in = x, prev = x;
  for (int j = 0; j < n; ++j)
  {
    prev = in;
    const double gain = s.stageGain[j];
    const double target = gain == 1.0 ? span : span / gain;
    const long wanted = std::clamp(std::lround(target) + 1, 1L, long(kFavRingSize));
    const int old = f.length[j];
    // The window moves toward its target by one sample per call. One sample enters each time, so
    // growing drops none, holding drops the oldest and shrinking drops the two oldest.
    int length = old + (wanted > old ? 1 : (wanted < old ? -1 : 0));
    length = std::max(length, 1);

    // The ring holds the last inputs at w - 1, w - 2, ...; the leaving ones
    // are read before the new input takes slot w.
    float* ring = f.rings->ring[j];
    if (length == old)
      f.sum[j] -= ring[at(w - old)];
    else if (length < old)
      f.sum[j] -= double(ring[at(w - old)]) + double(ring[at(w - old + 1)]);
    const float stored = static_cast<float>(in);
    ring[w] = stored;
    // The sum takes the stored value so that it stays the sum of the ring.
    f.sum[j] += stored;
    f.length[j] = length;
    in = f.sum[j] / length;
  }
  f.writeIndex = at(w + 1);
  const double z = (in + (prev - in) * (n * s.reso * 8.0)) / (n * s.reso * 0.5 + 1.0);
  return s.brake ? x - z : z;
}
} // namespace

void Channel::Clear()
{
  for (int j = 0; j < kMaxStages; ++j)
  {
    pos[j] = vel[j] = 0;
    fav.sum[j] = 0;
    fav.length[j] = 0;
  }
  fav.writeIndex = 0;
}

double Process(Channel& ch, double x, const Settings& s)
{
  const bool warp = s.warpShape && s.warpInverse;
  const int type = (s.type >= kTypeSpeed && s.type <= kTypeFav) ? s.type : kTypeSpeed;
  // "Speed" warps inside its stages, the others around the whole cascade.
  if (type == kTypeSpeed) return RunSpeed(ch, x, s, warp);

  const double in = warp ? Warp(s.warpShape, x) : x;
  double z = in;
  switch (type)
  {
    case kTypeEco: z = RunEco(ch, in, s); break;
    case kTypeSVF: z = RunSVF(ch, in, s); break;
    // The two ladders differ only in which brake setting saturates the stage inputs.
    case kTypeMoo: z = RunLadder(ch, in, s, s.brake); break;
    case kType303: z = RunLadder(ch, in, s, !s.brake); break;
    case kTypeFav: z = RunFav(ch, in, s); break;
    default: break;
  }
  return warp ? Warp(s.warpInverse, z) : z;
}
} // namespace spd
