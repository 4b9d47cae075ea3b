// The oscillators of up to 32 voices, one lane each, sample by sample: the
// voices' only sample loop. The lanes compute in single precision (twice the
// lanes per vector) with fused multiply-adds where the processor has them;
// the phase steps in double, so pitch stays exact. The tests' plain per-voice
// loop in double (tests/engine/VoiceLoopOracle.cpp) checks every copy within
// a tolerance far below hearing.
// Included once per instruction set, with ZEN_GROUP_ISA naming its namespace.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <immintrin.h>

#include "engine/MatrixCells.h"
#include "engine/VoiceGroup.h"
#include "engine/VoiceRoutes.h"
#include "engine/WaveFrames.h"

#ifndef ZEN_GROUP_ISA
#error "ZEN_GROUP_ISA names the instruction set this copy is built for"
#endif

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
// Lanes per vector: the processor's own width, so every operation (compares
// included) stays one instruction; a chunk runs once per slice of lanes.
#if defined(__AVX512F__)
constexpr int kWidth = 16;
#elif defined(__AVX__)
constexpr int kWidth = 8;
#else
constexpr int kWidth = 4;
#endif
static_assert(kLanes % kWidth == 0);
// The phase's lanes in double: two vectors of half as many lanes.
constexpr int kHalf = kWidth / 2;

using V = float __attribute__((vector_size(kWidth * sizeof(float))));
using M = int32_t __attribute__((vector_size(kWidth * sizeof(float))));
using I32 = M;
using D = double __attribute__((vector_size(kHalf * sizeof(double))));
using DM = int64_t __attribute__((vector_size(kHalf * sizeof(double))));

constexpr float kSqrtHalf = 0.70710678f;
constexpr float kOscOutLimit = 8.0f;

#define ZEN_INLINE inline __attribute__((always_inline))

