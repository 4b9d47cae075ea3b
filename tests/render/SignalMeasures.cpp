/*
 * Measures sampled signals in the time domain (zero crossings, quadrature amplitude, peak) and in
 * the frequency domain (a single tone or a whole spectrum). The functions are independent and keep
 * no state. Those that take a begin and end clip the end to the signal's length, while the
 * spectrum pads with zeros instead.
 */
#include "tests/render/SignalMeasures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

double ZeroCrossingFrequency(const std::vector<double>& x, size_t begin, size_t end, double rate)
{
  end = std::min(end, x.size());
  double first = -1.0, last = -1.0;
  int count = 0;
  for (size_t n = begin + 1; n < end; ++n)
  {
    if (x[n - 1] < 0.0 && x[n] >= 0.0)
    {
      // Straight-line interpolation: samples -0.25 at 10 and 0.75 at 11 put the crossing at 10.25.
      const double t = double(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
      if (count == 0) first = t;
      last = t;
      ++count;
    }
  }
  // N crossings enclose N - 1 periods: 11 crossings spread over 1000 samples at 48000 Hz give 480
  // Hz.
  return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

std::vector<double> SineAmplitude(const std::vector<double>& x, double w)
{
  std::vector<double> a(x.size(), 0.0);
  // Needs sin(w) to be nonzero, so w must lie strictly between 0 and pi. The first and last
  // samples lack a neighbour and keep amplitude 0.
  const double scale = 1.0 / (2.0 * std::sin(w));
  for (size_t n = 1; n + 1 < x.size(); ++n)
  {
    const double q = (x[n + 1] - x[n - 1]) * scale;
    a[n] = std::sqrt(x[n] * x[n] + q * q);
  }
  return a;
}

double ToneAmplitude(const std::vector<double>& x, size_t begin, size_t end, double hz, double rate)
{
  end = std::min(end, x.size());
  if (end <= begin + 1) return 0.0;
  const size_t n = end - begin;
  std::complex<double> acc = 0.0;
  double windowSum = 0.0;
  for (size_t i = 0; i < n; ++i)
  {
    const double win = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
    acc += win * x[begin + i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / rate);
    windowSum += win;
  }
  // Dividing by the window's sum undoes its attenuation; the factor 2 restores the half of a real
  // sine that lies at the negative frequency.
  return 2.0 * std::abs(acc) / windowSum;
}

double PeakIn(const std::vector<double>& x, size_t begin, size_t end)
{
  double peak = 0.0;
  for (size_t n = begin; n < std::min(end, x.size()); ++n) peak = std::max(peak, std::fabs(x[n]));
  return peak;
}

std::vector<double> PowerSpectrum(const std::vector<double>& x, size_t begin, size_t size)
{
  std::vector<std::complex<double>> v(size);
  for (size_t i = 0; i < size; ++i)
  {
    const double win = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(size));
    v[i] = begin + i < x.size() ? win * x[begin + i] : 0.0;
  }
  // Iterative radix-2 FFT.
  for (size_t i = 1, j = 0; i < size; ++i)
  {
    size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // j is i with its bits reversed; for size 8, 1 pairs with 4 and 3 with 6. Testing i < j swaps
    // each pair once instead of swapping it back.
    if (i < j) std::swap(v[i], v[j]);
  }
  for (size_t len = 2; len <= size; len <<= 1)
  {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
    for (size_t i = 0; i < size; i += len)
    {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= step)
      {
        // Both values are copied first, since the next line overwrites v[i + k].
        const std::complex<double> a = v[i + k], b = v[i + k + len / 2] * w;
        v[i + k] = a + b;
        v[i + k + len / 2] = a - b;
      }
    }
  }
  std::vector<double> power(size / 2 + 1);
  // Squared magnitudes, not scaled by size or window, so compare bins as ratios within one size.
  for (size_t k = 0; k < power.size(); ++k) power[k] = std::norm(v[k]);
  return power;
}
