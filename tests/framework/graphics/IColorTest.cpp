/*
 * Checks colour arithmetic against exact integer channels: a table of hue, saturation, lightness
 * and alpha inputs goes through the HSL conversion, then opacity and blending are tried on fixed
 * colours. Colours are written alpha first.
 */
#include <gtest/gtest.h>

#include "framework/graphics/IColor.h"

using namespace iplug::igraphics;

TEST(IColor, FromHSLAFollowsTheHueRule)
{
  struct Case
  {
    float h, s, l, a;
    IColor expected;
  };
  // Channels are truncated, not rounded. In the first row the largest is 0.75 * 255 = 191.25,
  // giving 191, and alpha is 0.25 * 255 = 63.75, giving 63. The last row also clips an alpha of 2
  // to 255.
  const Case cases[] = {
    {0.12f, 0.5f, 0.5f, 0.25f, IColor(63, 191, 155, 63)},
    {0.62f, 0.5f, 0.65f, 0.99f, IColor(252, 121, 146, 210)},
    {0.12f, 0.5f, 0.3f, 0.99f, IColor(252, 114, 93, 38)},
    {0.f, 1.f, 0.5f, 1.f, IColor(255, 255, 0, 0)},
    {1.f / 3.f, 1.f, 0.5f, 1.f, IColor(255, 0, 255, 0)},
    {0.f, 0.f, 1.f, 1.f, IColor(255, 255, 255, 255)},
    // hue wraps, negative hue gets 1 added; s and l are clipped
    {1.12f, 0.5f, 0.5f, 0.25f, IColor(63, 191, 155, 63)},
    {-0.88f, 0.5f, 0.5f, 0.25f, IColor(63, 191, 155, 63)},
    {0.f, 2.f, -1.f, 2.f, IColor(255, 0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    const IColor got = IColor::FromHSLA(c.h, c.s, c.l, c.a);
    EXPECT_EQ(got, c.expected) << "h " << c.h << " s " << c.s << " l " << c.l << ": " << got.A << "," << got.R << ","
                               << got.G << "," << got.B;
  }
}

TEST(IColor, OpacityAndLerp)
{
  EXPECT_EQ(COLOR_GRAY.WithOpacity(0.4f), IColor(102, 127, 127, 127));
  EXPECT_EQ(IColor::Lerp(COLOR_BLACK, COLOR_WHITE, 0.f), COLOR_BLACK);
  EXPECT_EQ(IColor::Lerp(COLOR_BLACK, COLOR_WHITE, 1.f), COLOR_WHITE);
  // Alpha is blended like the other channels: halfway from 0 to 200 is 100.
  EXPECT_EQ(IColor::Lerp(IColor(0, 0, 0, 0), IColor(200, 100, 50, 10), 0.5f), IColor(100, 50, 25, 5));
  // out-of-range t stays a valid colour
  EXPECT_EQ(IColor::Lerp(COLOR_BLACK, COLOR_WHITE, 3.f), COLOR_WHITE);
}
