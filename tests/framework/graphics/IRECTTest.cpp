/*
 * Checks rectangle geometry in two parts: a table derives new rectangles from one 100 by 50 source
 * and compares their edges, and a second test pins down which edges count as inside. The source
 * starts at 10, 20 rather than at the origin, so a result that ignores the offset shows up.
 */
#include <gtest/gtest.h>

#include "framework/graphics/IRECT.h"

using namespace iplug::igraphics;

namespace
{
// Edges are compared with a small float tolerance. Failures are not fatal, so the remaining rows
// still run, and the label tells which row failed.
void ExpectRect(const IRECT& got, const IRECT& expected, const char* what)
{
  EXPECT_FLOAT_EQ(got.L, expected.L) << what;
  EXPECT_FLOAT_EQ(got.T, expected.T) << what;
  EXPECT_FLOAT_EQ(got.R, expected.R) << what;
  EXPECT_FLOAT_EQ(got.B, expected.B) << what;
}
} // namespace

TEST(IRECT, DerivedRectangles)
{
  const IRECT r(10.f, 20.f, 110.f, 70.f); // 100 x 50
  struct Case
  {
    const char* what;
    IRECT got;
    IRECT expected;
  };
  // The four-sided padding adds signed offsets to left, top, right and bottom, so 1 moves the left
  // edge inward from 10 to 11 and -3 moves the right from 110 to 107. A 2 by 4 grid has cells of
  // 25 by 25; index 6 is row 1, column 2, as 1 * 4 + 2, and starts at 10 + 50, 20 + 25. An empty
  // rectangle adds nothing to a union, so the result is not stretched to the origin.
  const Case cases[] = {
    {"padded", r.GetPadded(5.f), {5.f, 15.f, 115.f, 75.f}},
    {"shrunk", r.GetPadded(-1.f), {11.f, 21.f, 109.f, 69.f}},
    {"padded per side", r.GetPadded(1.f, 2.f, -3.f, -4.f), {11.f, 22.f, 107.f, 66.f}},
    {"centred inside", r.GetCentredInside(20.f, 10.f), {50.f, 40.f, 70.f, 50.f}},
    {"centred square", r.GetCentredInside(21.f), {49.5f, 34.5f, 70.5f, 55.5f}},
    {"from top", r.GetFromTop(10.f), {10.f, 20.f, 110.f, 30.f}},
    {"from bottom", r.GetFromBottom(10.f), {10.f, 60.f, 110.f, 70.f}},
    {"from left", r.GetFromLeft(30.f), {10.f, 20.f, 40.f, 70.f}},
    {"from right", r.GetFromRight(30.f), {80.f, 20.f, 110.f, 70.f}},
    {"reduced from top", r.GetReducedFromTop(10.f), {10.f, 30.f, 110.f, 70.f}},
    {"h shifted", r.GetHShifted(-10.f), {0.f, 20.f, 100.f, 70.f}},
    {"v shifted", r.GetVShifted(5.f), {10.f, 25.f, 110.f, 75.f}},
    {"scaled", r.GetScaled(2.f), {20.f, 40.f, 220.f, 140.f}},
    {"grid cell r1 c2 of 2x4", r.GetGridCell(1, 2, 2, 4), {60.f, 45.f, 85.f, 70.f}},
    {"grid cell index 6 of 2x4", r.GetGridCell(6, 2, 4), {60.f, 45.f, 85.f, 70.f}},
    {"sub rect vertical", r.SubRectVertical(5, 4), {10.f, 60.f, 110.f, 70.f}},
    {"sub rect horizontal", r.SubRect(EDirection::Horizontal, 4, 1), {35.f, 20.f, 60.f, 70.f}},
    {"mid h padded", r.GetMidHPadded(2.f), {58.f, 20.f, 62.f, 70.f}},
    {"mid v padded", r.GetMidVPadded(5.f), {10.f, 40.f, 110.f, 50.f}},
    {"intersect", r.Intersect(IRECT(100.f, 60.f, 200.f, 200.f)), {100.f, 60.f, 110.f, 70.f}},
    {"no intersection", r.Intersect(IRECT(200.f, 200.f, 300.f, 300.f)), {}},
    {"union", r.Union(IRECT(0.f, 0.f, 20.f, 30.f)), {0.f, 0.f, 110.f, 70.f}},
    {"union with empty", IRECT().Union(r), r},
    {"make xywh", IRECT::MakeXYWH(1.f, 2.f, 3.f, 4.f), {1.f, 2.f, 4.f, 6.f}},
  };
  for (const Case& c : cases) ExpectRect(c.got, c.expected, c.what);

  EXPECT_FLOAT_EQ(r.W(), 100.f);
  EXPECT_FLOAT_EQ(r.H(), 50.f);
  // The middle is a position, not half the size: 10 + 100 / 2 = 60.
  EXPECT_FLOAT_EQ(r.MW(), 60.f);
  EXPECT_FLOAT_EQ(r.MH(), 45.f);
}

TEST(IRECT, ContainmentIsHalfOpen)
{
  const IRECT r(0.f, 0.f, 10.f, 10.f);
  EXPECT_TRUE(r.Contains(0.f, 0.f));
  EXPECT_TRUE(r.Contains(9.99f, 9.99f));
  EXPECT_FALSE(r.Contains(10.f, 5.f)); // the right neighbour owns its left edge
  EXPECT_FALSE(r.Contains(5.f, 10.f));
  EXPECT_FALSE(r.Contains(-0.01f, 5.f));
  // A rectangle may share the right and bottom edges, though a point on them is outside.
  EXPECT_TRUE(r.Contains(IRECT(2.f, 2.f, 10.f, 10.f)));
  EXPECT_FALSE(r.Contains(IRECT(2.f, 2.f, 11.f, 10.f)));
  EXPECT_TRUE(r.Intersects(IRECT(9.f, 9.f, 20.f, 20.f)));
  EXPECT_FALSE(r.Intersects(IRECT(10.f, 0.f, 20.f, 10.f))); // touching is not overlapping
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(r.Empty());
  // Zero width is enough, even with a height of 4.
  EXPECT_TRUE(IRECT(5.f, 5.f, 5.f, 9.f).IsDegenerate());
}
