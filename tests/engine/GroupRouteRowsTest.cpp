#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/GroupRouteRows.h"

namespace
{
constexpr int kStride = 32;

// A chunk's rows at once give every row the bits a row alone gives it, at
// each width the group takes, clamped sums and negative factors among them,
// and leave the lanes past the width alone.
TEST(GroupRouteRows, RowsAtOnceAsOneByOne)
{
  for (int width : {8, 16, 32})
  {
    double pre[kStride], post[kStride], factor[kStride];
    for (int l = 0; l < kStride; ++l)
    {
      pre[l] = 0.03 * l;
      post[l] = l % 3 == 0 ? 0.25 : 0.0;
      factor[l] = l % 5 == 0 ? -0.7 : 0.1 + 0.037 * l;
    }
    constexpr int kRows = 32;
    double controllers[kRows];
    for (int j = 0; j < kRows; ++j) controllers[j] = j < 4 ? 0.0 : 0.9 * std::sin(0.3 * j) + 0.2; // sums past 1 too
    std::vector<float> atOnce(kRows * kStride, -5.0f), oneByOne(kRows * kStride, -5.0f);
    grouprouterows::Rows(width, pre, controllers, post, factor, atOnce.data(), kStride, kRows);
    for (int j = 0; j < kRows; ++j)
      grouprouterows::Row(width, pre, controllers[j], post, factor, oneByOne.data() + j * kStride);
    for (int n = 0; n < kRows * kStride; ++n)
      ASSERT_EQ(std::bit_cast<uint32_t>(atOnce[n]), std::bit_cast<uint32_t>(oneByOne[n]))
        << "width " << width << ", row " << n / kStride << ", lane " << n % kStride;
    EXPECT_EQ(atOnce[width - 1 + 5 * kStride],
              static_cast<float>(std::min(pre[width - 1] + controllers[5] + post[width - 1], 1.0) * factor[width - 1]));
    if (width < kStride)
    {
      EXPECT_EQ(atOnce[width], -5.0f) << "width " << width;
    }
  }
}
} // namespace
