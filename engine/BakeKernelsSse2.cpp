// The bake kernels on two doubles to a register (any x86-64).
#include <emmintrin.h>

#include "engine/BakeKernels.h"
#include "engine/MorphBlur.h"
#include "engine/MorphRun.h"
#include "engine/TableSegmentSolver.h"

namespace
{
// Supplies the shared kernel templates with 128-bit vector operations and gathers the resulting
// functions in kSse2. Masks are ordinary double registers with every bit of a lane set or clear,
// and Select depends on that because it merges its inputs bit by bit.
struct Sse2
{
  using V = __m128d;
  using M = __m128d;
  static constexpr int kWidth = 2;
  static constexpr int kRegs = 4;

  static V Set1(double v) { return _mm_set1_pd(v); }
  static V Ramp() { return _mm_set_pd(1.0, 0.0); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm_div_pd(a, b); }
  static V Min(V a, V b) { return _mm_min_pd(a, b); }
  static V Max(V a, V b) { return _mm_max_pd(a, b); }
  // Minus zero has only the sign bit set, so clearing that bit leaves the magnitude.
  static V Abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  static M Ge(V a, V b) { return _mm_cmpge_pd(a, b); }
  static M Gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static M Lt(V a, V b) { return _mm_cmplt_pd(a, b); }
  static M Nlt(V a, V b) { return _mm_cmpnlt_pd(a, b); }
  static M And(M a, M b) { return _mm_and_pd(a, b); }
  static M Or(M a, M b) { return _mm_or_pd(a, b); }
  static M True() { return _mm_castsi128_pd(_mm_set1_epi32(-1)); }
  static M False() { return _mm_setzero_pd(); }
  static bool Any(M m) { return _mm_movemask_pd(m) != 0; }
  static V Select(M m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  // The conversion leaves two floats in the low half of the register; only those eight bytes are
  // written, so nothing past p[1] is touched.
  static void StoreFloats(float* p, V v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(v)); }
  static V Load(const double* p) { return _mm_loadu_pd(p); }
};
} // namespace

namespace bakekernels
{
// A namespace-scope const is local to its file by default; declaring it extern lets other files
// link to it.
extern const BakeKernels kSse2;
const BakeKernels kSse2 = {tablesolver::Solve<Sse2>, morphblur::Prefix<Sse2>, morphblur::Triangle<Sse2>,
                           morphrun::Fill<Sse2>, morphrun::ToFloats<Sse2>};
} // namespace bakekernels