ZEN_INLINE V Load(const float* a)
{
  V v;
  std::memcpy(&v, a, sizeof v);
  return v;
}
ZEN_INLINE void Store(float* a, V v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE V Splat(float x) { return V{} + x; }
ZEN_INLINE V Select(M m, V a, V b) { return m ? a : b; }
ZEN_INLINE I32 SelectI(I32 m, I32 a, I32 b) { return m ? a : b; }
// One test instruction: folding the lanes one by one costs a chain of extracts.
ZEN_INLINE bool Any(M m)
{
#if defined(__AVX512F__)
  return _mm512_test_epi32_mask((__m512i)m, (__m512i)m) != 0;
#elif defined(__AVX__)
  return !_mm256_testz_si256((__m256i)m, (__m256i)m);
#else
  return _mm_movemask_ps((__m128)m) != 0; // every lane is all ones or all zeros
#endif
}
ZEN_INLINE V Abs(V x) { return (V)((M)x & (M{} + INT32_MAX)); }
ZEN_INLINE V Neg(V x) { return -x; }

// The double halves of a vector's lanes (the phase), and the step between.
ZEN_INLINE D LoadD(const double* a)
{
  D v;
  std::memcpy(&v, a, sizeof v);
  return v;
}
ZEN_INLINE void StoreD(double* a, D v) { std::memcpy(a, &v, sizeof v); }
ZEN_INLINE D SelectD(DM m, D a, D b) { return m ? a : b; }
ZEN_INLINE D AbsD(D x) { return (D)((DM)x & (DM{} + INT64_MAX)); }
ZEN_INLINE bool AnyD(DM m)
{
#if defined(__AVX512F__)
  return _mm512_test_epi64_mask((__m512i)m, (__m512i)m) != 0;
#elif defined(__AVX__)
  return !_mm256_testz_si256((__m256i)m, (__m256i)m);
#else
  return _mm_movemask_pd((__m128d)m) != 0;
#endif
}
// Halves of a vector and back (generic shuffles: the intrinsics for halves
// start from undefined values, which the compiler warns of).
using HalfV = float __attribute__((vector_size(kHalf * sizeof(float))));
using HalfI = int32_t __attribute__((vector_size(kHalf * sizeof(int32_t))));
#if defined(__AVX512F__)
#define ZEN_LOW 0, 1, 2, 3, 4, 5, 6, 7
#define ZEN_HIGH 8, 9, 10, 11, 12, 13, 14, 15
#elif defined(__AVX__)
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

// x - trunc(x) for |x| < 2^52: round |x| to an integer through 2^52, step
// back where it rounded up, give it x's sign. The difference is exact.
ZEN_INLINE D FractionTowardZeroD(D x)
{
  const D a = AbsD(x);
  const D big = D{} + 4503599627370496.0;
  D r = (a + big) - big;
  r = SelectD(r > a, r - 1.0, r);
  return x - SelectD(x < 0.0, -r, r);
}
// The same in single precision, for |x| < 2^23.
ZEN_INLINE V FractionTowardZero(V x)
{
  const V a = Abs(x);
  const V big = Splat(8388608.0f);
  V r = (a + big) - big;
  r = Select(r > a, r - 1.0f, r);
  return x - Select(x < 0.0f, Neg(r), r);
}

// zlut::PhaseFraction on every lane.
ZEN_INLINE V PhaseFraction(V x)
{
#if defined(__AVX512F__)
  // trunc leaves huge values whole (a fraction of 0) and makes infinities
  // and NaN into NaN, which the last test turns into 0.
  const __m512 whole =
    _mm512_mask_roundscale_ps(_mm512_setzero_ps(), 0xFFFF, (__m512)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  V f = x - (V)whole;
  f = Select(f < 0.0f, f + 1.0f, f);
  return Select(f < 1.0f, f, V{});
#else
  const M inRange = Abs(x) < 8388608.0f;
  V f = FractionTowardZero(Select(inRange, x, V{}));
  f = Select(f < 0.0f, f + 1.0f, f);
  return Select(inRange & (f < 1.0f), f, V{});
#endif
}

// zlut::CatmullRom as the weights of its four points at the fraction t:
// reads at one fraction share them, and they are ready before the points
// load, which then take a short sum instead of a chain of products.
struct CubicWeights
{
  V c[4];
};
ZEN_INLINE CubicWeights CatmullRomWeights(V t)
{
  const V half = 0.5f * t, halfSq = half * t;
  CubicWeights w;
  w.c[3] = halfSq * t - halfSq;        // (t^3 - t^2) / 2
  w.c[0] = (half * t - half) - w.c[3]; // (-t^3 + 2t^2 - t) / 2
  w.c[1] = (1.0f - t * t) + 3.0f * w.c[3];
  w.c[2] = (half + halfSq) - 3.0f * w.c[3];
  return w;
}
ZEN_INLINE V Interpolate(const CubicWeights& w, V e0, V e1, V e2, V e3)
{
  return (e0 * w.c[0] + e1 * w.c[1]) + (e2 * w.c[2] + e3 * w.c[3]);
}

// Bit l set where lane l of m is.
ZEN_INLINE unsigned LaneBits(M m)
{
#if defined(__AVX512F__)
  return _mm512_movepi32_mask((__m512i)m);
#elif defined(__AVX__)
  return unsigned(_mm256_movemask_ps((__m256)m));
#else
  return unsigned(_mm_movemask_ps((__m128)m));
#endif
}

// The lanes of m as the gathers' lane bits (only AVX-512 gathers skip lanes).
ZEN_INLINE unsigned GatherLanes([[maybe_unused]] M m)
{
#if defined(__AVX512F__)
  return LaneBits(m);
#else
  return 0xFFFF;
#endif
}

// The reads below load each lane's points as one row and transpose the rows
// into one vector per point: gathers cost a load per element on some
// processors, and a lane's points share their cache lines. The transposes
// work within the vectors' blocks of four floats.
#if defined(__AVX512F__)
#define ZEN_BLOCKS(a, b, c, d)                                                                                         \
  a, b, c, d, a + 4, b + 4, c + 4, d + 4, a + 8, b + 8, c + 8, d + 8, a + 12, b + 12, c + 12, d + 12
#elif defined(__AVX__)
#define ZEN_BLOCKS(a, b, c, d) a, b, c, d, a + 4, b + 4, c + 4, d + 4
#else
#define ZEN_BLOCKS(a, b, c, d) a, b, c, d
#endif
// Block b of e[n] holds float n of block b of z[0], z[1], z[2] and z[3].
ZEN_INLINE void TransposeBlocks(const V (&z)[4], V (&e)[4])
{
  constexpr int K = kWidth; // the second vector's first element
  const V u0 = __builtin_shufflevector(z[0], z[1], ZEN_BLOCKS(0, K, 1, K + 1));
  const V u1 = __builtin_shufflevector(z[0], z[1], ZEN_BLOCKS(2, K + 2, 3, K + 3));
  const V u2 = __builtin_shufflevector(z[2], z[3], ZEN_BLOCKS(0, K, 1, K + 1));
  const V u3 = __builtin_shufflevector(z[2], z[3], ZEN_BLOCKS(2, K + 2, 3, K + 3));
  e[0] = __builtin_shufflevector(u0, u2, ZEN_BLOCKS(0, 1, K, K + 1));
  e[1] = __builtin_shufflevector(u0, u2, ZEN_BLOCKS(2, 3, K + 2, K + 3));
  e[2] = __builtin_shufflevector(u1, u3, ZEN_BLOCKS(0, 1, K, K + 1));
  e[3] = __builtin_shufflevector(u1, u3, ZEN_BLOCKS(2, 3, K + 2, K + 3));
}
#undef ZEN_BLOCKS

using Quad = float __attribute__((vector_size(4 * sizeof(float))));
using Octet = float __attribute__((vector_size(8 * sizeof(float))));
ZEN_INLINE Quad LoadQuad(const float* a)
{
  Quad q;
  std::memcpy(&q, a, sizeof q);
  return q;
}
ZEN_INLINE Octet LoadOctet(const float* a)
{
  Octet q;
  std::memcpy(&q, a, sizeof q);
  return q;
}

// The four floats from base + i[l] on every lane of N vectors, one vector per
// float. Each step runs for every vector before the next: their chains of
// latency overlap.
template <int N>
ZEN_INLINE void FourRows(const float* base, const I32 (&i)[N], V (&e)[N][4])
{
  // Block b of z[s][q] holds the row of lane q + 4b.
  V z[N][4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q)
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s)
    {
      const auto row = [base, &i, q, s](int b) { return LoadQuad(base + i[s][q + 4 * b]); };
#if defined(__AVX512F__)
      z[s][q] = __builtin_shufflevector(__builtin_shufflevector(row(0), row(1), 0, 1, 2, 3, 4, 5, 6, 7),
                                        __builtin_shufflevector(row(2), row(3), 0, 1, 2, 3, 4, 5, 6, 7), 0, 1, 2, 3, 4,
                                        5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#elif defined(__AVX__)
      z[s][q] = __builtin_shufflevector(row(0), row(1), 0, 1, 2, 3, 4, 5, 6, 7);
#else
      z[s][q] = row(0);
#endif
    }
  for (int s = 0; s < N; ++s) TransposeBlocks(z[s], e[s]);
}

// Where the lanes of one vector read a premix's pairs: each lane's element
// and, where the cross-fade runs, its second element and the lane's weight.
struct PairRowsAt
{
  I32 first, second;
  V weight;
  unsigned fading; // bit l: lane l cross-fades
};

// The eight floats from base + 2 * first[l] (a premix's four pairs) on every
// lane of N vectors, one vector per float, blended toward those from
// base + 2 * second[l] by the lane's weight where the vector fades. Each step
// runs for every vector before the next: their chains of latency overlap.
template <int N>
ZEN_INLINE void PairRows(const float* base, const PairRowsAt (&at)[N], V (&e)[N][8])
{
#if defined(__AVX__)
  // z[s][r] holds the row of lane r and, with sixteen lanes, of lane r + 8.
  V z[N][8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s)
    {
#if defined(__AVX512F__)
      const auto rows = [base, r](I32 i) {
        return __builtin_shufflevector(LoadOctet(base + 2 * i[r]), LoadOctet(base + 2 * i[r + 8]), 0, 1, 2, 3, 4, 5, 6,
                                       7, 8, 9, 10, 11, 12, 13, 14, 15);
      };
      // Lanes r and r + 8's weights, each across its row.
      const auto weights = [&at, r, s] {
        return (V)_mm512_maskz_permutexvar_ps(
          0xFFFF, _mm512_setr_epi32(r, r, r, r, r, r, r, r, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8),
          (__m512)at[s].weight);
      };
#else
      const auto rows = [base, r](I32 i) { return LoadOctet(base + 2 * i[r]); };
      const auto weights = [&at, r, s] { return Splat(at[s].weight[r]); };
#endif
      z[s][r] = rows(at[s].first);
      // Which lanes fade changes only as they wrap: the test predicts well.
#if defined(__AVX512F__)
      if (at[s].fading & (0x101u << r)) z[s][r] += (rows(at[s].second) - z[s][r]) * weights();
#else
      if (at[s].fading & (1u << r)) z[s][r] += (rows(at[s].second) - z[s][r]) * weights();
#endif
    }
  // The rows of lanes 0 to 3 (and 8 to 11) transposed, and those of lanes 4
  // to 7 (and 12 to 15): float n in blocks 0 and 2, float n + 4 in blocks 1 and 3.
  V front[N][4], back[N][4];
  for (int s = 0; s < N; ++s)
  {
    TransposeBlocks({z[s][0], z[s][1], z[s][2], z[s][3]}, front[s]);
    TransposeBlocks({z[s][4], z[s][5], z[s][6], z[s][7]}, back[s]);
  }
  for (int n = 0; n < 4; ++n)
    for (int s = 0; s < N; ++s)
    {
#if defined(__AVX512F__)
      e[s][n] =
        __builtin_shufflevector(front[s][n], back[s][n], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
      e[s][n + 4] =
        __builtin_shufflevector(front[s][n], back[s][n], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
#else
      e[s][n] = __builtin_shufflevector(front[s][n], back[s][n], 0, 1, 2, 3, 8, 9, 10, 11);
      e[s][n + 4] = __builtin_shufflevector(front[s][n], back[s][n], 4, 5, 6, 7, 12, 13, 14, 15);
#endif
    }
#else
  // Four lanes: each row's halves transposed on their own.
  for (int s = 0; s < N; ++s)
    for (int half = 0; half < 2; ++half)
    {
      V z[4];
      for (int r = 0; r < 4; ++r)
      {
        z[r] = LoadQuad(base + 2 * at[s].first[r] + 4 * half);
        if (at[s].fading & (1u << r))
          z[r] += (LoadQuad(base + 2 * at[s].second[r] + 4 * half) - z[r]) * at[s].weight[r];
      }
      V t[4];
      TransposeBlocks(z, t);
      for (int n = 0; n < 4; ++n) e[s][4 * half + n] = t[n];
    }
#endif
}

// The four points from base + i[l] on every lane: rows for floats; for
// doubles four gathers, narrowed (only the lanes in `lanes` load with
// AVX-512; the others read 0).
template <typename T>
ZEN_INLINE void LoadPoints(const T* base, I32 i, [[maybe_unused]] unsigned lanes, V (&e)[4])
{
  if constexpr (sizeof(T) == 4)
  {
    V rows[1][4];
    FourRows<1>(base, {i}, rows);
    for (int n = 0; n < 4; ++n) e[n] = rows[0][n];
  }
  else
  {
#if defined(__AVX512F__)
    const __mmask8 lowLanes = lanes & 0xFF, highLanes = (lanes >> 8) & 0xFF;
    const __m256i lo = (__m256i)Low(i), hi = (__m256i)High(i);
    for (int n = 0; n < 4; ++n)
      e[n] = Narrow((D)_mm512_mask_i32gather_pd(_mm512_setzero_pd(), lowLanes, lo, base + n, 8),
                    (D)_mm512_mask_i32gather_pd(_mm512_setzero_pd(), highLanes, hi, base + n, 8));
#elif defined(__AVX2__)
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m128i lo = (__m128i)Low(i), hi = (__m128i)High(i);
    for (int n = 0; n < 4; ++n)
      e[n] = Narrow((D)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), base + n, lo, all, 8),
                    (D)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), base + n, hi, all, 8));
#else
    float columns[4][kWidth];
    for (int l = 0; l < kWidth; ++l)
      for (int n = 0; n < 4; ++n) columns[n][l] = static_cast<float>(base[i[l] + n]);
    for (int n = 0; n < 4; ++n) std::memcpy(&e[n], columns[n], sizeof(V));
#endif
  }
}

// zlut::CatmullRom of the four points from base + i[l] on every lane.
template <typename T>
ZEN_INLINE V ReadRows(const T* base, I32 i, const CubicWeights& w, unsigned lanes = 0xFFFF)
{
  V e[4];
  LoadPoints(base, i, lanes, e);
  return Interpolate(w, e[0], e[1], e[2], e[3]);
}

