#include "engine/MasterSteadyRun.h"

#include <algorithm>
#include <cmath>

#include "engine/CpuLevels.h"
#include "engine/SpdShape.h"

namespace mastersteady
{
// Neither the soft limit nor the soft clip touches a sample of the stretch:
// each output is then the straight product, written to out; false when some
// sample needs them (out then holds nothing worth keeping). A copy for each
// vector width, the same bits from each; the widest the processor has is
// chosen at load, within the ZEN_ISA cap.
namespace baseline
{
bool Unshaped(const double* in, double* out, int n, const ChannelRun& r);
}
namespace avx2
{
bool Unshaped(const double* in, double* out, int n, const ChannelRun& r);
}
namespace avx512
{
bool Unshaped(const double* in, double* out, int n, const ChannelRun& r);
}

namespace
{
using UnshapedFn = bool (*)(const double*, double*, int, const ChannelRun&);
// Chosen while the library loads, never on the audio thread.
const UnshapedFn sUnshaped = cpulevels::DefaultAllowsAvx512() ? avx512::Unshaped
                             : cpulevels::DefaultAllowsAvx2() ? avx2::Unshaped
                                                              : baseline::Unshaped;

// The stages a passing "Speed" section leaves behind: every position on the
// last input, every velocity the last step.
void PassStages(const double* in, int n, const ChannelRun& r, spd::Channel& ch)
{
  const double last = FilterInput(r, in, n - 1);
  const double prev = n >= 2 ? FilterInput(r, in, n - 2) : 0.0;
  for (int j = 0; j < r.stages; ++j)
  {
    ch.vel[j] = last - (n >= 2 ? prev : ch.pos[j]);
    ch.pos[j] = last;
  }
}

double RunEachSample(const double* in, double* out, int n, const ChannelRun& r, spd::Channel& ch)
{
  double meter = 0;
  for (int i = 0; i < n; ++i)
  {
    const double x = FilterInput(r, in, i);
    double y;
    if (r.stages == 0)
      y = x * r.gain;
    else
    {
      const double z = spd::Process(ch, x, *r.speed);
      y = SpdSoftLimit(x + (z * r.mixSign - x) * r.mix) * r.gain;
    }
    out[i] = SpdSoftClip(y, r.softClip);
    meter = std::max(meter, std::fabs(y - out[i]));
  }
  return meter;
}

bool ActsAsSpeed(int type) { return !(type >= spd::kTypeEco && type <= spd::kTypeFav); }
} // namespace

double RunChannel(const double* in, double* out, int n, const ChannelRun& r, spd::Channel& ch)
{
  if (n <= 0) return 0.0;
  const bool passes = r.stages == 0 || (r.speed->passThrough && ActsAsSpeed(r.speed->type));
  if (passes && sUnshaped(in, out, n, r))
  {
    PassStages(in, n, r, ch);
    return 0.0;
  }
  return RunEachSample(in, out, n, r, ch);
}
} // namespace mastersteady
