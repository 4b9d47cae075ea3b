// The group render's lanes: vectors of single-precision lanes, their double
// halves for the phase, and N vectors side by side, with the arithmetic all
// of the render's pieces share. Included (through them) once per instruction
// set, with ZEN_GROUP_ISA naming its namespace.
#pragma once
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "engine/LaneVectors.h"
#include "engine/VoiceGroup.h"

#ifndef ZEN_GROUP_ISA
#error "ZEN_GROUP_ISA names the instruction set this copy is built for"
#endif

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
using namespace lanevectors;

// Lanes per vector: the copy's register width, so every operation (compares
// included) stays one instruction; a chunk runs once per slice of lanes.
constexpr int kWidth = kRegisterBytes / sizeof(float);
static_assert(kLanes % kWidth == 0);
// The phase's lanes in double: two vectors of half as many lanes.
constexpr int kHalf = kWidth / 2;

using V = Floats;
using M = FloatMask;
using I32 = M;
using D = double __attribute__((vector_size(kHalf * sizeof(double))));
using DM = int64_t __attribute__((vector_size(kHalf * sizeof(double))));

ZEN_INLINE V Splat(float x) { return V{} + x; }
ZEN_INLINE I32 SelectI(I32 m, I32 a, I32 b) { return m ? a : b; }
ZEN_INLINE V Abs(V x) { return (V)((M)x & (M{} + INT32_MAX)); }
ZEN_INLINE V Neg(V x) { return -x; }

// The double halves of a vector's lanes (the phase), and the step between.
ZEN_INLINE D LoadD(const double* a) { return LoadVector<D>(a); }
ZEN_INLINE void StoreD(double* a, D v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE D SelectD(DM m, D a, D b) { return m ? a : b; }
ZEN_INLINE D AbsD(D x) { return (D)((DM)x & (DM{} + INT64_MAX)); }
ZEN_INLINE bool AnyD(DM m)
{
#if ZEN_LANE_BYTES == 64
  return _mm512_test_epi64_mask((__m512i)m, (__m512i)m) != 0;
#elif ZEN_LANE_BYTES == 32
  return !_mm256_testz_si256((__m256i)m, (__m256i)m);
#else
  return _mm_movemask_pd((__m128d)m) != 0;
#endif
}
// Halves of a vector and back (generic shuffles: the intrinsics for halves
// start from undefined values, which the compiler warns of).
using HalfV = float __attribute__((vector_size(kHalf * sizeof(float))));
using HalfI = int32_t __attribute__((vector_size(kHalf * sizeof(int32_t))));
#if ZEN_LANE_BYTES == 64
#define ZEN_LOW 0, 1, 2, 3, 4, 5, 6, 7
#define ZEN_HIGH 8, 9, 10, 11, 12, 13, 14, 15
#elif ZEN_LANE_BYTES == 32
#define ZEN_LOW 0, 1, 2, 3
#define ZEN_HIGH 4, 5, 6, 7
#else
#define ZEN_LOW 0, 1
#define ZEN_HIGH 2, 3
#endif
template <typename H, typename T>
ZEN_INLINE T Join(H lo, H hi)
{
  return __builtin_shufflevector(lo, hi, ZEN_LOW, ZEN_HIGH);
}
template <typename T>
ZEN_INLINE auto Low(T x)
{
  return __builtin_shufflevector(x, x, ZEN_LOW);
}
template <typename T>
ZEN_INLINE auto High(T x)
{
  return __builtin_shufflevector(x, x, ZEN_HIGH);
}
#undef ZEN_LOW
#undef ZEN_HIGH
ZEN_INLINE V Narrow(D lo, D hi)
{
  return Join<HalfV, V>(__builtin_convertvector(lo, HalfV), __builtin_convertvector(hi, HalfV));
}
ZEN_INLINE void Widen(V x, D& lo, D& hi)
{
  lo = __builtin_convertvector(Low(x), D);
  hi = __builtin_convertvector(High(x), D);
}
// Masks of double lanes as masks of float lanes.
ZEN_INLINE M NarrowMask(DM lo, DM hi)
{
  return Join<HalfI, M>(__builtin_convertvector(lo, HalfI), __builtin_convertvector(hi, HalfI));
}
ZEN_INLINE V LoadNarrow(const double* a) { return Narrow(LoadD(a), LoadD(a + kHalf)); }

// N vectors side by side. Lanes of different voices never meet, so N
// independent chains run through the same instructions and the processor
// overlaps their latencies (one voice's sample is one long dependent chain).
template <int N>
struct W
{
  V v[N];
};
template <int N>
struct WM
{
  M m[N];
};

#define ZEN_WIDE_ARITH(op)                                                                                             \
  template <int N>                                                                                                     \
  ZEN_INLINE W<N> operator op(const W<N>& a, const W<N>& b)                                                            \
  {                                                                                                                    \
    W<N> r;                                                                                                            \
    for (int s = 0; s < N; ++s) r.v[s] = a.v[s] op b.v[s];                                                             \
    return r;                                                                                                          \
  }                                                                                                                    \
  template <int N>                                                                                                     \
  ZEN_INLINE W<N> operator op(const W<N>& a, float b)                                                                  \
  {                                                                                                                    \
    W<N> r;                                                                                                            \
    for (int s = 0; s < N; ++s) r.v[s] = a.v[s] op b;                                                                  \
    return r;                                                                                                          \
  }                                                                                                                    \
  template <int N>                                                                                                     \
  ZEN_INLINE W<N> operator op(float a, const W<N>& b)                                                                  \
  {                                                                                                                    \
    W<N> r;                                                                                                            \
    for (int s = 0; s < N; ++s) r.v[s] = a op b.v[s];                                                                  \
    return r;                                                                                                          \
  }                                                                                                                    \
  template <int N>                                                                                                     \
  ZEN_INLINE W<N>& operator op##=(W<N>& a, const W<N>& b)                                                              \
  {                                                                                                                    \
    for (int s = 0; s < N; ++s) a.v[s] = a.v[s] op b.v[s];                                                             \
    return a;                                                                                                          \
  }
ZEN_WIDE_ARITH(+)
ZEN_WIDE_ARITH(-)
ZEN_WIDE_ARITH(*)
ZEN_WIDE_ARITH(/)
#undef ZEN_WIDE_ARITH

template <int N>
ZEN_INLINE W<N> operator-(const W<N>& a)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = -a.v[s];
  return r;
}

