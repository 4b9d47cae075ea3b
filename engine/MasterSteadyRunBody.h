// The steady stretch's straight products, included by the AVX2 and AVX-512
// copies with ZEN_MASTER_STEADY_ISA naming the namespace, in the widest
// vectors the copy has (SSE2 keeps its own, MasterSteadyRunBaseline.cpp).
// Built without contraction: every sample rounds as the per-sample chain
// rounds it.
#include <bit>
#include <cstdint>

#include "engine/LaneVectors.h"
#include "engine/MasterSteadyRun.h"

#ifndef ZEN_MASTER_STEADY_ISA
#error "ZEN_MASTER_STEADY_ISA names the instruction set this copy is built for"
#endif

namespace mastersteady::ZEN_MASTER_STEADY_ISA
{
namespace
{
using namespace lanevectors;
using V = Doubles;
using M = DoubleMask;
constexpr int kWidth = kRegisterBytes / sizeof(double);

ZEN_INLINE V Splat(double x) { return V{} + x; }
// |x|: the sign bit cleared, as the scalar chain's fabs clears it.
ZEN_INLINE V Abs(V x) { return std::bit_cast<V>(std::bit_cast<M>(x) & (M{} + INT64_MAX)); }

template <bool kMixed, bool kEnvelope>
bool RunUnshaped(const double* in, double* out, int n, const ChannelRun& r)
{
  const V amp = Splat(r.monoToAmp), sign = Splat(r.mixSign), mix = Splat(r.mix), gain = Splat(r.gain),
          clip = Splat(r.softClip), one = Splat(1.0), half = Splat(0.5), zero = Splat(0.0);
  // The clip test only where the clip acts: a threshold from 0.9999 up passes all.
  const M clips = M{} - (r.softClip >= 0.9999 ? 0 : 1);
  M shaped{};
  int i = 0;
  for (; i + kWidth <= n; i += kWidth)
  {
    const V e = kEnvelope ? Load(r.monoEnv + i) : zero;
    // max(0, v) as std::max(0.0, v) takes it: v only when above 0.
    const V lifted = one + amp * (e - one);
    const V a = Select(lifted > zero, lifted, zero);
    const V x = a * Load(in + i) * half + zero;
    V y = x;
    if constexpr (kMixed)
    {
      y = x + (x * sign - x) * mix;
      shaped |= ~M(Abs(y) <= one);
    }
    y = y * gain;
    shaped |= clips & ~M(Abs(y) <= clip);
    Store(out + i, y);
  }
  const bool tail = ShapedFrom<kMixed>(in, out, i, n, r);
  return !(Any(shaped) || tail);
}
} // namespace

bool Unshaped(const double* in, double* out, int n, const ChannelRun& r)
{
  if (r.stages == 0)
    return r.monoEnv ? RunUnshaped<false, true>(in, out, n, r) : RunUnshaped<false, false>(in, out, n, r);
  return r.monoEnv ? RunUnshaped<true, true>(in, out, n, r) : RunUnshaped<true, false>(in, out, n, r);
}
} // namespace mastersteady::ZEN_MASTER_STEADY_ISA
