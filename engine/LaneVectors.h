// Vectors as wide as the registers of the instruction set a copy is built
// for, and the operations every lane loop starts from. Included by the
// bodies built once per instruction set; each copy holds its own (of
// internal linkage), so copies of different widths never meet.
#pragma once
#include <cstdint>
#include <cstring>

#include <immintrin.h>

// A lane loop's helpers are one body with the loop they serve.
#define ZEN_INLINE inline __attribute__((always_inline))

// The bytes a vector holds: the registers' own unless a copy names fewer
// (a narrow copy for small groups), so each test of the width below is one
// of the copy's, not of the processor's.
#ifndef ZEN_LANE_BYTES
#if defined(__AVX512F__)
#define ZEN_LANE_BYTES 64
#elif defined(__AVX__)
#define ZEN_LANE_BYTES 32
#else
#define ZEN_LANE_BYTES 16
#endif
#endif

namespace lanevectors
{
namespace
{
constexpr int kRegisterBytes = ZEN_LANE_BYTES;

// Comparisons give masks: all bits of a lane set or none.
using Floats = float __attribute__((vector_size(kRegisterBytes)));
using FloatMask = int32_t __attribute__((vector_size(kRegisterBytes)));
using Doubles = double __attribute__((vector_size(kRegisterBytes)));
using DoubleMask = int64_t __attribute__((vector_size(kRegisterBytes)));

// Any vector from memory, unaligned.
template <typename Vec, typename T>
ZEN_INLINE Vec LoadVector(const T* a)
{
  Vec v;
  std::memcpy(&v, a, sizeof v);
  return v;
}
ZEN_INLINE Floats Load(const float* a) { return LoadVector<Floats>(a); }
ZEN_INLINE Doubles Load(const double* a) { return LoadVector<Doubles>(a); }
ZEN_INLINE void Store(float* a, Floats v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE void Store(double* a, Doubles v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE Floats Select(FloatMask m, Floats a, Floats b) { return m ? a : b; }
ZEN_INLINE Doubles Select(DoubleMask m, Doubles a, Doubles b) { return m ? a : b; }

// Whether some lane's comparison holds, in one test instruction (folding the
// lanes one by one costs a chain of extracts).
ZEN_INLINE bool Any(FloatMask m)
{
#if ZEN_LANE_BYTES == 64
  return _mm512_test_epi32_mask((__m512i)m, (__m512i)m) != 0;
#elif ZEN_LANE_BYTES == 32
  return !_mm256_testz_si256((__m256i)m, (__m256i)m);
#else
  return _mm_movemask_ps((__m128)m) != 0; // every lane is all ones or all zeros
#endif
}
ZEN_INLINE bool Any(DoubleMask m) { return Any((FloatMask)m); }
} // namespace
} // namespace lanevectors