template <int N>
ZEN_INLINE W<N> LoadW(const float* a)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = Load(a + s * kWidth);
  return r;
}
// Lanes held in double, narrowed as they are read.
template <int N>
ZEN_INLINE W<N> LoadW(const double* a)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = LoadNarrow(a + s * kWidth);
  return r;
}
template <int N>
ZEN_INLINE void StoreW(float* a, const W<N>& x)
{
  for (int s = 0; s < N; ++s) Store(a + s * kWidth, x.v[s]);
}
template <int N>
ZEN_INLINE W<N> SplatW(float x)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = Splat(x);
  return r;
}
// Applies a one-vector function to every vector.
template <int N, typename F>
ZEN_INLINE W<N> Each(const W<N>& x, F f)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = f(x.v[s]);
  return r;
}

// a > b ? a : b and a < b ? a : b in one instruction each (NaN in a gives b).
ZEN_INLINE V Max(V a, V b)
{
#if ZEN_LANE_BYTES == 64
  return (V)_mm512_maskz_max_ps(0xFFFF, (__m512)a, (__m512)b); // the unmasked form starts undefined
#elif ZEN_LANE_BYTES == 32
  return (V)_mm256_max_ps((__m256)a, (__m256)b);
#else
  return (V)_mm_max_ps((__m128)a, (__m128)b);
#endif
}
ZEN_INLINE V Min(V a, V b)
{
#if ZEN_LANE_BYTES == 64
  return (V)_mm512_maskz_min_ps(0xFFFF, (__m512)a, (__m512)b);
#elif ZEN_LANE_BYTES == 32
  return (V)_mm256_min_ps((__m256)a, (__m256)b);
#else
  return (V)_mm_min_ps((__m128)a, (__m128)b);
#endif
}
// NaN becomes lo.
ZEN_INLINE V ClampV(V v, float lo, float hi) { return Min(Max(v, Splat(lo)), Splat(hi)); }

// std::sqrt on every lane in one instruction.
ZEN_INLINE V Sqrt(V x)
{
#if ZEN_LANE_BYTES == 64
  return (V)_mm512_maskz_sqrt_ps(0xFFFF, (__m512)x); // the unmasked form starts undefined
#elif ZEN_LANE_BYTES == 32
  return (V)_mm256_sqrt_ps((__m256)x);
#else
  return (V)_mm_sqrt_ps((__m128)x);
#endif
}

