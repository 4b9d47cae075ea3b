#pragma once
#include <algorithm>
#include <array>
#include <utility>

namespace iplug
{
// Half-band low-pass filters for 2:1 rate changes, built as two parallel chains of
// first-order allpass sections in z^-2 (the polyphase form of an odd-order elliptic
// half-band):
//
//   H(z) = 0.5 * (A0(z^2) + z^-1 * A1(z^2)),   A(z^2) = prod (a + z^-2) / (1 + a z^-2)
//
// The polyphase split runs each chain at the low rate, so a stage with n coefficients
// costs n multiplies per low-rate sample. Passband ripple is negligible (far below
// 1e-6 dB); the price is a non-linear phase, harmless for a synth's output.
inline constexpr int kMaxHalfBandCoefs = 12;

struct HalfBandCoefs
{
  int count = 0;
  std::array<double, kMaxHalfBandCoefs> a{}; // ascending; even indices feed A0
};

// Designs an n-coefficient half-band (filter order 2n + 1) whose passband ends at
// 0.25 - transition and whose stopband starts at 0.25 + transition (frequencies as
// fractions of the higher rate). n is clamped to 1..kMaxHalfBandCoefs and transition
// to (0, 0.25). Pole radii come from the elliptic (Jacobi theta series) solution of the
// half-band problem, so the stopband is equiripple.
HalfBandCoefs DesignHalfBand(int numCoefs, double transition);

// |H| at frequency f (fraction of the higher rate, 0..0.5).
double HalfBandMagnitude(const HalfBandCoefs& coefs, double f);

// Coefficient sets of the oversampler's cascade; stage 0 works between 2x and 1x, stage
// s between 2^(s+1)x and 2^s x. Each stage keeps 0..0.45 of the base rate flat and
// rejects, by at least kHalfBandStopbandDb, everything that its rate change (or an
// image it would make) folds onto that band; each takes the fewest sections that do.
// Built once, on first use. The result (transition as above, stopband measured):
//
//   stage  between    transition  sections  stopband  passband deviation
//   0      2x / 1x    0.025       8         106.6 dB  < 1e-9 dB
//   1      4x / 2x    0.1375      4         125.9 dB  < 1e-11 dB
//   2      8x / 4x    0.19375     3         140.9 dB  < 1e-12 dB
//   3      16x / 8x   0.221875    2         129.3 dB  < 1e-12 dB
inline constexpr int kNumHalfBandStages = 4;
inline constexpr double kOverSamplerPassband = 0.45; // fraction of the base rate
inline constexpr double kHalfBandStopbandDb = 100.0;
const HalfBandCoefs& OverSamplerStageCoefs(int stage);

namespace halfband
{
// A chain of n first-order allpass sections (in the low-rate domain) with its state:
// state[0] is the chain's previous input, state[j + 1] section j's previous output.
// The section count is a template argument so that coefficients and state live in
// registers across a whole block; the filters pick the instance for their count.
template <int N>
struct Chain
{
  std::array<double, N> a{};
  std::array<double, N + 1> state{};

  double Run(double x)
  {
    for (int j = 0; j < N; ++j)
    {
      const double y = a[j] * (x - state[j + 1]) + state[j];
      state[j] = x;
      x = y;
    }
    state[N] = x;
    return x;
  }
};

// Copies the two chains of a coefficient set (even indices to the first) and their
// state out of and back into flat arrays around a block.
template <int N0, int N1>
struct Chains
{
  Chain<N0> c0;
  Chain<N1> c1;

  Chains(const HalfBandCoefs& coefs, const double* state0, const double* state1)
  {
    for (int j = 0; j < N0; ++j) c0.a[j] = coefs.a[2 * j];
    for (int j = 0; j < N1; ++j) c1.a[j] = coefs.a[2 * j + 1];
    std::copy_n(state0, N0 + 1, c0.state.begin());
    std::copy_n(state1, N1 + 1, c1.state.begin());
  }

  void Store(double* state0, double* state1) const
  {
    std::copy_n(c0.state.begin(), N0 + 1, state0);
    std::copy_n(c1.state.begin(), N1 + 1, state1);
  }
};

using State = std::array<double, kMaxHalfBandCoefs / 2 + 1>;

// Calls f.template operator()<N>() for N = count (1..kMaxHalfBandCoefs).
template <typename F, int... Ns>
void DispatchCount(int count, F&& f, std::integer_sequence<int, Ns...>)
{
  (void)((count == Ns + 1 ? (f.template operator()<Ns + 1>(), true) : false) || ...);
}

template <typename F>
void WithCount(int count, F&& f)
{
  DispatchCount(count, std::forward<F>(f), std::make_integer_sequence<int, kMaxHalfBandCoefs>{});
}
} // namespace halfband

// One channel of a 2:1 decimator: 2n input samples in, n out. In-place use
// (out == in) is allowed.
template <typename T>
class HalfBandDecimator
{
public:
  void SetCoefs(const HalfBandCoefs& coefs)
  {
    mCoefs = coefs;
    Reset();
  }

  void Reset()
  {
    mState0.fill(0.0);
    mState1.fill(0.0);
    mPrevOdd = 0.0;
  }

  // y[n] = 0.5 * (A0(x[2n]) + A1(x[2n - 1]))
  void Process(const T* in, T* out, int nOut)
  {
    halfband::WithCount(mCoefs.count, [&]<int N>() {
      halfband::Chains<(N + 1) / 2, N / 2> chains(mCoefs, mState0.data(), mState1.data());
      double prevOdd = mPrevOdd;
      for (int i = 0; i < nOut; ++i)
      {
        const double even = static_cast<double>(in[2 * i]);
        const double odd = static_cast<double>(in[2 * i + 1]);
        const double y0 = chains.c0.Run(even);
        const double y1 = chains.c1.Run(prevOdd);
        prevOdd = odd;
        out[i] = static_cast<T>(0.5 * (y0 + y1));
      }
      chains.Store(mState0.data(), mState1.data());
      mPrevOdd = prevOdd;
    });
  }

private:
  HalfBandCoefs mCoefs;
  halfband::State mState0{};
  halfband::State mState1{};
  double mPrevOdd = 0.0;
};

// One channel of a 1:2 interpolator: n input samples in, 2n out (gain 1 in the passband).
template <typename T>
class HalfBandInterpolator
{
public:
  void SetCoefs(const HalfBandCoefs& coefs)
  {
    mCoefs = coefs;
    Reset();
  }

  void Reset()
  {
    mState0.fill(0.0);
    mState1.fill(0.0);
  }

  // y[2n] = A0(x[n]), y[2n + 1] = A1(x[n]). out must not overlap in.
  void Process(const T* in, T* out, int nIn)
  {
    halfband::WithCount(mCoefs.count, [&]<int N>() {
      halfband::Chains<(N + 1) / 2, N / 2> chains(mCoefs, mState0.data(), mState1.data());
      for (int i = 0; i < nIn; ++i)
      {
        const double x = static_cast<double>(in[i]);
        out[2 * i] = static_cast<T>(chains.c0.Run(x));
        out[2 * i + 1] = static_cast<T>(chains.c1.Run(x));
      }
      chains.Store(mState0.data(), mState1.data());
    });
  }

private:
  HalfBandCoefs mCoefs;
  halfband::State mState0{};
  halfband::State mState1{};
};
} // namespace iplug
