// Which regions one frame redraws for a set of dirty rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/DirtyRegions.h"

using namespace iplug::igraphics;

namespace
{
const IRECT kBounds(0.f, 0.f, 800.f, 600.f);

// Rounding goes outward and then stops at the bounds: 10.5, 20.2, 30.1 becomes 10, 20, 31, and a
// rectangle ending at 820 by 620 ends at 800 by 600. The neighbours row has a gap of 2 pixels,
// from 140 to 142, and still gives one region.
TEST(DirtyRegions, FarApartStayApartCloseOnesMergeAndEverythingStaysInside)
{
  struct Case
  {
    const char* what;
    std::vector<IRECT> rects;
    std::vector<IRECT> expected;
  };
  const Case cases[] = {
    {"nothing", {}, {}},
    {"outside the editor", {IRECT(900, 0, 950, 50)}, {}},
    {"one, on whole pixels and clipped",
     {IRECT(10.5f, 20.2f, 30.1f, 40.f), IRECT(790, 590, 820, 620)},
     {IRECT(10, 20, 31, 40), IRECT(790, 590, 800, 600)}},
    {"opposite corners stay apart",
     {IRECT(0, 0, 20, 20), IRECT(780, 580, 800, 600)},
     {IRECT(0, 0, 20, 20), IRECT(780, 580, 800, 600)}},
    {"overlapping merge", {IRECT(100, 100, 200, 200), IRECT(150, 150, 250, 250)}, {IRECT(100, 100, 250, 250)}},
    {"neighbours merge", {IRECT(100, 100, 140, 140), IRECT(142, 100, 180, 140)}, {IRECT(100, 100, 180, 140)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Vectors are compared whole, so the order of the regions matters as well as their edges.
    EXPECT_EQ(MergeDirtyRects(c.rects, kBounds, 1.f, 6), c.expected);
  }
}

TEST(DirtyRegions, NeverMoreRegionsThanAskedAndAWholePageIsOneRegion)
{
  std::vector<IRECT> scattered;
  // Ten 5-pixel squares down the diagonal, the last at 720, 540, so clipping drops none of them.
  for (int i = 0; i < 10; ++i) scattered.push_back(IRECT(80.f * i, 60.f * i, 80.f * i + 5.f, 60.f * i + 5.f));
  const std::vector<IRECT> regions = MergeDirtyRects(scattered, kBounds, 1.f, 4);
  // Which squares get joined is left open; the limit and the coverage below are what must hold.
  ASSERT_LE(regions.size(), 4u);
  for (const IRECT& r : scattered)
  {
    bool covered = false;
    for (const IRECT& region : regions) covered = covered || region.Contains(r);
    EXPECT_TRUE(covered);
  }

  std::vector<IRECT> page;
  // Strips 2 wide at a step of 4; the last spans 796 to 798, hence the right edge expected below.
  for (int i = 0; i < 200; ++i) page.push_back(IRECT(4.f * i, 0.f, 4.f * i + 2.f, 2.f));
  EXPECT_EQ(MergeDirtyRects(page, kBounds, 1.f, 6), std::vector<IRECT>{IRECT(0, 0, 798, 2)});
}

TEST(DirtyRegions, AtTwiceTheScaleRegionsLieOnWholeDevicePixels)
{
  const std::vector<IRECT> regions = MergeDirtyRects({IRECT(10.3f, 10.3f, 20.2f, 20.2f)}, kBounds, 2.f, 6);
  ASSERT_EQ(regions.size(), 1u);
  // At scale 2 the grid is half a unit: 10.3 is device 20.6, down to 20, or 10; 20.2 is 40.4, up
  // to 41, or 20.5.
  EXPECT_EQ(regions[0], IRECT(10.f, 10.f, 20.5f, 20.5f));
}
} // namespace
