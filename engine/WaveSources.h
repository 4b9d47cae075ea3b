#pragma once
#include "engine/SpaceTableView.h"
#include "engine/WaveReads.h"

// Turns an oscillator's three cosine reads into its three wave values for
// the drawn waves and the space tables. Sine mode keeps the cosine reads.
namespace wavesources
{
// The three phases of one sample: the two channels and the cosine phase
// (drawn waves), plus the centre phase (space tables).
struct ReadPhases
{
  double p1 = 0, p2 = 0, pc = 0, p3 = 0;
};

// Table (morph = false) or Morph (morph = true) mode on a frame set of
// 1024 frames. ab is the A/B value (0..2), mix the AB/C value (Morph only).
void DrawnWave(const FrameSample* frames, bool morph, double ab, double mix, const double c[3], const ReadPhases& ph,
               double out[3]);

// Space mode on a table with at least one frame.
void SpaceWave(const SpaceTableView& table, const wavereads::SpaceReadPos& at, double ab, double mix, const double c[3],
               const ReadPhases& ph, double out[3]);

// The A/B then AB/C blend of one channel: a and b the raw array values,
// sa and sb their scales, c the cosine read.
double SpaceMix(double a, double sa, double b, double sb, double c, double ab, double mix);
} // namespace wavesources
