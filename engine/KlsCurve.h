#pragma once

// Keyboard level scaling: an oscillator's level over the 128 keys, 0 dB at a
// break key and bending toward both ends. The curve is a handle record of 11
// floats, all 0..1, x along the keyboard (key / 127) and y a level (0.5 is
// 0 dB, 1 is +12 dB, 0 is -48 dB):
//   [0] break x, [1] level at key 0, [2] level at key 127,
//   [3, 4] and [5, 6] the left curve's control points,
//   [7, 8] and [9, 10] the right curve's control points.
constexpr int kKlsRecordSize = 11;
constexpr int kKlsKeys = 128;
using KlsHandles = float[kKlsRecordSize];

// The handle record for an oscillator's five "Kbd" parameter values: break
// key 0..127, depths and curves -100..100.
void ZentarilBuildKlsHandles(double breakKey, double leftDepth, double rightDepth, double leftCurve, double rightCurve,
                             KlsHandles& out);

// The 128 linear gains of a handle record, read by the voices at the note.
void BuildKlsLut(const KlsHandles& handles, double* gains);

// Level y (0..1) to decibels and to a linear gain.
double KlsLevelToDb(double y);
double KlsLevelToGain(double y);
// Decibels to a level, clamped to +12 / -48 dB.
double KlsDbToLevel(double db);