// zcos::CosTurns on every lane, from the phase's fraction f (the frame reads
// at the same phase share it). Single precision needs five terms, not the
// double's eight: their error (3e-9) is far below the rounding (2e-7).
inline constexpr float kSinTermsSingle[] = {39.536707255706061f, -76.549782470584534f, 81.601004082245822f,
                                            -41.341655031592741f, 6.2831851600905124f};
ZEN_INLINE V CosOfFraction(V f)
{
  const V h = Abs(f - 0.5f) - 0.25f;
  const V z = h * h;
  V p = Splat(kSinTermsSingle[0]);
  for (size_t n = 1; n < std::size(kSinTermsSingle); ++n) p = p * z + kSinTermsSingle[n];
  return h * p;
}

// Where a frame read at phase x falls within any frame: a point and the
// weights of the fraction past it (wavereads::FrameRead's, shared by the
// frames read there).
struct FramePoint
{
  I32 i;
  CubicWeights w;
};
ZEN_INLINE FramePoint FramePointAt(V f)
{
  const V p = f * float(kWavePoints);
  const I32 i = __builtin_convertvector(p, I32);
  return {i, CatmullRomWeights(p - __builtin_convertvector(i, V))};
}
// The frame starting at frames + frame[l] on every lane of N vectors at their points.
template <int N>
ZEN_INLINE void FrameReads(const FrameSample* frames, const I32 (&frame)[N], const FramePoint (&at)[N], V (&out)[N])
{
  I32 i[N];
  for (int s = 0; s < N; ++s) i[s] = frame[s] + at[s].i;
  V e[N][4];
  FourRows<N>(frames, i, e);
  for (int s = 0; s < N; ++s) out[s] = Interpolate(at[s].w, e[s][0], e[s][1], e[s][2], e[s][3]);
}

// a > b ? a : b and a < b ? a : b in one instruction each (NaN in a gives b).
ZEN_INLINE V Max(V a, V b)
{
#if defined(__AVX512F__)
  return (V)_mm512_maskz_max_ps(0xFFFF, (__m512)a, (__m512)b); // the unmasked form starts undefined
#elif defined(__AVX__)
  return (V)_mm256_max_ps((__m256)a, (__m256)b);
#else
  return (V)_mm_max_ps((__m128)a, (__m128)b);
#endif
}
ZEN_INLINE V Min(V a, V b)
{
#if defined(__AVX512F__)
  return (V)_mm512_maskz_min_ps(0xFFFF, (__m512)a, (__m512)b);
#elif defined(__AVX__)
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
#if defined(__AVX512F__)
  return (V)_mm512_maskz_sqrt_ps(0xFFFF, (__m512)x); // the unmasked form starts undefined
#elif defined(__AVX__)
  return (V)_mm256_sqrt_ps((__m256)x);
#else
  return (V)_mm_sqrt_ps((__m128)x);
#endif
}

// matrixcell::PhaseScaled on every lane.
ZEN_INLINE V PhaseScaled(uint8_t scale, V u)
{
  switch (scale)
  {
    case matrixcell::kScaleTenth: return 0.1f * u;
    case matrixcell::kScaleTen: return 10.0f * u;
    case matrixcell::kScaleSqrt:
    {
      const V s = Sqrt(Abs(u));
      return Select(u < 0.0f, Neg(s), s);
    }
    case matrixcell::kScaleISqrt:
    {
      const V a = Abs(u);
      const V s = Sqrt(1.0f - a); // NaN past 1, where the sign is taken instead
      const V sign = Select(u < 0.0f, Splat(-1.0f), Splat(1.0f));
      return Select(a <= 1.0f, sign * (1.0f - s), sign);
    }
    default: return u;
  }
}

// The gain of an amplitude cell on lanes o.. of every vector.
template <int N>
ZEN_INLINE W<N> AmpGain(const AmpCellLanes& c, int o, const W<N>& x, const W<N>& m)
{
  W<N> r;
  if (c.mode == matrixcell::kModePong)
  {
    const W<N> a = c.uniform ? SplatW<N>(c.a[0]) : LoadW<N>(c.a + o);
    for (int s = 0; s < N; ++s)
    {
      const V xs = x.v[s], ms = m.v[s], as = a.v[s];
      const M same = ((xs > 0.0) & (ms > 0.0)) | ((xs < 0.0) & (ms < 0.0));
      const M opposite = ((xs > 0.0) & (ms < 0.0)) | ((xs < 0.0) & (ms > 0.0));
      const M damp = ((as > 0.0) & same) | ((as < 0.0) & opposite);
      r.v[s] = Select(damp, 1.0 - Abs(as) * Abs(ms), Splat(1.0));
    }
    return r;
  }
  const M mask = M{} + static_cast<int32_t>(c.sourceMask);
  const W<N> base = c.uniform ? SplatW<N>(c.base[0]) : LoadW<N>(c.base + o);
  const W<N> slope = c.uniform ? SplatW<N>(c.slope[0]) : LoadW<N>(c.slope + o);
  for (int s = 0; s < N; ++s) r.v[s] = base.v[s] + slope.v[s] * (V)((M)m.v[s] & mask);
  return r;
}

// 1/x within an ulp or two: the processor's estimate refined by one Newton step,
// a fraction of a division's cost.
ZEN_INLINE V Reciprocal(V x)
{
#if defined(__AVX512F__)
  const V r = (V)_mm512_maskz_rcp14_ps(0xFFFF, (__m512)x);
#elif defined(__AVX__)
  const V r = (V)_mm256_rcp_ps((__m256)x);
#else
  const V r = (V)_mm_rcp_ps((__m128)x);
#endif
  return r * (2.0f - x * r);
}

// SpdSoftLimit on every lane of both channels; one test finds them both in range.
template <int N>
ZEN_INLINE void SoftLimit(W<N>& l, W<N>& r)
{
  M anyOver{};
  for (int s = 0; s < N; ++s) anyOver |= !(Max(Abs(l.v[s]), Abs(r.v[s])) <= 1.0);
  if (!Any(anyOver)) return;
  for (W<N>* x : {&l, &r})
    for (int s = 0; s < N; ++s)
    {
      const V v = x->v[s];
      const V m = Abs(v);
      const M over = !(m <= 1.0);
      const V d = m - 1.0;
      const V d2 = d * d;
      const V sat = d * (d2 + 27.0) * Reciprocal(9.0 * d2 + 27.0);
      const V y = Select(d > 5.0, Splat(2.0), 1.0 + sat);
      x->v[s] = Select(over, Select(v < 0.0, Neg(y), y), v);
    }
}

// NaN to 0, then a max and a min.
ZEN_INLINE V Bound(V v)
{
  const V r = Select(v == v, v, V{});
  return ClampV(r, -kOscOutLimit, kOscOutLimit);
}

// A lane-wise value of the group: the same for every lane, or each its own.
template <int N>
ZEN_INLINE W<N> Lanewise(bool uniform, const float* lanes, int o)
{
  return uniform ? SplatW<N>(lanes[0]) : LoadW<N>(lanes + o);
}

template <int N>
ZEN_INLINE const W<N>& Source(const W<N>* outs, const W<N>& master, int source)
{
  return source < kNumOscs ? outs[source] : master;
}

// An amplitude cell whose amount moves: matrixcell::MakeAmpCell and its gain
// on lanes o.., for the amount a (the cell's value times the AM amount, clamped).
template <int N>
ZEN_INLINE W<N> MovingAmpGain(uint8_t mode, const W<N>& a, const W<N>& x, const W<N>& m)
{
  W<N> r;
  for (int s = 0; s < N; ++s)
  {
    const V as = a.v[s], ms = m.v[s];
    if (mode == matrixcell::kModePong)
    {
      const V xs = x.v[s];
      const M same = ((xs > 0.0) & (ms > 0.0)) | ((xs < 0.0) & (ms < 0.0));
      const M opposite = ((xs > 0.0) & (ms < 0.0)) | ((xs < 0.0) & (ms > 0.0));
      const M damp = ((as > 0.0) & same) | ((as < 0.0) & opposite);
      r.v[s] = Select(damp, 1.0 - Abs(as) * Abs(ms), Splat(1.0));
    }
    else if (mode == matrixcell::kModeAM)
    {
      const M up = as > 0.0;
      r.v[s] = Select(up, 1.0 - as, Splat(1.0)) + Select(up, as, Neg(Abs(as))) * Abs(ms);
    }
    else
      r.v[s] = (1.0 - Abs(as)) + as * ms;
  }
  return r;
}

