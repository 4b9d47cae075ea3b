/*
 * Moves a voice's private sound values toward the engine's, either by repeated one-pole steps or
 * in closed form as target plus a shrinking distance. Snapping and stepping straight from the
 * engine values share one list of pairs, ForEachPair; stepping toward another set runs over whole
 * arrays instead. The closed form has an order: DistanceTo measures, MovingRows lists the rows
 * with a distance left, and SetAlong rewrites just those rows for a given factor. That path and
 * the comparisons view the struct as one flat run of doubles, so they depend on the order of its
 * members.
 */
#include "engine/VoiceSmoothed.h"

#include <cstddef>
#include <cstring>

namespace
{
inline void Step(double& copy, double target, double coeff) { copy += (target - copy) * coeff; }

// Both angles must lie in -180..180, because one turn of correction is applied at most. From 170
// toward -170, d is -340 and becomes 20; with coeff 0.75 the copy reaches 185 and wraps to -175
// instead of running back through zero.
inline void StepAngle(double& copy, double target, double coeff)
{
  double d = target - copy;
  if (d < -180.0)
    d += 360.0;
  else if (d > 180.0)
    d -= 360.0;
  copy += d * coeff;
  if (copy > 180.0)
    copy -= 360.0;
  else if (copy < -180.0)
    copy += 360.0;
}

// Visits every (copy, engine value) pair; angle pairs go to the second visitor.
template <typename Linear, typename Angle>
void ForEachPair(VoiceSmoothed& v, const EngineShared& s, Linear&& linear, Angle&& angle)
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    const OscEngineValues& o = s.osc[k];
    linear(v.ratio[k], o.ratio.Get());
    angle(v.phase[k], o.phase.Get());
    angle(v.phaseDyn[k], o.phaseDyn.Get());
    linear(v.sine[k], o.sine.Get());
    linear(v.sineDyn[k], o.sineDyn.Get());
    linear(v.cosine[k], o.cosine.Get());
    linear(v.cosineDyn[k], o.cosineDyn.Get());
    // The switch becomes a 0 or 1 target, so turning it on or off fades over the ramp like the
    // other values.
    linear(v.cosineMod[k], o.cosineMod.Get() ? 1.0 : 0.0);
    linear(v.cosPhase[k], o.cosPhase.Get());
    linear(v.cosPhaseDyn[k], o.cosPhaseDyn.Get());
    linear(v.mixAB[k], o.mixAB.Get());
    linear(v.mixABC[k], o.mixABC.Get());
    linear(v.mixABDyn[k], o.mixABDyn.Get());
    linear(v.mixABCDyn[k], o.mixABCDyn.Get());
    linear(v.sustain[k], o.sustain.Get());
    for (int j = 0; j < kMatrixSources; ++j)
    {
      linear(v.amGrid[k][j], s.amGrid[k][j].Get());
      linear(v.pmGrid[k][j], s.pmGrid[k][j].Get());
    }
  }
  for (int k = 0; k < kNumStrips; ++k) linear(v.strip[k], s.stripLevel[k].Get());
  linear(v.amMaster, s.amMaster.Get());
  linear(v.fmMaster, s.fmMaster.Get());
  linear(v.time, s.time.Get());
  linear(v.egPitch, s.egPitch.Get());
  linear(v.pbLo, s.pbLo.Get());
  linear(v.pbHi, s.pbHi.Get());
  linear(v.speed, s.speed.Get());
  linear(v.spdMix, s.spdMix.Get());
  linear(v.spdReso, s.spdReso.Get());
  linear(v.spdKeyFollow, s.spdKeyFollow.Get());
  linear(v.spdPoleSpread, s.spdPoleSpread.Get());
  linear(v.spdFollowOwn, s.spdFollowOwn.Get());
  linear(v.spdFollowSpd, s.spdFollowSpd.Get());
  linear(v.spdSrcMaster, s.spdSrcMaster.Get());
}
} // namespace

void VoiceSmoothed::SnapTo(const EngineShared& s)
{
  // A snap travels no path, so angles need no special visitor and take the plain assignment too.
  auto set = [](double& copy, double target) { copy = target; };
  ForEachPair(*this, s, set, set);
}

void VoiceSmoothed::StepToward(const EngineShared& s, double coeff)
{
  ForEachPair(
    *this, s, [coeff](double& copy, double target) { Step(copy, target, coeff); },
    [coeff](double& copy, double target) { StepAngle(copy, target, coeff); });
}

