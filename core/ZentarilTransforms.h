#pragma once

// The pure value transforms of the parameter dispatch and the MIDI handling.
namespace zentaril
{
// An oscillator's (or the resonator's) frequency ratio: Coarse 0 stands for 1/2;
// each Detune step is 2 cents.
double OscRatio(int coarse, int denom, int detune);
// An oscillator's fixed frequency in Hz: the two lowest bits of Coarse pick the
// decade (1, 10, 100, 1000 Hz), Fine moves within it.
double OscFixedFrequency(double fine, int coarse, int detune);
// The per-sample "Speed" coefficient for a value in dB at the host rate and an
// "Oversample" choice (0..4).
double SpeedCoefficient(double db, int oversampleChoice, double sampleRate);
// "C.Thresh": linear threshold, 2 (the gain computer never acts) at 0 dB, "Off".
double CompThreshold(double db);
// The "Dyn" velocity curve for d = value/100 in -1..1; velocity 1..127 in and out.
int ShapeVelocity(int velocity, double d);
} // namespace zentaril