// wavesources::DrawnWave on every lane of N vectors: c the cosine reads, f their
// phases' fractions; without apart the second channel reads the first one's
// phase, so it shares its value. Frames taken whole (an amount of 1 on every
// lane) need no cosines.
template <int N>
ZEN_INLINE void DrawnWave(const FrameSample* frames, bool morph, const W<N>& ab, const W<N>& amount, const W<N> (&c)[3],
                          const W<N> (&f)[3], const bool (&apart)[N], bool third, bool whole, W<N> (&out)[3])
{
  // The frames each lane reads and how far it blends from the first to the second.
  I32 f0[N], f1[N];
  V w[N];
  M blend[N];
  bool anyBlend = false, anyApart = false;
  for (int s = 0; s < N; ++s)
  {
    const V mixed = morph ? Select(Splat(1.0) < ab.v[s], Splat(1.0), ab.v[s]) : ab.v[s];
    const V q = (1.0f - mixed) * float(kMorphFrameCount - 1);
    I32 j = __builtin_convertvector(q, I32);
    j = SelectI(j < 0, I32{}, j);
    j = SelectI(j > kMorphFrameCount - 1, I32{} + (kMorphFrameCount - 1), j);
    w[s] = q - __builtin_convertvector(j, V);
    f0[s] = j * kWaveFrameLength;
    f1[s] = (SelectI(j < kMorphFrameCount - 2, j, I32{} + (kMorphFrameCount - 2)) + 1) * kWaveFrameLength;
    blend[s] = w[s] > 0.0;
    anyBlend = anyBlend || Any(blend[s]);
    anyApart = anyApart || apart[s];
  }
  for (int n = 0; n < 3; ++n)
  {
    if (n == 1 && !anyApart)
    {
      out[1] = out[0];
      continue;
    }
    if (n == 2 && !third)
    {
      out[2] = W<N>{};
      continue;
    }
    FramePoint at[N];
    for (int s = 0; s < N; ++s) at[s] = FramePointAt(f[n].v[s]);
    V a[N], b[N];
    FrameReads<N>(frames, f0, at, a);
    if (anyBlend)
    {
      FrameReads<N>(frames, f1, at, b);
      for (int s = 0; s < N; ++s) a[s] = Select(blend[s], a[s] + (b[s] - a[s]) * w[s], a[s]);
    }
    for (int s = 0; s < N; ++s)
    {
      out[n].v[s] = whole ? a[s] : c[n].v[s] + (a[s] - c[n].v[s]) * amount.v[s];
      if (n == 1 && !apart[s]) out[1].v[s] = out[0].v[s];
    }
  }
}

// Where each lane stands in a space table for one sample. Positions are
// whole samples plus a fraction: a float holds a long table's position only
// to a few hundredths of a sample.
struct SpaceLanes
{
  I32 pos; // the frame counter
  V weight;
  int length; // samples
  int offset; // samples from the first cross-fade point back to the second
  bool fade;  // some lane cross-fades
};

// Where an array read falls: wavereads::SpaceArrayAt's element and the
// weights of its fraction, for the position a + t.
struct SpacePoint
{
  I32 j;
  CubicWeights w;
  M in; // within the array after one wrap (the others read its first sample)
};
ZEN_INLINE SpacePoint SpacePointAt(const SpaceLanes& r, I32 a, V t)
{
  a = SelectI(a >= r.length, a - r.length, a);
  a = SelectI(a < 0, a + r.length, a);
  const M in = (a >= 0) & (a < r.length);
  return {SelectI(in, a, I32{}), CatmullRomWeights(Select(in, t, V{})), in};
}

// The points of wavereads::SpaceTableRead at phase x: every array read at x
// falls there (and at the cross-fade's second point).
struct SpaceReadAt
{
  SpacePoint first, second;
};
ZEN_INLINE SpaceReadAt SpaceReadAtPhase(const SpaceLanes& r, V x)
{
  // The phase's samples split into whole ones (rounded down) and the fraction.
  const V s = x * float(SpaceTableView::kFrameSamples);
  I32 whole = __builtin_convertvector(s, I32);
  whole = SelectI(__builtin_convertvector(whole, V) > s, whole - 1, whole);
  const V t = s - __builtin_convertvector(whole, V);
  const I32 a = r.pos * SpaceTableView::kFrameSamples + whole;
  SpaceReadAt at;
  at.first = SpacePointAt(r, a, t);
  if (r.fade) at.second = SpacePointAt(r, a - r.offset, t);
  return at;
}

template <typename T>
ZEN_INLINE V SpaceArrayRead(const T* arr, const SpaceLanes& r, const SpaceReadAt& at)
{
  const V first = ReadRows(arr, at.first.j, at.first.w);
  if (!r.fade) return first;
  // Only the lanes in the cross-fade read its second point.
  const M fading = r.weight > 0.0f;
  const V second = ReadRows(arr, at.second.j, at.second.w, GatherLanes(fading));
  return Select(fading, first + (second - first) * r.weight, first);
}
// Array n of the table, from its single-precision copy where it has one.
ZEN_INLINE V SpaceTableRead(const SpaceTableView& table, int n, const SpaceLanes& r, const SpaceReadAt& at)
{
  return table.singles[n] ? SpaceArrayRead(table.singles[n], r, at) : SpaceArrayRead(table.arr[n], r, at);
}

ZEN_INLINE V SpaceMix(V a, float sa, V b, float sb, V c, V ab, V mix)
{
  const V A = a * sa + c;
  const V B = b * sb;
  const V abv = Select(ab <= 1.0, A + ab * B, (A + B) * (2.0 - ab) + b * (ab - 1.0));
  return Select(mix <= 1.0, c + (abv - c) * mix, abv * (2.0 - mix) + a * (mix - 1.0));
}

// One array of a premix at phase x plus the cosine times its gain.
ZEN_INLINE V PremixRead(const std::vector<float>& arr, float cosineGain, V c, const SpaceLanes& r, V x)
{
  return SpaceArrayRead(arr.data(), r, SpaceReadAtPhase(r, x)) + cosineGain * c;
}

// Both values of a premix's pairs, cosines included, read at one point on
// N vectors, cross-fade included. The read is linear in its points, so the
// cross-fade blends the points and each array takes one interpolation
// instead of two. False (nothing read) where a lane falls outside the table:
// it reads the first sample, where the pairs' cosine is not the lane's.
template <int N>
ZEN_INLINE bool PairRead(const float* pairs, const SpaceLanes (&r)[N], const SpaceReadAt (&at)[N], V (&first)[N],
                         V (&third)[N])
{
  M outside{};
  PairRowsAt rows[N];
  for (int s = 0; s < N; ++s)
  {
    const M fading = r[s].weight > 0.0f;
    outside |= ~at[s].first.in | (r[s].fade ? fading & ~at[s].second.in : M{});
    // Lanes out of the cross-fade blend with a weight of 0, which leaves their points as they are.
    rows[s] = {at[s].first.j, r[s].fade ? at[s].second.j : I32{}, r[s].weight, r[s].fade ? LaneBits(fading) : 0u};
  }
  if (Any(outside)) [[unlikely]]
    return false;
  V e[N][8];
  PairRows<N>(pairs, rows, e);
  for (int s = 0; s < N; ++s)
  {
    first[s] = Interpolate(at[s].first.w, e[s][0], e[s][2], e[s][4], e[s][6]);
    third[s] = Interpolate(at[s].first.w, e[s][1], e[s][3], e[s][5], e[s][7]);
  }
  return true;
}

// The values of a premix (every lane holds its A/B and AB/C): the first two,
// and the third where the premix holds its arrays; false leaves the third to
// the table's arrays. A value whose two arrays share a point reads one array.
// Folded: the lanes read both values at the first one's phase from the pairs,
// and their cosines c were left out (they are made here where the pairs
// cannot serve).
ZEN_INLINE bool PremixWave(const SpacePremix& pm, const SpaceLanes& at, const V (&cosines)[3], const V (&p)[3], V pc,
                           bool apart, bool third, bool folded, V (&out)[3])
{
  using Third = SpacePremix::Third;
  const SpaceReadAt at1 = SpaceReadAtPhase(at, p[0]);
  V c[3] = {cosines[0], cosines[1], cosines[2]};
  if (folded)
  {
    V first[1], third[1];
    if (PairRead<1>(pm.pairs.data(), {at}, {at1}, first, third)) [[likely]]
    {
      out[0] = out[1] = first[0];
      out[2] = third[0];
      return true;
    }
    c[0] = c[1] = CosOfFraction(PhaseFraction(p[0]));
    c[2] = CosOfFraction(PhaseFraction(p[2]));
  }
  out[0] = SpaceArrayRead(pm.first.data(), at, at1) + pm.firstCosine * c[0];
  out[1] = apart ? PremixRead(pm.first, pm.firstCosine, c[1], at, p[1]) : out[0];
  if (!third)
  {
    out[2] = V{};
    return true;
  }
  switch (pm.thirdRead)
  {
    case Third::First:
      // At the first value's phase the third is the same read.
      out[2] = !Any(p[2] != p[0]) ? out[0] : PremixRead(pm.first, pm.firstCosine, c[2], at, p[2]);
      return true;
    case Third::Centre: out[2] = PremixRead(pm.third, pm.thirdCosine, c[2], at, pc); return true;
    case Third::Stacked: out[2] = PremixRead(pm.third, 0.0f, V{}, at, p[2]); return true;
    case Third::Plain: break;
  }
  return false;
}

