/*
 * Turns an oscillator's phases and cosine reads into three wave values, from a morphing set of
 * drawn frames or from the arrays of a space table. DrawnWave blends linearly between cosine and
 * frame; SpaceWave sends each output through SpaceMix, after which an optional pair of arrays
 * replaces the third.
 */
#include "engine/WaveSources.h"

#include <algorithm>

namespace wavesources
{
void DrawnWave(const FrameSample* frames, bool morph, double ab, double mix, const double c[3], const ReadPhases& ph,
               double out[3])
{
  using namespace wavereads;
  if (morph) ab = std::min(ab, 1.0);
  const double phases[3] = {ph.p1, ph.p2, ph.p3};
  double t[3];
  if (ab < 1.0)
  {
    // The frame order runs against ab: 0 reads frame 1023, 0.5 gives q = 511.5 and so the middle
    // between frames 511 and 512, and values near 1 approach frame 0.
    const double q = (1.0 - ab) * (kMorphFrameCount - 1);
    const int j = std::clamp(static_cast<int>(q), 0, kMorphFrameCount - 1);
    const double w = q - j;
    const FrameSample* f0 = FrameRow(frames, j);
    const FrameSample* f1 = FrameRow(frames, std::min(j, kMorphFrameCount - 2) + 1);
    for (int n = 0; n < 3; ++n)
    {
      const double a = FrameRead(f0, phases[n]);
      t[n] = w > 0 ? a + (FrameRead(f1, phases[n]) - a) * w : a;
    }
  }
  else
  {
    for (int n = 0; n < 3; ++n) t[n] = FrameRead(frames, phases[n]);
  }
  // In Table mode ab above 1 overshoots the frame: at 2 the result is 2t - c.
  const double amount = morph ? mix : ab;
  for (int n = 0; n < 3; ++n) out[n] = c[n] + (t[n] - c[n]) * amount;
}

double SpaceMix(double a, double sa, double b, double sb, double c, double ab, double mix)
{
  // Both halves give A + B at ab = 1, so there is no jump; at 2 the raw b is left. Likewise mix
  // runs from c through abv to the raw a.
  const double A = a * sa + c;
  const double B = b * sb;
  const double abv = ab <= 1.0 ? A + ab * B : (A + B) * (2.0 - ab) + b * (ab - 1.0);
  return mix <= 1.0 ? c + (abv - c) * mix : abv * (2.0 - mix) + a * (mix - 1.0);
}

void SpaceWave(const SpaceTableView& table, const wavereads::SpaceReadPos& at, double ab, double mix, const double c[3],
               const ReadPhases& ph, double out[3])
{
  using wavereads::SpaceTableRead;
  const double* const* arr = table.arr;
  const double* sc = table.scale;

  const double a1 = SpaceTableRead(arr[0], at, ph.p1);
  const double a2 = SpaceTableRead(arr[0], at, ph.p2);
  const double a3 = arr[5] ? SpaceTableRead(arr[5], at, ph.pc) : SpaceTableRead(arr[0], at, ph.p3);
  // Without array 5 the third value comes from array 0 and takes its scale.
  const double sa3 = arr[5] ? sc[5] : sc[0];

  double b1 = 0, b2 = 0, b3 = 0, sb3 = sc[1];
  if (arr[1])
  {
    b1 = SpaceTableRead(arr[1], at, ph.p1);
    b2 = SpaceTableRead(arr[1], at, ph.p2);
    if (arr[2])
    {
      b3 = SpaceTableRead(arr[2], at, ph.pc);
      sb3 = sc[2]; // array 2's own scale, with or without array 5
    }
    else
    {
      b3 = SpaceTableRead(arr[1], at, ph.p3);
    }
  }

  out[0] = SpaceMix(a1, sc[0], b1, sc[1], c[0], ab, mix);
  out[1] = SpaceMix(a2, sc[0], b2, sc[1], c[1], ab, mix);
  out[2] = SpaceMix(a3, sa3, b3, sb3, c[2], ab, mix);

  // This pair ignores mix and the cosine read.
  if (arr[3] && arr[4])
  {
    const double d3 = SpaceTableRead(arr[3], at, ph.p3) * sc[3];
    const double d4 = SpaceTableRead(arr[4], at, ph.p3) * sc[4];
    out[2] = ab <= 1.0 ? d3 + ab * d4 : (d3 + d4) * (2.0 - ab) + d4 * (ab - 1.0);
  }
}
} // namespace wavesources
