// The steady stretch's straight products two samples at a time in SSE2, for
// processors without the wider copies (MasterSteadyRunBody.h); each sample as
// FilterInput and the chain compute it. In intrinsics: SSE2 has max and the
// unordered tests as one instruction each, which the vector types' forms
// take three or four for.
#include <emmintrin.h>

#include "engine/MasterSteadyRun.h"

namespace mastersteady::baseline
{
namespace
{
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
  const bool tail = ShapedFrom<kMixed>(in, out, i, n, r);
  return !(_mm_movemask_pd(shaped) != 0 || tail);
}
} // namespace

bool Unshaped(const double* in, double* out, int n, const ChannelRun& r)
{
  if (r.stages == 0)
    return r.monoEnv ? RunUnshaped<false, true>(in, out, n, r) : RunUnshaped<false, false>(in, out, n, r);
  return r.monoEnv ? RunUnshaped<true, true>(in, out, n, r) : RunUnshaped<true, false>(in, out, n, r);
}
} // namespace mastersteady::baseline