// wavesources::SpaceWave on every lane: p holds p1, p2, p3 and pc the centre phase;
// without apart p2 is p1, so the second value is the first; without third the
// third value is not wanted (its level is 0).
ZEN_INLINE void SpaceWave(const SpaceTableView& table, const SpacePremix* premix, const SpaceLanes& at, V ab, V mix,
                          const V (&c)[3], const V (&p)[3], V pc, bool apart, bool third, bool folded, V (&out)[3])
{
  if (premix && PremixWave(*premix, at, c, p, pc, apart, third, folded, out)) return;
  const double* const* arr = table.arr;
  float sc[6];
  for (int n = 0; n < 6; ++n) sc[n] = static_cast<float>(table.scale[n]);
  if (!premix)
  {
    const SpaceReadAt at1 = SpaceReadAtPhase(at, p[0]);
    const V a1 = SpaceTableRead(table, 0, at, at1);
    const V b1 = arr[1] ? SpaceTableRead(table, 1, at, at1) : V{};
    out[0] = SpaceMix(a1, sc[0], b1, sc[1], c[0], ab, mix);
    if (apart)
    {
      const SpaceReadAt at2 = SpaceReadAtPhase(at, p[1]);
      const V a2 = SpaceTableRead(table, 0, at, at2);
      const V b2 = arr[1] ? SpaceTableRead(table, 1, at, at2) : V{};
      out[1] = SpaceMix(a2, sc[0], b2, sc[1], c[1], ab, mix);
    }
    else
      out[1] = out[0];
    if (!third)
    {
      out[2] = V{};
      return;
    }
  }
  const SpaceReadAt at3 = SpaceReadAtPhase(at, p[2]);
  if (arr[3] && arr[4])
  {
    // The third value comes from these two arrays alone.
    const V d3 = SpaceTableRead(table, 3, at, at3) * sc[3];
    const V d4 = SpaceTableRead(table, 4, at, at3) * sc[4];
    out[2] = Select(ab <= 1.0, d3 + ab * d4, (d3 + d4) * (2.0 - ab) + d4 * (ab - 1.0));
    return;
  }
  SpaceReadAt atc{};
  if (arr[5] || (arr[1] && arr[2])) atc = SpaceReadAtPhase(at, pc);
  const V a3 = arr[5] ? SpaceTableRead(table, 5, at, atc) : SpaceTableRead(table, 0, at, at3);
  const float sa3 = arr[5] ? sc[5] : sc[0];
  V b3{};
  float sb3 = sc[1];
  if (arr[1] && arr[2])
  {
    b3 = SpaceTableRead(table, 2, at, atc);
    sb3 = sc[2];
  }
  else if (arr[1])
    b3 = SpaceTableRead(table, 1, at, at3);
  out[2] = SpaceMix(a3, sa3, b3, sb3, c[2], ab, mix);
}

// Steps oscillator k's frame counters on lanes at.. on this sample's wraps
// (they loop into the cross-fade) and tells where the lanes stand in its table.
ZEN_INLINE SpaceLanes SpaceStep(GroupState& g, int k, int at, M wrapped, V ph)
{
  const int frames = g.space[k]->frames, xfade = g.spaceXfade[k];
  SpaceLanes r;
  r.length = frames * SpaceTableView::kFrameSamples;
  r.offset = (frames - xfade) * SpaceTableView::kFrameSamples;
  float* counter = g.spaceCounter[k] + at;
  V cnt = Load(counter);
  // Most samples no lane wraps or starts.
  if (const M fresh = cnt < 0.0f; Any(wrapped | fresh))
  {
    const M step = ~fresh & wrapped;
    cnt = Select(step, cnt + 1.0f, cnt);
    cnt = Select(step & (cnt >= float(frames)), Splat(float(xfade)), cnt);
    cnt = Select(fresh, Load(g.spaceCounterInit[k] + at), cnt);
    Store(counter, cnt);
  }
  r.pos = __builtin_convertvector(cnt, I32);
  r.weight = V{};
  r.fade = false;
  if (xfade >= 1)
  {
    // How far into the cross-fade, from its start (whole frames exact).
    const V through = (cnt - float(frames - xfade)) + ph;
    const V w = through * (1.0f / float(xfade));
    r.weight = Select(through > 0.0f, Select(w < 1.0f, w, Splat(1.0f)), V{});
    r.fade = Any(r.weight > 0.0f);
  }
  return r;
}

// Both channels' value and the third of every vector from a premix's pairs
// at the first value's phase p, all vectors at once; false where some lane
// cannot read them (SpaceWave reads it instead).
template <int N>
ZEN_INLINE bool FoldedSpaceWave(const SpacePremix& pm, const SpaceLanes (&r)[N], const W<N>& p, W<N>& first,
                                W<N>& third)
{
  SpaceReadAt at[N];
  for (int s = 0; s < N; ++s) at[s] = SpaceReadAtPhase(r[s], p.v[s]);
  return PairRead<N>(pm.pairs.data(), r, at, first.v, third.v);
}

// What one sample of a slice shares among its oscillators.
template <int N>
struct SampleCtx
{
  int ci;
  W<N> master[2];
  W<N> prevSum[kNumOscs]; // the previous sample's output pairs summed (oscillator laws)
  W<N> fm, am;            // the FM and AM amounts while their routes move or values smooth
  W<N> f;                 // while smoothing: each lane's factor of this sample
};

// Route r's value on lanes o.. at this sample.
template <int N>
ZEN_INLINE W<N> RouteNow(const GroupState& g, int o, const SampleCtx<N>& x, int r)
{
  const W<N> pre = LoadW<N>(g.routePre[r][x.ci] + o);
  const int j = g.routeOscLaw[r];
  return j < 0 ? pre : pre * x.prevSum[j];
}

// Route r's value on lanes o..: moving, or held for the stretch.
template <int N>
ZEN_INLINE W<N> RouteOf(const GroupState& g, int o, const SampleCtx<N>& x, int r)
{
  return g.routeMoves[r] ? RouteNow<N>(g, o, x, r) : LoadW<N>(g.routeValue[r] + o);
}

// A smoothed value of lanes o.. at this sample: its target plus its distance times the factor.
template <int N>
ZEN_INLINE W<N> SmoothedNow(const Lanes& target, const Lanes& distance, int o, const SampleCtx<N>& x)
{
  return LoadW<N>(target + o) + LoadW<N>(distance + o) * x.f;
}

// An angle in degrees back into -180..180, as the smoothing keeps it.
template <int N>
ZEN_INLINE W<N> WrapDegrees(W<N> a)
{
  for (int s = 0; s < N; ++s)
    a.v[s] = Select(a.v[s] > 180.0f, a.v[s] - 360.0f, Select(a.v[s] < -180.0f, a.v[s] + 360.0f, a.v[s]));
  return a;
}

