// Measurements on rendered sound: pitch, amplitude envelope, tone levels and spectra.
#pragma once

#include <cstddef>
#include <vector>

// Frequency from the rising zero crossings in [begin, end), interpolated between samples;
// 0 when fewer than two crossings.
double ZeroCrossingFrequency(const std::vector<double>& x, size_t begin, size_t end, double rate);

// Per-sample amplitude of a sinusoid of angular frequency w (radians per sample):
// a^2 = x[n]^2 + ((x[n+1] - x[n-1]) / (2 sin w))^2, exact for a steady sine.
std::vector<double> SineAmplitude(const std::vector<double>& x, double w);

// Amplitude of the component at `hz` over [begin, end) (Goertzel with a Hann window).
double ToneAmplitude(const std::vector<double>& x, size_t begin, size_t end, double hz, double rate);

// Largest |x| over [begin, end).
double PeakIn(const std::vector<double>& x, size_t begin, size_t end);

// Hann-windowed power spectrum of `size` (a power of two) samples from `begin`;
// bin k is k x rate / size Hz.
std::vector<double> PowerSpectrum(const std::vector<double>& x, size_t begin, size_t size);
