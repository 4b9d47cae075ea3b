/*
 * Checks how a byte chunk lays out numbers and strings, and that a read with a bad position or
 * length returns -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/plug/IByteChunk.h"

using iplug::IByteChunk;

TEST(IByteChunk, ValuesAreLittleEndianImages)
{
  IByteChunk chunk;
  const int magic = 0x5A454E31; // "ZEN1"
  chunk.Put(&magic);
  ASSERT_EQ(chunk.Size(), 4);
  EXPECT_EQ(chunk.GetData()[0], '1');
  EXPECT_EQ(chunk.GetData()[3], 'Z');
}

TEST(IByteChunk, ReadsPastTheEndGiveMinusOneAndReadNothing)
{
  IByteChunk chunk;
  const double d = 1.5;
  chunk.Put(&d);
  double out = 0.;
  EXPECT_EQ(chunk.Get(&out, 0), 8);
  EXPECT_EQ(out, 1.5);
  out = 7.;
  EXPECT_EQ(chunk.Get(&out, 1), -1);
  EXPECT_EQ(out, 7.);
  EXPECT_EQ(chunk.Get(&out, -4), -1);
  EXPECT_EQ(chunk.GetBytes(&out, -1, 0), -1);
}

TEST(IByteChunk, StringsWithBadLengthsAreRefused)
{
  IByteChunk chunk;
  chunk.PutStr("abc");
  std::string s;
  // Four bytes of length and three of text, so the next read starts at 7.
  EXPECT_EQ(chunk.GetStr(s, 0), 7);
  EXPECT_EQ(s, "abc");

  // Covers negative lengths, one byte more than the three present, and a huge one.
  for (int badLength : {-1, -2147483647, 4, 1 << 30})
  {
    IByteChunk bad;
    bad.Put(&badLength);
    bad.PutBytes("xyz", 3);
    EXPECT_EQ(bad.GetStr(s, 0), -1) << badLength;
  }
}