// a * b + c, a * b - c and c - a * b in one rounding where the copy fuses products,
// written out: left to the compiler, which product of a sum it fuses turns
// on how many uses each has, so a path that shares a product (one knowing
// its channels read alike) would round apart from the others.
ZEN_INLINE V MulAdd(V a, V b, V c)
{
#if defined(__FMA__) && ZEN_LANE_BYTES == 64
  return (V)_mm512_fmadd_ps((__m512)a, (__m512)b, (__m512)c);
#elif defined(__FMA__) && ZEN_LANE_BYTES == 32
  return (V)_mm256_fmadd_ps((__m256)a, (__m256)b, (__m256)c);
#elif defined(__FMA__)
  return (V)_mm_fmadd_ps((__m128)a, (__m128)b, (__m128)c);
#else
  return a * b + c;
#endif
}
ZEN_INLINE V MulSub(V a, V b, V c)
{
#if defined(__FMA__) && ZEN_LANE_BYTES == 64
  return (V)_mm512_fmsub_ps((__m512)a, (__m512)b, (__m512)c);
#elif defined(__FMA__) && ZEN_LANE_BYTES == 32
  return (V)_mm256_fmsub_ps((__m256)a, (__m256)b, (__m256)c);
#elif defined(__FMA__)
  return (V)_mm_fmsub_ps((__m128)a, (__m128)b, (__m128)c);
#else
  return a * b - c;
#endif
}
ZEN_INLINE V NegMulAdd(V a, V b, V c)
{
#if defined(__FMA__) && ZEN_LANE_BYTES == 64
  return (V)_mm512_fnmadd_ps((__m512)a, (__m512)b, (__m512)c);
#elif defined(__FMA__) && ZEN_LANE_BYTES == 32
  return (V)_mm256_fnmadd_ps((__m256)a, (__m256)b, (__m256)c);
#elif defined(__FMA__)
  return (V)_mm_fnmadd_ps((__m128)a, (__m128)b, (__m128)c);
#else
  return c - a * b;
#endif
}
template <int N>
ZEN_INLINE W<N> MulAdd(const W<N>& a, const W<N>& b, const W<N>& c)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = MulAdd(a.v[s], b.v[s], c.v[s]);
  return r;
}
template <int N>
ZEN_INLINE W<N> MulSub(const W<N>& a, const W<N>& b, const W<N>& c)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = MulSub(a.v[s], b.v[s], c.v[s]);
  return r;
}
template <int N>
ZEN_INLINE W<N> NegMulAdd(const W<N>& a, const W<N>& b, const W<N>& c)
{
  W<N> r;
  for (int s = 0; s < N; ++s) r.v[s] = NegMulAdd(a.v[s], b.v[s], c.v[s]);
  return r;
}

// Bit s * kWidth + l set where lane l of the N vectors from lane o holds one
// of the group's voices: the others keep whatever an earlier voice left there.
template <int N>
ZEN_INLINE uint64_t LiveLanes(int lanes, int o)
{
  static_assert(N * kWidth <= 64);
  const int count = lanes - o;
  if (count >= N * kWidth) return ~uint64_t{} >> (64 - N * kWidth);
  return count <= 0 ? 0 : (uint64_t{1} << count) - 1;
}

// Bit l set where lane l of m is.
ZEN_INLINE unsigned LaneBits(M m)
{
#if ZEN_LANE_BYTES == 64
  return _mm512_movepi32_mask((__m512i)m);
#elif ZEN_LANE_BYTES == 32
  return unsigned(_mm256_movemask_ps((__m256)m));
#else
  return unsigned(_mm_movemask_ps((__m128)m));
#endif
}

// Whether m holds a lane that live (as LiveLanes gives it) holds: a full
// slice's test is the plain one.
template <int N>
ZEN_INLINE bool AnyLive(const WM<N>& m, uint64_t live)
{
  uint64_t bits = 0;
  for (int s = 0; s < N; ++s) bits |= uint64_t{LaneBits(m.m[s])} << (s * kWidth);
  return (bits & live) != 0;
}

// The lanes of m as the gathers' lane bits (only AVX-512 gathers skip lanes).
ZEN_INLINE unsigned GatherLanes([[maybe_unused]] M m)
{
#if ZEN_LANE_BYTES == 64
  return LaneBits(m);
#else
  return 0xFFFF;
#endif
}
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
