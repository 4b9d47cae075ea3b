/*
 * Turns five key-scaling parameters into an 11-float curve record, and such a record into one
 * linear gain per key. Each side of the break is a cubic Bezier flattened into short lines; a
 * key's level is interpolated on them, then converted to decibels and to gain. The two steps share
 * nothing but the record, and no state is kept between calls.
 */
#include "engine/KlsCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBezierSamples = 256;
constexpr int kPolylinePoints = 2 * (kBezierSamples + 1); // 514
constexpr double kDbToLog2 = 0.1660964047443681;

// Curve shape over D octaves: logarithmic at -100, linear at 0, exponential toward +100.
double CurveShape(double octaves, double curve)
{
  // Zero, negative and NaN distances all give 0, so a side adds nothing at or beyond the break.
  if (!(octaves > 0.0)) return 0.0;
  if (curve <= 0.0)
  {
    // w runs from 0 at curve -100 to 1 at curve 0. At three octaves the ends are log2(4) = 2 and
    // 3, while curve +100 gives 2^3 - 1 = 7.
    const double w = 1.0 + curve / 100.0;
    return std::log2(1.0 + octaves) * (1.0 - w) + w * octaves;
  }
  return (1.0 - curve / 100.0) * octaves + (std::exp2(octaves) - 1.0) * curve / 100.0;
}

// De Casteljau form: a curve whose points share a coordinate keeps it exactly.
float BezierAt(float t, float p0, float p1, float p2, float p3)
{
  auto lerp = [t](float a, float b) { return a + (b - a) * t; };
  const float a = lerp(p0, p1), b = lerp(p1, p2), c = lerp(p2, p3);
  const float d = lerp(a, b), e = lerp(b, c);
  return lerp(d, e);
}

struct Polyline
{
  float x[kPolylinePoints];
  float y[kPolylinePoints];
};

// Samples one side's cubic at t = j/256 (j < 256) into the polyline, then its end point.
int AppendSide(Polyline& line, int at, const float px[4], const float py[4])
{
  for (int j = 0; j < kBezierSamples; ++j)
  {
    const float t = static_cast<float>(j) / kBezierSamples;
    line.x[at] = BezierAt(t, px[0], px[1], px[2], px[3]);
    line.y[at] = BezierAt(t, py[0], py[1], py[2], py[3]);
    ++at;
  }
  // t stops at 255/256, so the end point is stored as given, free of rounding.
  line.x[at] = px[3];
  line.y[at] = py[3];
  return at + 1;
}
} // namespace

// The upper half of the range spans 12 dB and the lower half 48, so +6 dB gives 0.75 and -24 dB
// gives 0.25.
double KlsDbToLevel(double db)
{
  if (db > 12.0) return 1.0;
  if (db < -48.0) return 0.0;
  return db >= 0.0 ? 0.5 + 0.5 * db / 12.0 : 0.5 + 0.5 * db / 48.0;
}

double KlsLevelToDb(double y)
{
  const double a = 2.0 * (y - 0.5);
  return a >= 0.0 ? 12.0 * a : 48.0 * a;
}

double KlsLevelToGain(double y) { return std::exp2(KlsLevelToDb(y) * kDbToLog2); }

void ZentarilBuildKlsHandles(double breakKey, double leftDepth, double rightDepth, double leftCurve, double rightCurve,
                             KlsHandles& out)
{
  // Keeping the break off both ends leaves each side some width.
  const float b = std::clamp(static_cast<float>(breakKey / 127.0), 0.02f, 0.98f);
  const double breakX = b;
  const double k = breakX * 127.0;
  const double left = leftDepth / 100.0;
  const double right = rightDepth / 100.0;
  // With break 60, depth -50 and curve 0, key 0 is 5 octaves away: 5 x -0.5 x 12 = -30 dB, level
  // 0.1875.
  auto leftLevel = [&](double x) { return KlsDbToLevel(CurveShape((k - x * 127.0) / 12.0, leftCurve) * left * 12.0); };
  auto rightLevel = [&](double x) {
    return KlsDbToLevel(CurveShape((x * 127.0 - k) / 12.0, rightCurve) * right * 12.0);
  };

  // Control points at even thirds make x linear in t along each side.
  const double x3 = breakX / 3.0;
  const double x5 = 2.0 * breakX / 3.0;
  const double x7 = breakX + (1.0 - breakX) / 3.0;
  const double x9 = breakX + 2.0 * (1.0 - breakX) / 3.0;
  out[0] = b;
  out[1] = static_cast<float>(leftLevel(0.0));
  out[2] = static_cast<float>(rightLevel(1.0));
  out[3] = static_cast<float>(x3);
  out[4] = static_cast<float>(leftLevel(x3));
  out[5] = static_cast<float>(x5);
  out[6] = static_cast<float>(leftLevel(x5));
  out[7] = static_cast<float>(x7);
  out[8] = static_cast<float>(rightLevel(x7));
  out[9] = static_cast<float>(x9);
  out[10] = static_cast<float>(rightLevel(x9));
}

void BuildKlsLut(const KlsHandles& h, double* gains)
{
  Polyline line;
  const float leftX[4] = {0.0f, h[3], h[5], h[0]};
  const float leftY[4] = {h[1], h[4], h[6], 0.5f};
  const float rightX[4] = {h[0], h[7], h[9], 1.0f};
  const float rightY[4] = {0.5f, h[8], h[10], h[2]};
  int count = AppendSide(line, 0, leftX, leftY);
  count = AppendSide(line, count, rightX, rightY);

  // The search only moves forward, so handles dragged across each other in
  // x still give one level per key.
  int seg = 0;
  for (int i = 0; i < kKlsKeys; ++i)
  {
    const float x = static_cast<float>(i) / 127.0f;
    while (seg < count - 1 && line.x[seg + 1] < x) ++seg;
    double y;
    if (seg >= count - 1)
    {
      y = h[2];
    }
    else
    {
      const float x0 = line.x[seg], x1 = line.x[seg + 1];
      const float width = x1 - x0;
      // A segment without width gives its start level instead of dividing by zero.
      const float f = width > 0.0f ? std::clamp((x - x0) / width, 0.0f, 1.0f) : 0.0f;
      y = line.y[seg] + (line.y[seg + 1] - line.y[seg]) * f;
    }
    gains[i] = KlsLevelToGain(y);
  }
}
