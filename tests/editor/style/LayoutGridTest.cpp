#include <gtest/gtest.h>

#include "editor/style/LayoutGrid.h"

using namespace zgrid;

TEST(LayoutGrid, RowsAndPlacement)
{
  EXPECT_EQ(b, iplug::igraphics::IRECT(0, 0, 800, 600));
  EXPECT_FLOAT_EQ(b.MW(), 400.f);
  EXPECT_FLOAT_EQ(b.MH(), cy);
  const float rows[] = {yr0, yr2, yr3, yr4, yr5, yr6, yr7, yr8, yr9};
  const float centres[] = {21, 69, 111, 153, 195, 237, 294, 336, 378};
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
    EXPECT_FLOAT_EQ(cy + rows[i], centres[i]) << "row index " << i;

  // A box of odd height lands on half pixels.
  EXPECT_EQ(GridBox(21, 21, 0, yr2), iplug::igraphics::IRECT(389.5f, 58.5f, 410.5f, 79.5f));
  // The navigation button: 42 x 21 centred at x 764 on row 2.
  EXPECT_EQ(GridBox(42, 21, 364, yr2), iplug::igraphics::IRECT(743, 58.5f, 785, 79.5f));
  // The title: 336 x 21 on row 0.
  EXPECT_EQ(GridBox(336, 21, 0, yr0), iplug::igraphics::IRECT(232, 10.5f, 568, 31.5f));
  // Columns of the bottom strip: pitch 112 around index 3.
  EXPECT_FLOAT_EQ(ColumnOffset(0, 3, 112), -336.f);
  EXPECT_FLOAT_EQ(ColumnOffset(6, 3, 112), 336.f);
}
