// The bake kernels on four doubles to a register.
#include <immintrin.h>

#include "engine/BakeKernels.h"
#include "engine/MorphBlur.h"
#include "engine/MorphRun.h"
#include "engine/TableSegmentSolver.h"

namespace
{
// Supplies the shared kernel templates with 256-bit vector operations and gathers the five
// resulting functions in one table. Comparisons give a register whose lanes are all ones or all
// zeros; And and Or combine such masks, Any tests them and Select picks lanes by them. The struct
// has internal linkage, so the template copies made with it stay local to this file and are
// reached through kAvx2.
struct Avx2
{
  using V = __m256d;
  using M = __m256d;
  static constexpr int kWidth = 4;
  static constexpr int kRegs = 4;

  static V Set1(double v) { return _mm256_set1_pd(v); }
  // The intrinsic lists the highest lane first, so lane 0 holds 0.0 and lane 3 holds 3.0.
  static V Ramp() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Div(V a, V b) { return _mm256_div_pd(a, b); }
  static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  static V Max(V a, V b) { return _mm256_max_pd(a, b); }
  static V Abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  static M Ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OS); }
  static M Gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
  static M Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
  // Unlike Ge, this is also true in a lane where either operand is NaN.
  static M Nlt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NLT_US); }
  static M And(M a, M b) { return _mm256_and_pd(a, b); }
  static M Or(M a, M b) { return _mm256_or_pd(a, b); }
  static M True() { return _mm256_castsi256_pd(_mm256_set1_epi32(-1)); }
  static M False() { return _mm256_setzero_pd(); }
  static bool Any(M m) { return _mm256_movemask_pd(m) != 0; }
  static V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static void StoreFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
};
} // namespace

namespace bakekernels
{
extern const BakeKernels kAvx2;
const BakeKernels kAvx2 = {tablesolver::Solve<Avx2>, morphblur::Prefix<Avx2>, morphblur::Triangle<Avx2>,
                           morphrun::Fill<Avx2>, morphrun::ToFloats<Avx2>};
} // namespace bakekernels
