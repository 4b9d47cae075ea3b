// Reads at each lane's own point of a table: the phase's fraction, the cubic
// weights, the rows of points loaded and transposed into vectors, and the
// cosine of a fraction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <immintrin.h>

#include "engine/VoiceGroupKernelLanes.h"

namespace voicegroup::ZEN_GROUP_ISA
{
namespace
{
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
#if ZEN_LANE_BYTES == 64
  // trunc leaves huge values whole (a fraction of 0) and makes infinities
  // and NaN into NaN, which the last test turns into 0.
  const __m512 whole =
    _mm512_mask_roundscale_ps(_mm512_setzero_ps(), 0xFFFF, (__m512)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  V f = x - (V)whole;
  f = Select(f < 0.0f, f + 1.0f, f);
  return Select(f < 1.0f, f, V{});
#elif defined(__SSE4_1__)
  // As above: the rounding instruction truncates and keeps huge values whole.
#if ZEN_LANE_BYTES == 32
  const V whole = (V)_mm256_round_ps((__m256)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
  const V whole = (V)_mm_round_ps((__m128)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#endif
  V f = x - whole;
  f = Select(f < 0.0f, f + 1.0f, f);
  return Select(f < 1.0f, f, V{});
#else
  const M inRange = Abs(x) < 8388608.0f;
  V f = FractionTowardZero(Select(inRange, x, V{}));
  f = Select(f < 0.0f, f + 1.0f, f);
  return Select(inRange & (f < 1.0f), f, V{});
#endif
}

#if ZEN_LANE_BYTES == 64 || defined(__SSE4_1__)
// x rounded down on every lane (NaN stays NaN).
ZEN_INLINE V FloorOf(V x)
{
#if ZEN_LANE_BYTES == 64
  // Masked over a zero vector: gcc's unmasked form starts from an undefined one.
  return (V)_mm512_mask_roundscale_ps(_mm512_setzero_ps(), 0xFFFF, (__m512)x,
                                      _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#elif ZEN_LANE_BYTES == 32
  return (V)_mm256_round_ps((__m256)x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#else
  return (V)_mm_round_ps((__m128)x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#endif
}
#endif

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

// The reads below load each lane's points as one row and transpose the rows
// into one vector per point: gathers cost a load per element on some
// processors, and a lane's points share their cache lines. The transposes
// work within the vectors' blocks of four floats.
#if ZEN_LANE_BYTES == 64
#define ZEN_BLOCKS(a, b, c, d)                                                                                         \
  a, b, c, d, a + 4, b + 4, c + 4, d + 4, a + 8, b + 8, c + 8, d + 8, a + 12, b + 12, c + 12, d + 12
#elif ZEN_LANE_BYTES == 32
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
ZEN_INLINE Quad LoadQuad(const float* a) { return LoadVector<Quad>(a); }
ZEN_INLINE Octet LoadOctet(const float* a) { return LoadVector<Octet>(a); }

// The lanes' indices of N vectors in memory, for reads at each: one store and
// a load per lane take fewer steps than moving each lane out of the vector.
template <int N>
struct LaneIndices
{
  alignas(64) int32_t at[N][kWidth];
};
template <int N>
ZEN_INLINE void StoreIndices(const I32 (&i)[N], LaneIndices<N>& x)
{
  for (int s = 0; s < N; ++s) std::memcpy(x.at[s], &i[s], sizeof(I32));
  // Keeps the compiler from taking the lanes out of the vectors again.
  __asm__ volatile("" : "+m"(x.at));
}

// Lane l of N vectors' rows, row(s, l) for lane l of vector s, transposed
// into one vector per float. Each step runs for every vector before the
// next: their chains of latency overlap.
template <int N, typename Row>
ZEN_INLINE void RowsTransposed(const Row& row, V (&e)[N][4])
{
  // Block b of z[s][q] holds the row of lane q + 4b.
  V z[N][4];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q)
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s)
    {
#if ZEN_LANE_BYTES == 64
      z[s][q] = __builtin_shufflevector(__builtin_shufflevector(row(s, q), row(s, q + 4), 0, 1, 2, 3, 4, 5, 6, 7),
                                        __builtin_shufflevector(row(s, q + 8), row(s, q + 12), 0, 1, 2, 3, 4, 5, 6, 7),
                                        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#elif ZEN_LANE_BYTES == 32
      z[s][q] = __builtin_shufflevector(row(s, q), row(s, q + 4), 0, 1, 2, 3, 4, 5, 6, 7);
#else
      z[s][q] = row(s, q);
#endif
    }
  for (int s = 0; s < N; ++s) TransposeBlocks(z[s], e[s]);
}

// The four floats from base + i[l] on every lane of N vectors, one vector per
// float.
template <int N>
ZEN_INLINE void FourRows(const float* base, const I32 (&i)[N], V (&e)[N][4])
{
  LaneIndices<N> x;
  StoreIndices<N>(i, x);
  RowsTransposed<N>([base, &x](int s, int l) { return LoadQuad(base + x.at[s][l]); }, e);
}

// The same from base + first[l], blended toward the floats from
// base + second[l] by the lane's weight on the lanes in `fading`: the read is
// linear in its points, so a cross-fade of two reads at one fraction takes
// one interpolation, and the lanes out of it load one row.
ZEN_INLINE void FadedRows(const float* base, I32 first, I32 second, V weight, unsigned fading, V (&e)[4])
{
  LaneIndices<2> x;
  StoreIndices<2>({first, second}, x);
  alignas(64) float w[kWidth];
  std::memcpy(w, &weight, sizeof(V));
  V rows[1][4];
  RowsTransposed<1>(
    [base, &x, &w, fading](int, int l) {
      Quad r = LoadQuad(base + x.at[0][l]);
      // Which lanes fade changes only as they wrap: the test predicts well.
      if (fading & (1u << l)) r += (LoadQuad(base + x.at[1][l]) - r) * w[l];
      return r;
    },
    rows);
  for (int n = 0; n < 4; ++n) e[n] = rows[0][n];
}

// Where the lanes of one vector read a premix's pairs: each lane's row (twice
// its element) and, where the cross-fade runs, its second row and the lane's
// weight.
struct PairRowsAt
{
  I32 first, second;
  V weight;
  unsigned fading; // bit l: lane l cross-fades
};

// The eight floats from base + first[l] (a premix's four pairs) on every
// lane of the N vectors at[0..N), one vector per float, blended toward those from
// base + second[l] by the lane's weight where the vector fades. Each step
// runs for every vector before the next: their chains of latency overlap.
template <int N>
ZEN_INLINE void PairRows(const float* base, const PairRowsAt* at, V (&e)[N][8])
{
#if ZEN_LANE_BYTES >= 32
  // z[s][r] holds the row of lane r and, with sixteen lanes, of lane r + 8.
  V z[N][8];
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
#pragma GCC unroll 4
    for (int s = 0; s < N; ++s)
    {
#if ZEN_LANE_BYTES == 64
      const auto rows = [base, r](I32 i) {
        return __builtin_shufflevector(LoadOctet(base + i[r]), LoadOctet(base + i[r + 8]), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                       10, 11, 12, 13, 14, 15);
      };
      // Lanes r and r + 8's weights, each across its row.
      const auto weights = [&at, r, s] {
        return (V)_mm512_maskz_permutexvar_ps(
          0xFFFF, _mm512_setr_epi32(r, r, r, r, r, r, r, r, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8, r + 8),
          (__m512)at[s].weight);
      };
#else
      const auto rows = [base, r](I32 i) { return LoadOctet(base + i[r]); };
      // Broadcast as it is (Splat adds it to 0).
      const auto weights = [&at, r, s] {
        const float w = at[s].weight[r];
        return V{w, w, w, w, w, w, w, w};
      };
#endif
      z[s][r] = rows(at[s].first);
      // Which lanes fade changes only as they wrap: the test predicts well.
#if ZEN_LANE_BYTES == 64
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
#if ZEN_LANE_BYTES == 64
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
        z[r] = LoadQuad(base + at[s].first[r] + 4 * half);
        if (at[s].fading & (1u << r)) z[r] += (LoadQuad(base + at[s].second[r] + 4 * half) - z[r]) * at[s].weight[r];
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
#if ZEN_LANE_BYTES == 64
    const __mmask8 lowLanes = lanes & 0xFF, highLanes = (lanes >> 8) & 0xFF;
    const __m256i lo = (__m256i)Low(i), hi = (__m256i)High(i);
    for (int n = 0; n < 4; ++n)
      e[n] = Narrow((D)_mm512_mask_i32gather_pd(_mm512_setzero_pd(), lowLanes, lo, base + n, 8),
                    (D)_mm512_mask_i32gather_pd(_mm512_setzero_pd(), highLanes, hi, base + n, 8));
#elif ZEN_LANE_BYTES == 32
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
} // namespace
} // namespace voicegroup::ZEN_GROUP_ISA