// LevelsOf from the parts of values that smooth: strip level, sine and cosine amounts.
template <int N>
ZEN_INLINE void SmoothedLevels(const GroupState& g, int o, const SampleCtx<N>& x, int k, W<N>& strip, W<N>& sine,
                               W<N>& cosine)
{
  using X = W<N>;
  const int at = voiceroute::kPerOsc * k;
  X level = SmoothedNow<N>(g.strip[k], g.stripD[k], o, x);
  if (g.stripRouted[k])
  {
    X r = RouteOf<N>(g, o, x, voiceroute::kStrip + k);
    if (g.stripScaleNeg[k]) r = 1.0 - r;
    const float half = g.stripWidth[k] * 0.5f;
    for (int s = 0; s < N; ++s)
    {
      const V a = Abs(level.v[s]);
      const V lo = Max(a - half, V{}), hi = Min(a + half, Splat(1.0f));
      const V v = lo + (hi - lo) * r.v[s];
      level.v[s] = Select(level.v[s] < 0.0f, Neg(v), v);
    }
  }
  strip = level;
  const X sineAmp = SmoothedNow<N>(g.sine[k], g.sineD[k], o, x) +
                    SmoothedNow<N>(g.sineDyn[k], g.sineDynD[k], o, x) * RouteOf<N>(g, o, x, at + 1);
  const X c = SmoothedNow<N>(g.cosine[k], g.cosineD[k], o, x);
  const X cosineDyn = SmoothedNow<N>(g.cosineDyn[k], g.cosineDynD[k], o, x) * RouteOf<N>(g, o, x, at + 2);
  for (int s = 0; s < N; ++s)
  {
    const V sign = Select(c.v[s] < 0.0f, Splat(-1.0f), Splat(1.0f));
    sine.v[s] = ClampV(sineAmp.v[s], 0.0, 1.0);
    cosine.v[s] = sign * ClampV(Abs(c.v[s]) + sign * cosineDyn.v[s], 0.0, 1.0);
  }
  if (g.levelAbs[k])
  {
    const X oscLevel = Each(level, [](V v) { return Abs(v); });
    sine *= oscLevel;
    cosine *= oscLevel;
  }
}

// An oscillator's strip level and sine and cosine amounts when a route moves one (LevelsOf).
template <int N>
ZEN_INLINE void MovingLevels(const GroupState& g, int o, const SampleCtx<N>& x, int k, W<N>& strip, W<N>& sine,
                             W<N>& cosine)
{
  using X = W<N>;
  const int at = voiceroute::kPerOsc * k;
  const int stripRoute = voiceroute::kStrip + k;
  X level;
  if (g.stripRouted[k] && g.routeMoves[stripRoute])
  {
    X r = RouteNow<N>(g, o, x, stripRoute);
    if (g.stripScaleNeg[k]) r = 1.0 - r;
    const X lo = LoadW<N>(g.stripLo[k] + o), hi = LoadW<N>(g.stripHi[k] + o), base = LoadW<N>(g.strip[k] + o);
    level = lo + (hi - lo) * r;
    for (int s = 0; s < N; ++s) level.v[s] = Select(base.v[s] < 0.0, Neg(level.v[s]), level.v[s]);
  }
  else
    level = LoadW<N>(g.stripLevel[k] + o);
  strip = level;
  X sineAmp = LoadW<N>(g.sine[k] + o);
  if (g.routeMoves[at + 1]) sineAmp += LoadW<N>(g.sineDyn[k] + o) * RouteNow<N>(g, o, x, at + 1);
  X cosMag = LoadW<N>(g.cosine[k] + o);
  if (g.routeMoves[at + 2]) cosMag += LoadW<N>(g.cosineDyn[k] + o) * RouteNow<N>(g, o, x, at + 2);
  const X sign = LoadW<N>(g.cosSign[k] + o);
  for (int s = 0; s < N; ++s)
  {
    sine.v[s] = ClampV(sineAmp.v[s], 0.0, 1.0);
    cosine.v[s] = sign.v[s] * ClampV(cosMag.v[s], 0.0, 1.0);
  }
  if (g.levelAbs[k])
  {
    const X oscLevel = Each(level, [](V v) { return Abs(v); });
    sine *= oscLevel;
    cosine *= oscLevel;
  }
}

// A wave blend (A/B or AB/C): its fixed value, or its base plus the moving route.
template <int N>
ZEN_INLINE W<N> Blend(const GroupState& g, int o, const SampleCtx<N>& x, const Lanes& base, const Lanes& dyn, int r,
                      const Lanes& baseD, const Lanes& dynD)
{
  W<N> v;
  if (g.smoothing)
    v = SmoothedNow<N>(base, baseD, o, x) + SmoothedNow<N>(dyn, dynD, o, x) * RouteOf<N>(g, o, x, r);
  else
  {
    v = LoadW<N>(base + o);
    if (g.routeMoves[r]) v += LoadW<N>(dyn + o) * RouteNow<N>(g, o, x, r);
  }
  return Each(v, [](V u) { return ClampV(u, 0.0, 2.0); });
}

