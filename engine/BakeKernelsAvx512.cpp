// The bake kernels on eight doubles to a register.
#include <immintrin.h>

#include "engine/BakeKernels.h"
#include "engine/MorphBlur.h"
#include "engine/MorphRun.h"
#include "engine/TableSegmentSolver.h"

namespace
{
// Supplies the shared kernel templates with 512-bit vector operations and gathers the resulting
// functions in kAvx512. Comparisons give an integer with one bit per lane, bit 0 for lane 0, so
// masks are combined and tested with plain integer arithmetic and Select reads those bits.
struct Avx512
{
  using V = __m512d;
  using M = __mmask8;
  static constexpr int kWidth = 8;
  static constexpr int kRegs = 4;

  static V Set1(double v) { return _mm512_set1_pd(v); }
  static V Ramp() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm512_div_pd(a, b); }
  // All eight mask bits are set, so no lane is zeroed and this acts as a plain minimum. Where
  // either operand is NaN the result is b, so the operand order matters.
  static V Min(V a, V b) { return _mm512_maskz_min_pd(0xff, a, b); }
  static V Max(V a, V b) { return _mm512_maskz_max_pd(0xff, a, b); }
  static V Abs(V a) { return _mm512_abs_pd(a); }
  static M Ge(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OS); }
  static M Gt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OS); }
  static M Lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OS); }
  static M Nlt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_US); }
  // The operands of & are promoted to int, hence the cast back to eight bits.
  static M And(M a, M b) { return static_cast<M>(a & b); }
  static M Or(M a, M b) { return static_cast<M>(a | b); }
  static M True() { return 0xff; }
  static M False() { return 0; }
  static bool Any(M m) { return m != 0; }
  // The blend takes its second vector where the bit is set, so b is passed first.
  static V Select(M m, V a, V b) { return _mm512_mask_blend_pd(m, b, a); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static void StoreFloats(float* p, V v) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(0xff, v)); }
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
};
} // namespace

namespace bakekernels
{
extern const BakeKernels kAvx512;
const BakeKernels kAvx512 = {tablesolver::Solve<Avx512>, morphblur::Prefix<Avx512>, morphblur::Triangle<Avx512>,
                             morphrun::Fill<Avx512>, morphrun::ToFloats<Avx512>};
} // namespace bakekernels
