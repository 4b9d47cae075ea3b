/*
 * Builds colours from hue, saturation and lightness, and derives blended, faded or contrasted
 * copies of existing ones.
 */
#include "framework/graphics/IColor.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{
namespace
{
float HueToChannel(float m1, float m2, float h)
{
  // The caller shifts hue by at most a third, so a single wrap is enough.
  if (h < 0.f) h += 1.f;
  if (h > 1.f) h -= 1.f;
  if (h < 1.f / 6.f) return m1 + (m2 - m1) * h * 6.f;
  if (h < 0.5f) return m2;
  if (h < 2.f / 3.f) return m1 + (m2 - m1) * (2.f / 3.f - h) * 6.f;
  return m1;
}

// Truncates, so 0.5 gives 127.
int ToByte(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f); }
} // namespace

IColor IColor::FromHSLA(float h, float s, float l, float a)
{
  h = std::fmod(h, 1.f);
  if (h < 0.f) h += 1.f;
  s = std::clamp(s, 0.f, 1.f);
  l = std::clamp(l, 0.f, 1.f);
  // m2 and m1 are the highest and lowest channel levels. Hue 0 with s = 1 and l = 0.5 gives 1 and
  // 0, hence red 255, green 0, blue 0.
  const float m2 = l <= 0.5f ? l * (1.f + s) : l + s - l * s;
  const float m1 = 2.f * l - m2;
  IColor c;
  c.R = ToByte(HueToChannel(m1, m2, h + 1.f / 3.f));
  c.G = ToByte(HueToChannel(m1, m2, h));
  c.B = ToByte(HueToChannel(m1, m2, h - 1.f / 3.f));
  c.A = ToByte(a);
  return c;
}

IColor IColor::Lerp(const IColor& c1, const IColor& c2, float t)
{
  auto mix = [t](int a, int b) {
    return static_cast<int>(std::lround(static_cast<float>(a) + (static_cast<float>(b - a)) * t));
  };
  IColor c(mix(c1.A, c2.A), mix(c1.R, c2.R), mix(c1.G, c2.G), mix(c1.B, c2.B));
  // t is not limited, so values outside 0..1 can overshoot the channel range.
  c.Clamp();
  return c;
}

IColor IColor::WithOpacity(float opacity) const
{
  IColor c = *this;
  c.A = ToByte(opacity);
  return c;
}

IColor IColor::WithContrast(float amount) const
{
  const float t = std::clamp(std::fabs(amount), 0.f, 1.f);
  // The target carries this colour's own alpha, so the blend leaves opacity alone.
  return Lerp(*this, amount >= 0.f ? IColor(A, 255, 255, 255) : IColor(A, 0, 0, 0), t);
}

// Midpoint of the extreme channels, not a perceptual weighting: pure green and pure blue both give
// 127.
int IColor::GetLuminosity() const
{
  const int mn = std::min({R, G, B});
  const int mx = std::max({R, G, B});
  return (mn + mx) / 2;
}

void IColor::Clamp()
{
  A = std::clamp(A, 0, 255);
  R = std::clamp(R, 0, 255);
  G = std::clamp(G, 0, 255);
  B = std::clamp(B, 0, 255);
}
} // namespace iplug::igraphics