// One oscillator of lanes o.. for one sample; outs hold the pairs by channel.
template <int N>
ZEN_INLINE void RenderOsc(GroupState& g, int o, int k, const SampleCtx<N>& sx, W<N> (&outs)[2][kNumOscs],
                          W<N> (&lfoOuts)[2][kNumOscs], W<N> (&stripNow)[kNumOscs])
{
  using X = W<N>;
  const int ci = sx.ci;
  const X zero = SplatW<N>(0.0);
  if (!g.on[k])
  {
    outs[0][k] = outs[1][k] = lfoOuts[0][k] = lfoOuts[1][k] = zero;
    return;
  }
  const X(&master)[2] = sx.master;
  const X env = LoadW<N>((g.envHeld[k] ? g.envHold[k] : g.env[k][ci]) + o);
  const int at = voiceroute::kPerOsc * k;

  X s1 = zero, s2 = zero, lfoFm = zero;
  bool lfoRate = false;
  const PhaseCellLanes* phaseCells = g.phaseCells[k];
  for (int n = 0; n < g.phaseCount[k]; ++n)
  {
    const PhaseCellLanes& c = phaseCells[n];
    X a = Lanewise<N>(c.uniform, c.a, o);
    if (g.smoothing) a += Lanewise<N>(c.uniform, c.d, o) * sx.f;
    if (g.cellsMove) a = a * sx.fm;
    if (c.lfo)
    {
      // An LFO's first channel moves the rate, its second the two phases apart.
      const uint8_t scale = c.scale;
      lfoFm += a * Each(lfoOuts[0][c.source], [scale](V u) { return PhaseScaled(scale, u); });
      const X v2 = a * Each(lfoOuts[1][c.source], [scale](V u) { return PhaseScaled(scale, u); });
      s1 += v2;
      s2 -= v2;
      lfoRate = true;
      continue;
    }
    const X& u1 = Source<N>(outs[0], master[0], c.source);
    const X& u2 = Source<N>(outs[1], master[1], c.source);
    if (c.scale == matrixcell::kScaleOne)
    {
      s1 += a * u1;
      s2 += a * u2;
    }
    else
    {
      const uint8_t scale = c.scale;
      s1 += a * Each(u1, [scale](V u) { return PhaseScaled(scale, u); });
      s2 += a * Each(u2, [scale](V u) { return PhaseScaled(scale, u); });
    }
  }
  const X phaseMod = (s1 + s2) * 0.5;

  // The phase steps in double, so pitch stays exact; the oscillator reads it
  // in float. A lane without LFO input steps by exactly its increment.
  const uint8_t wave = g.wave[k];
  const double* note = (g.noteHeld ? g.noteHold : g.noteFreq[ci]) + o;
  X ph;
  // Set and read only for space waves; zeroed so that gcc sees it set on every path.
  WM<N> wrapped{};
  for (int s = 0; s < N; ++s)
  {
    D rate[2] = {};
    if (lfoRate)
    {
      const V r = 1.0f + lfoFm.v[s];
      Widen(Select(0.0f < r, r, V{}), rate[0], rate[1]);
    }
    D p[2];
    DM wraps[2];
    for (int h = 0; h < 2; ++h)
    {
      const int at = o + s * kWidth + h * kHalf;
      D inc;
      if (g.isLFO[k])
        inc = g.smoothing ? LoadD(g.lfoInc[k] + at) + LoadD(g.lfoIncD[k] + at) * LoadD(g.smoothFactor[ci] + at)
                          : LoadD(g.lfoInc[k] + at);
      else if (g.fixed[k])
        inc = LoadD(g.fixedInc[k] + at);
      else
      {
        // The ratio of this very sample: the phase sums the smoothing's steps.
        D ratio = LoadD(g.ratio[k] + at);
        if (g.smoothing) ratio += LoadD(g.ratioD[k] + at) * LoadD(g.smoothFactor[ci] + at);
        inc = LoadD(note + s * kWidth + h * kHalf) * ratio * g.invRate;
      }
      if (lfoRate) inc *= rate[h];
      D q = LoadD(g.phase[k] + at) + inc;
      wraps[h] = q >= 1.0;
      q = SelectD(q >= 1.0, q - 1.0, q);
      // A step of a turn or more: what floor leaves, 0 from 2^52 on (and for infinity).
      if (AnyD(q >= 1.0)) q = SelectD(q >= 1.0, SelectD(q < 4503599627370496.0, FractionTowardZeroD(q), D{}), q);
      q = SelectD((q >= 0.0) & (q < 1.0), q, D{});
      if (g.lfoLock[k])
      {
        // A restarted LFO in DAW mode starts on the host's beat instead of stepping.
        const DM lanes = LoadD(g.lfoLockAt[k] + at) == double(ci);
        q = SelectD(lanes, LoadD(g.lfoLockPhase[k] + at), q);
        wraps[h] &= ~lanes;
      }
      StoreD(g.phase[k] + at, q);
      p[h] = q;
    }
    ph.v[s] = Narrow(p[0], p[1]);
    if (wave == 3) wrapped.m[s] = NarrowMask(wraps[0], wraps[1]);
  }

  X x;
  if (g.smoothing)
  {
    x = ph + SmoothedNow<N>(g.phaseAdd[k], g.phaseAddD[k], o, sx);
    if (g.phaseDynOn[k])
      x +=
        WrapDegrees<N>(SmoothedNow<N>(g.phaseDyn[k], g.phaseDynD[k], o, sx)) * RouteOf<N>(g, o, sx, at) * env / 360.0;
  }
  else
  {
    x = ph + LoadW<N>(g.phaseAdd[k] + o);
    if (g.phaseDynOn[k] && g.routeMoves[at])
      x += LoadW<N>(g.phaseDyn[k] + o) * RouteNow<N>(g, o, sx, at) * env / 360.0;
    else if (g.phaseDynOn[k])
      x += LoadW<N>(g.phaseDynRoute[k] + o) * env / 360.0;
  }
  const X p1 = x + s1;
  const X p2 = x + s2;
  const X pc = x + phaseMod;
  X p3 = pc + (g.smoothing ? SmoothedNow<N>(g.cosPhase[k], g.cosPhaseD[k], o, sx) : LoadW<N>(g.cosPhase[k] + o));
  if (g.smoothing)
  {
    if (g.cosPhaseDynOn[k])
      p3 += SmoothedNow<N>(g.cosPhaseDyn[k], g.cosPhaseDynD[k], o, sx) * RouteOf<N>(g, o, sx, at + 3) / 360.0;
  }
  else if (g.cosPhaseDynOn[k])
  {
    if (g.routeMoves[at + 3])
      p3 += LoadW<N>(g.cosPhaseDyn[k] + o) * RouteNow<N>(g, o, sx, at + 3) / 360.0;
    else
      p3 += LoadW<N>(g.cosPhaseDynAdd[k] + o);
  }
  // Fixed levels are loaded where they are used: held through the wave reads, they crowd the registers.
  X sineAmp, cosineAmp;
  const bool levelsNow = g.levelsMove[k] || g.smoothing;
  if (g.smoothing)
    SmoothedLevels<N>(g, o, sx, k, stripNow[k], sineAmp, cosineAmp);
  else if (g.levelsMove[k])
    MovingLevels<N>(g, o, sx, k, stripNow[k], sineAmp, cosineAmp);

  X ab = zero, mix = zero;
  if (wave != 0)
  {
    ab = Blend<N>(g, o, sx, g.mixAB[k], g.mixABDyn[k], at + 4, g.mixABD[k], g.mixABDynD[k]);
    if (wave >= 2) mix = Blend<N>(g, o, sx, g.mixABC[k], g.mixABCDyn[k], at + 5, g.mixABCD[k], g.mixABCDynD[k]);
  }
  // Drawn frames mixed in whole (the default) leave nothing of the cosines.
  bool cosines = true;
  if (wave == 1 || wave == 2)
  {
    const X& amount = wave == 2 ? mix : ab;
    M partly{};
    for (int s = 0; s < N; ++s) partly |= amount.v[s] != 1.0f;
    cosines = Any(partly);
  }
  const auto cosOf = [cosines](V f) { return cosines ? CosOfFraction(f) : V{}; };

  // Without a stereo phase input both channels read the same phase (and
  // without phase cells there is none).
  bool apart[N] = {};
  if (g.phaseCount[k] > 0)
    for (int s = 0; s < N; ++s) apart[s] = Any(p2.v[s] != p1.v[s]);
  // The third value only counts where its level is not 0; a space table's
  // stacked arrays make it without its cosine.
  M cosOn{};
  const X cosLevel = levelsNow ? cosineAmp : LoadW<N>(g.cosineAmp[k] + o);
  for (int s = 0; s < N; ++s) cosOn |= cosLevel.v[s] != 0.0f;
  const bool third = Any(cosOn);
  const bool stackedThird = wave == 3 && g.space[k]->arr[3] && g.space[k]->arr[4];
  // A premix's pairs hold both values with their cosines for the vectors
  // that read them at the first value's phase: those need no cosines.
  bool folded[N] = {};
  if (const SpacePremix* pm = wave == 3 ? g.premix[k] : nullptr; pm && !pm->pairs.empty() && third)
  {
    const bool centre = pm->thirdRead == SpacePremix::Third::Centre;
    if (!(centre && g.cosPhaseDynOn[k])) // a moving cosine phase is not the one mixed in
      for (int s = 0; s < N; ++s) folded[s] = !apart[s] && !Any((centre ? pc.v[s] : p3.v[s]) != p1.v[s]);
  }
  X f1 = zero, f2 = zero, f3 = zero, w0 = zero, w1 = zero, w2 = zero;
  for (int s = 0; s < N; ++s)
  {
    if (folded[s]) continue;
    f1.v[s] = PhaseFraction(p1.v[s]);
    w0.v[s] = cosOf(f1.v[s]);
    f2.v[s] = apart[s] ? PhaseFraction(p2.v[s]) : f1.v[s];
    w1.v[s] = apart[s] ? cosOf(f2.v[s]) : w0.v[s];
    if (third && !stackedThird)
    {
      f3.v[s] = PhaseFraction(p3.v[s]);
      w2.v[s] = cosOf(f3.v[s]);
    }
  }

  if (wave == 3)
  {
    // A space table turns the three cosine reads into the wave.
    SpaceLanes pos[N];
    for (int s = 0; s < N; ++s) pos[s] = SpaceStep(g, k, o + s * kWidth, wrapped.m[s], ph.v[s]);
    bool allFolded = true;
    for (int s = 0; s < N; ++s) allFolded = allFolded && folded[s];
    if (!allFolded || !FoldedSpaceWave<N>(*g.premix[k], pos, p1, w0, w2))
      for (int s = 0; s < N; ++s)
      {
        const V c[3] = {w0.v[s], w1.v[s], w2.v[s]};
        const V p[3] = {p1.v[s], p2.v[s], p3.v[s]};
        V out[3]{};
        SpaceWave(*g.space[k], g.premix[k], pos[s], ab.v[s], mix.v[s], c, p, pc.v[s], apart[s], third, folded[s], out);
        w0.v[s] = out[0];
        w1.v[s] = out[1];
        w2.v[s] = out[2];
      }
    else
      w1 = w0;
  }
  else if (wave != 0)
  {
    // Drawn frames turn the three cosine reads into the wave.
    W<N> out[3];
    DrawnWave<N>(g.frameSet[k], wave == 2, ab, wave == 2 ? mix : ab, {w0, w1, w2}, {f1, f2, f3}, apart, third, !cosines,
                 out);
    w0 = out[0];
    w1 = out[1];
    w2 = out[2];
  }

  if (!levelsNow)
  {
    sineAmp = LoadW<N>(g.sineAmp[k] + o);
    cosineAmp = LoadW<N>(g.cosineAmp[k] + o);
  }
  const X e = env * LoadW<N>(g.keyGain[k] + o);
  if (g.isLFO[k])
  {
    lfoOuts[0][k] = (w0 + w1) * 0.5 * sineAmp * e;
    lfoOuts[1][k] = w2 * cosineAmp * e;
  }
  else
    lfoOuts[0][k] = lfoOuts[1][k] = zero;
  const X cosPart = cosineAmp * w2;
  X l, r;
  if (!g.cosineModOn[k])
  {
    l = (sineAmp * w0 + cosPart) * e * kSqrtHalf;
    r = (sineAmp * w1 - cosPart) * e * kSqrtHalf;
  }
  else
  {
    const X cm = g.smoothing ? SmoothedNow<N>(g.cosineMod[k], g.cosineModD[k], o, sx) : LoadW<N>(g.cosineMod[k] + o);
    const auto abs = [](V v) { return Abs(v); };
    l = (sineAmp * w0 + cosPart * (1.0 + cm * (Each(w0, abs) - 1.0))) * e * kSqrtHalf;
    r = (sineAmp * w1 - cosPart * (1.0 + cm * (Each(w1, abs) - 1.0))) * e * kSqrtHalf;
  }

  if (g.speedInVoice[k])
  {
    // A filtering Speed section keeps its state in the voice: lane by lane.
    for (int s = 0; s < N; ++s)
      for (int w = 0; w < kWidth; ++w)
      {
        const int lane = o + s * kWidth + w;
        if (lane >= g.lanes) break;
        double a = l.v[s][w], b = r.v[s][w];
        g.oscSpeed(g.voices[lane], k, ci, g, lane, env.v[s][w], a, b);
        l.v[s][w] = a;
        r.v[s][w] = b;
      }
  }
  else if (g.stages[k] > 0)
  {
    // The Speed section with the stages following their input at once: they
    // keep its last two values, so only the chunk's last two samples leave a
    // trace (a restart on the last one clears the one before).
    const int last = g.frames - 1;
    if (ci >= last - 1)
      for (int j = 0; j < g.stages[k]; ++j)
      {
        if (ci == last)
        {
          StoreW<N>(g.spdVel[k][0][j] + o, l - LoadW<N>(g.spdPos[k][0][j] + o));
          StoreW<N>(g.spdVel[k][1][j] + o, r - LoadW<N>(g.spdPos[k][1][j] + o));
        }
        StoreW<N>(g.spdPos[k][0][j] + o, l);
        StoreW<N>(g.spdPos[k][1][j] + o, r);
      }
    SoftLimit(l, r);
  }

  const AmpCellLanes* ampCells = g.ampCells[k];
  if (g.cellsMove)
  {
    for (int n = 0; n < g.ampCount[k]; ++n)
    {
      const AmpCellLanes& c = ampCells[n];
      X a = Lanewise<N>(c.uniform, c.a, o);
      if (g.smoothing) a += Lanewise<N>(c.uniform, c.d, o) * sx.f;
      a = Each(a * sx.am, [](V u) { return ClampV(u, -1.0, 1.0); });
      l *= MovingAmpGain<N>(c.mode, a, l, Source<N>(outs[0], master[0], c.source));
      r *= MovingAmpGain<N>(c.mode, a, r, Source<N>(outs[1], master[1], c.source));
    }
  }
  else
    for (int n = 0; n < g.ampCount[k]; ++n)
    {
      const AmpCellLanes& c = ampCells[n];
      l *= AmpGain<N>(c, o, l, Source<N>(outs[0], master[0], c.source));
      r *= AmpGain<N>(c, o, r, Source<N>(outs[1], master[1], c.source));
    }
  outs[0][k] = Each(l, Bound);
  outs[1][k] = Each(r, Bound);
}

