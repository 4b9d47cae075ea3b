#include "engine/MasterSteadyRun.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "engine/SpdShape.h"

namespace mastersteady
{
namespace
{
// The filter input of sample i: the voice sum scaled by the mono amplitude.
double FilterInput(const ChannelRun& r, const double* in, int i)
{
  const double e = r.monoEnv ? r.monoEnv[i] : 0.0;
  const double a = std::max(0.0, 1.0 + r.monoToAmp * (e - 1.0));
  return a * in[i] * 0.5 + 0.0;
}

// Neither the soft limit nor the soft clip touches a sample of the stretch:
// each output is then the straight product, written to out; false when some
// sample needs them (out then holds nothing worth keeping). Two samples at a
// time, each computed as FilterInput and the chain compute it.
template <bool kMixed, bool kEnvelope>
bool RunUnshaped(const double* in, double* out, int n, const ChannelRun& r)
{
  const __m128d amp = _mm_set1_pd(r.monoToAmp), sign = _mm_set1_pd(r.mixSign), mix = _mm_set1_pd(r.mix);
  const __m128d gain = _mm_set1_pd(r.gain), h = _mm_set1_pd(r.softClip), one = _mm_set1_pd(1.0);
  const __m128d half = _mm_set1_pd(0.5), zero = _mm_setzero_pd(), magnitude = _mm_set1_pd(-0.0);
  // The clip test only where the clip acts: a threshold from 0.9999 up passes all.
  const __m128d clips = r.softClip >= 0.9999 ? zero : _mm_castsi128_pd(_mm_set1_epi64x(-1));
  __m128d shaped = zero;
  int i = 0;
  for (; i + 2 <= n; i += 2)
  {
    const __m128d e = kEnvelope ? _mm_loadu_pd(r.monoEnv + i) : zero;
    // max(0, v) as std::max(0.0, v) takes it: v only when above 0.
    const __m128d a = _mm_max_pd(_mm_add_pd(one, _mm_mul_pd(amp, _mm_sub_pd(e, one))), zero);
    const __m128d x = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(a, _mm_loadu_pd(in + i)), half), zero);
    __m128d y = x;
    if constexpr (kMixed)
    {
      y = _mm_add_pd(x, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(x, sign), x), mix));
      shaped = _mm_or_pd(shaped, _mm_cmpnle_pd(_mm_andnot_pd(magnitude, y), one));
    }
    y = _mm_mul_pd(y, gain);
    shaped = _mm_or_pd(shaped, _mm_and_pd(clips, _mm_cmpnle_pd(_mm_andnot_pd(magnitude, y), h)));
    _mm_storeu_pd(out + i, y);
  }
  bool any = _mm_movemask_pd(shaped) != 0;
  for (; i < n; ++i)
  {
    const double x = FilterInput(r, in, i);
    double y = x;
    if constexpr (kMixed)
    {
      y = x + (x * r.mixSign - x) * r.mix;
      any = any || !(std::fabs(y) <= 1.0);
    }
    y *= r.gain;
    any = any || (!(r.softClip >= 0.9999) && !(std::fabs(y) <= r.softClip));
    out[i] = y;
  }
  return !any;
}

bool Unshaped(const double* in, double* out, int n, const ChannelRun& r)
{
  if (r.stages == 0)
    return r.monoEnv ? RunUnshaped<false, true>(in, out, n, r) : RunUnshaped<false, false>(in, out, n, r);
  return r.monoEnv ? RunUnshaped<true, true>(in, out, n, r) : RunUnshaped<true, false>(in, out, n, r);
}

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
  if (passes && Unshaped(in, out, n, r))
  {
    PassStages(in, n, r, ch);
    return 0.0;
  }
  return RunEachSample(in, out, n, r, ch);
}
} // namespace mastersteady
