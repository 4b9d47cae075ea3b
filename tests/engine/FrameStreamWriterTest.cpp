#include "engine/FrameStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Appends of every length remainder land in order, whether the destination
// takes streaming stores (aligned) or plain copies (off by one value), and
// nothing is written past the last value.
TEST(FrameStreamWriter, WritesAppendsBackToBack)
{
  const size_t sizes[] = {3, kWaveFrameLength, 1, 6, kWaveFrameLength, 4, 0, 2};
  std::vector<float> want;
  for (size_t n : sizes)
    for (size_t k = 0; k < n; ++k) want.push_back(static_cast<float>(want.size()) * 0.5f - 1000.0f);
  for (size_t offset : {0, 1})
  {
    constexpr size_t kAlign = 64;
    const size_t bytes = (want.size() + offset + 16) * sizeof(float);
    float* block = static_cast<float*>(std::aligned_alloc(kAlign, (bytes + kAlign - 1) / kAlign * kAlign));
    std::fill_n(block, want.size() + offset + 16, 7.0f);
    {
      FrameStreamWriter out(block + offset);
      size_t at = 0;
      for (size_t n : sizes)
      {
        out.Append(want.data() + at, n);
        at += n;
      }
    } // finishes
    for (size_t k = 0; k < offset; ++k) EXPECT_EQ(block[k], 7.0f);
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(block[offset + k], want[k]) << "offset " << offset << " " << k;
    for (size_t k = 0; k < 16; ++k) EXPECT_EQ(block[offset + want.size() + k], 7.0f);
    std::free(block);
  }
}
} // namespace