void VoiceSmoothed::StepToward(const VoiceSmoothed& targets, double coeff)
{
  // Row by row, so each row steps as one run.
  const auto rows = [coeff](double* __restrict copy, const double* __restrict target, size_t count) {
    // __restrict promises that copies and targets do not overlap, so a set must not be passed as
    // its own target.
    for (size_t n = 0; n < count; ++n) copy[n] += (target[n] - copy[n]) * coeff;
  };
  const auto row = [&](double(&copy)[kNumOscs], const double(&target)[kNumOscs]) { rows(copy, target, kNumOscs); };
  row(ratio, targets.ratio);
  // The two angle rows stay out of the row helper because each element needs StepAngle's wrap.
  for (int k = 0; k < kNumOscs; ++k)
  {
    StepAngle(phase[k], targets.phase[k], coeff);
    StepAngle(phaseDyn[k], targets.phaseDyn[k], coeff);
  }
  row(sine, targets.sine);
  row(sineDyn, targets.sineDyn);
  row(cosine, targets.cosine);
  row(cosineDyn, targets.cosineDyn);
  row(cosineMod, targets.cosineMod);
  row(cosPhase, targets.cosPhase);
  row(cosPhaseDyn, targets.cosPhaseDyn);
  row(mixAB, targets.mixAB);
  row(mixABC, targets.mixABC);
  row(mixABDyn, targets.mixABDyn);
  row(mixABCDyn, targets.mixABCDyn);
  row(sustain, targets.sustain);
  // A grid is contiguous, so it is stepped as one run of kNumOscs * kMatrixSources values.
  rows(&amGrid[0][0], &targets.amGrid[0][0], sizeof amGrid / sizeof(double));
  rows(strip, targets.strip, kNumStrips);
  rows(&pmGrid[0][0], &targets.pmGrid[0][0], sizeof pmGrid / sizeof(double));
  // The two lists are matched by position, and the first assert compares their lengths, not their
  // order. A new scalar must take the same place in both.
  const double* scalars[] = {
    &targets.amMaster,      &targets.fmMaster,     &targets.time,         &targets.egPitch,     &targets.pbLo,
    &targets.pbHi,          &targets.speed,        &targets.spdMix,       &targets.spdReso,     &targets.spdKeyFollow,
    &targets.spdPoleSpread, &targets.spdFollowOwn, &targets.spdFollowSpd, &targets.spdSrcMaster};
  double* copies[] = {&amMaster, &fmMaster, &time,         &egPitch,       &pbLo,         &pbHi,         &speed,
                      &spdMix,   &spdReso,  &spdKeyFollow, &spdPoleSpread, &spdFollowOwn, &spdFollowSpd, &spdSrcMaster};
  static_assert(sizeof copies == sizeof scalars);
  // A copy added to the struct must be stepped here too.
  static_assert(sizeof(VoiceSmoothed) == sizeof(double) * (15 * kNumOscs + 2 * kNumOscs * kMatrixSources + kNumStrips +
                                                           sizeof copies / sizeof copies[0]));
  for (size_t n = 0; n < sizeof copies / sizeof copies[0]; ++n) Step(*copies[n], *scalars[n], coeff);
}

namespace
{
// The copies as one row of doubles; the angles are the phase and PhaseDyn rows.
constexpr size_t kCopies = sizeof(VoiceSmoothed) / sizeof(double);
// With six oscillators, ratio fills rows 0 to 5, so the angles are rows 6 to 17 and the end bound
// is 18. The assert on phaseDyn keeps the two angle rows adjacent, which a single range needs.
constexpr size_t kAnglesFrom = offsetof(VoiceSmoothed, phase) / sizeof(double);
constexpr size_t kAnglesTo = offsetof(VoiceSmoothed, phaseDyn) / sizeof(double) + kNumOscs;
static_assert(offsetof(VoiceSmoothed, phaseDyn) == offsetof(VoiceSmoothed, phase) + sizeof(double) * kNumOscs);
static_assert(kCopies == VoiceSmoothed::kRows);
inline const double* Row(const VoiceSmoothed& v) { return reinterpret_cast<const double*>(&v); }
inline double* Row(VoiceSmoothed& v) { return reinterpret_cast<double*>(&v); }
} // namespace