// A retrigger fade's end restarts an oscillator before the sample's routes
// and oscillators read it: phase, outputs and following stages cleared.
template <int N>
ZEN_INLINE void Restarts(GroupState& g, int o, int ci, W<N> (&outs)[2][kNumOscs], W<N> (&lfoOuts)[2][kNumOscs])
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (!g.restartInChunk[k]) continue;
    for (int s = 0; s < N; ++s)
    {
      const int at = o + s * kWidth;
      const M now = Load(g.restartAt[k] + at) == float(ci);
      if (!Any(now)) continue;
      for (int ch = 0; ch < 2; ++ch)
      {
        outs[ch][k].v[s] = Select(now, V{}, outs[ch][k].v[s]);
        lfoOuts[ch][k].v[s] = Select(now, V{}, lfoOuts[ch][k].v[s]);
        for (int j = 0; j < g.stages[k]; ++j)
        {
          Store(g.spdPos[k][ch][j] + at, Select(now, V{}, Load(g.spdPos[k][ch][j] + at)));
          Store(g.spdVel[k][ch][j] + at, Select(now, V{}, Load(g.spdVel[k][ch][j] + at)));
        }
      }
      for (int w = 0; w < kWidth; ++w)
        if (now[w]) g.phase[k][at + w] = 0.0;
    }
  }
}

// The AM or FM amount of this sample when its route moves.
template <int N>
ZEN_INLINE W<N> MovingAmount(const GroupState& g, int o, const SampleCtx<N>& x, const Lanes& base, const Lanes& dyn,
                             int r, const Lanes& baseD)
{
  W<N> v = g.smoothing ? SmoothedNow<N>(base, baseD, o, x) : LoadW<N>(base + o);
  if (g.routeMoves[r]) v += LoadW<N>(dyn + o) * RouteNow<N>(g, o, x, r);
  return Each(v, [](V u) { return ClampV(u, 0.0, 2.0); });
}

template <int N>
ZEN_INLINE void SumPairs(const W<N> (&outs)[2][kNumOscs], W<N> (&sum)[kNumOscs])
{
  for (int j = 0; j < kNumOscs; ++j) sum[j] = outs[0][j] + outs[1][j];
}

// Lanes o .. o + N x kWidth through the chunk.
template <int N>
ZEN_INLINE void RenderSlice(GroupState& g, int o)
{
  W<N> outs[2][kNumOscs], lfoOuts[2][kNumOscs], stripNow[kNumOscs];
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k)
    {
      outs[ch][k] = LoadW<N>(g.oscOut[ch][k] + o);
      lfoOuts[ch][k] = LoadW<N>(g.lfoOut[ch][k] + o);
    }
  for (int k = 0; k < kNumOscs; ++k) stripNow[k] = LoadW<N>(g.stripLevel[k] + o);

  bool anyRestart = false;
  for (bool r : g.restartInChunk) anyRestart = anyRestart || r;
  SampleCtx<N> sx;
  for (int ci = 0; ci < g.frames; ++ci)
  {
    sx.ci = ci;
    sx.master[0] = SplatW<N>(static_cast<float>(g.master[0][ci]));
    sx.master[1] = SplatW<N>(static_cast<float>(g.master[1][ci]));
    // The amounts' routes read the outputs before a restart clears them.
    if (g.keepPrevSum)
    {
      SumPairs<N>(outs, sx.prevSum);
      for (int j = 0; j < kNumOscs; ++j) StoreW<N>(g.prevSum[j] + o, sx.prevSum[j]);
    }
    if (g.smoothing) sx.f = LoadW<N>(g.smoothFactor[ci] + o);
    if (g.cellsMove)
    {
      if (g.anyOscLaw) SumPairs<N>(outs, sx.prevSum);
      sx.fm = MovingAmount<N>(g, o, sx, g.fmMaster, g.fmDyn, voiceroute::kFmDyn, g.fmMasterD);
      sx.am = MovingAmount<N>(g, o, sx, g.amMaster, g.amDyn, voiceroute::kAmDyn, g.amMasterD);
    }
    if (anyRestart) Restarts<N>(g, o, ci, outs, lfoOuts);
    if (g.anyOscLaw) SumPairs<N>(outs, sx.prevSum);
    for (int k = kNumOscs - 1; k >= 0; --k) RenderOsc<N>(g, o, k, sx, outs, lfoOuts, stripNow);
    W<N> left = SplatW<N>(0.0), right = SplatW<N>(0.0);
    for (int k = 0; k < kNumOscs; ++k)
    {
      if (!g.summed[k]) continue;
      left += stripNow[k] * outs[0][k];
      right += stripNow[k] * outs[1][k];
    }
    StoreW<N>(g.outL[ci] + o, left);
    StoreW<N>(g.outR[ci] + o, right);
  }

  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < kNumOscs; ++k)
    {
      StoreW<N>(g.oscOut[ch][k] + o, outs[ch][k]);
      StoreW<N>(g.lfoOut[ch][k] + o, lfoOuts[ch][k]);
    }
  for (int k = 0; k < kNumOscs; ++k)
    if (g.levelsMove[k] || g.smoothing) StoreW<N>(g.stripLevel[k] + o, stripNow[k]);
}
} // namespace

void RenderChunk(GroupState& g)
{
  // Four vectors at a time while the voices fill them, then two, then one;
  // lanes past the last voice are not rendered beyond that.
  int o = 0;
  for (; g.lanes - o > 2 * kWidth; o += 4 * kWidth) RenderSlice<4>(g, o);
  for (; g.lanes - o > kWidth; o += 2 * kWidth) RenderSlice<2>(g, o);
  for (; o < g.lanes; o += kWidth) RenderSlice<1>(g, o);
}
} // namespace voicegroup::ZEN_GROUP_ISA