bool VoiceSmoothed::CellRow(int row)
{
  constexpr int am = offsetof(VoiceSmoothed, amGrid) / sizeof(double);
  constexpr int pm = offsetof(VoiceSmoothed, pmGrid) / sizeof(double);
  constexpr int cells = kNumOscs * kMatrixSources;
  // The strip levels lie between the two grids, so this takes two ranges and not one.
  return (row >= am && row < am + cells) || (row >= pm && row < pm + cells);
}

// Valid for rows that CellRow accepts; a strip row would give an index past the end of the grid.
int VoiceSmoothed::CellIndex(int row)
{
  constexpr int am = offsetof(VoiceSmoothed, amGrid) / sizeof(double);
  constexpr int pm = offsetof(VoiceSmoothed, pmGrid) / sizeof(double);
  return row >= pm ? row - pm : row - am;
}

bool VoiceSmoothed::SameOutsideCells(const VoiceSmoothed& a, const VoiceSmoothed& b)
{
  static_assert(offsetof(VoiceSmoothed, strip) == offsetof(VoiceSmoothed, amGrid) + sizeof a.amGrid);
  static_assert(offsetof(VoiceSmoothed, pmGrid) == offsetof(VoiceSmoothed, strip) + sizeof a.strip);
  static_assert(offsetof(VoiceSmoothed, amMaster) == offsetof(VoiceSmoothed, pmGrid) + sizeof a.pmGrid);
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  constexpr size_t am = offsetof(VoiceSmoothed, amGrid), strip = offsetof(VoiceSmoothed, strip);
  constexpr size_t pm = offsetof(VoiceSmoothed, pmGrid), rest = offsetof(VoiceSmoothed, amMaster);
  // Compares the three stretches around the grids: before amGrid, the strips, and from amMaster to
  // the end. The asserts above pin that layout. The comparison is by bytes, so 0.0 and -0.0 count
  // as different.
  return std::memcmp(x, y, am) == 0 && std::memcmp(x + strip, y + strip, pm - strip) == 0 &&
         std::memcmp(x + rest, y + rest, sizeof(VoiceSmoothed) - rest) == 0;
}

void VoiceSmoothed::DistanceTo(const VoiceSmoothed& targets, VoiceSmoothed& distance) const
{
  const double* from = Row(*this);
  const double* to = Row(targets);
  double* d = Row(distance);
  // The distance is copy minus target, so target plus distance at factor 1 gives the copy back.
  // The angle rows are filled here as well and then overwritten by the next loop.
  for (size_t n = 0; n < kCopies; ++n) d[n] = from[n] - to[n];
  for (size_t n = kAnglesFrom; n < kAnglesTo; ++n)
  {
    // StepAngle's way round: the copy runs toward target + distance x factor.
    const double way = to[n] - from[n];
    // For a copy at 170 and a target at -170, way is -340 and the distance becomes -20. SetAlong
    // at factor 1 then gets -190 and wraps it back to 170.
    d[n] = way < -180.0 ? -(way + 360.0) : way > 180.0 ? -(way - 360.0) : -way;
  }
}

// Meant to be called on the set DistanceTo filled, not on the copies themselves. The row numbers
// come out in ascending order, and the array has room for all of them.
int VoiceSmoothed::MovingRows(uint16_t (&rows)[kRows]) const
{
  const double* d = Row(*this);
  int count = 0;
  for (size_t n = 0; n < kCopies; ++n)
    if (d[n] != 0.0) rows[count++] = static_cast<uint16_t>(n);
  return count;
}

// Factor 1 gives the starting copies and factor 0 the targets; n steps of StepToward with
// coefficient c match the factor (1 - c)^n. Rows that are not listed are left alone, so they must
// already hold their targets.
void VoiceSmoothed::SetAlong(const VoiceSmoothed& targets, const VoiceSmoothed& distance, double factor,
                             const uint16_t* rows, int count)
{
  double* v = Row(*this);
  const double* t = Row(targets);
  const double* d = Row(distance);
  for (int i = 0; i < count; ++i)
  {
    const size_t n = rows[i];
    v[n] = t[n] + d[n] * factor;
    if (n >= kAnglesFrom && n < kAnglesTo)
    {
      if (v[n] > 180.0)
        v[n] -= 360.0;
      else if (v[n] < -180.0)
        v[n] += 360.0;
    }
  }
}
