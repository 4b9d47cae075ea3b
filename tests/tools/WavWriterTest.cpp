/*
 * Writes small WAV files into the temp directory with WavWriter and reads them back through
 * ReadWav, so header and samples are checked from the bytes on disk. The writer is closed before
 * each read-back. The last test covers calls that have to be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/WavTestReader.h"
#include "tools/clap_host/WavWriter.h"

namespace
{

std::string TempPath(const char* name)
{
  return (std::filesystem::temp_directory_path() / (std::string("zen_wav_") + name)).string();
}

TEST(WavWriter, WritesFloatStereoHeaderAndSamplesAcrossAppends)
{
  const std::string path = TempPath("stereo.wav");
  // Interleaved stereo: these four floats are two frames, and b adds a third, so Append takes 2
  // and then 1.
  std::vector<float> a = {0.5f, -0.5f, 1.0f, -1.0f};
  std::vector<float> b = {0.25f, 0.125f};
  WavWriter w;
  ASSERT_TRUE(w.Open(path, 44100, 2));
  ASSERT_TRUE(w.Append(a.data(), 2));
  ASSERT_TRUE(w.Append(b.data(), 1));
  EXPECT_EQ(w.FramesWritten(), 3u);
  ASSERT_TRUE(w.Close());

  WavContents c;
  ASSERT_TRUE(ReadWav(path, c));
  EXPECT_EQ(c.format, 3); // IEEE float
  EXPECT_EQ(c.channels, 2);
  EXPECT_EQ(c.sampleRate, 44100u);
  EXPECT_EQ(c.bits, 32);
  // Two channels of 4 bytes give 8 bytes per frame, which also scales the byte rate below.
  EXPECT_EQ(c.blockAlign, 8);
  EXPECT_EQ(c.byteRate, 44100u * 8);
  EXPECT_TRUE(c.hasFact);
  EXPECT_EQ(c.factFrames, 3u);
  // The RIFF size leaves out the 8 bytes of the tag and the size field itself.
  EXPECT_EQ(c.riffSize, c.fileSize - 8);
  EXPECT_EQ(c.samples, (std::vector<float>{0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 0.125f}));
  std::filesystem::remove(path);
}

TEST(WavWriter, EmptyFileIsStillAValidWav)
{
  const std::string path = TempPath("empty.wav");
  WavWriter w;
  ASSERT_TRUE(w.Open(path, 48000, 1));
  ASSERT_TRUE(w.Close());
  WavContents c;
  ASSERT_TRUE(ReadWav(path, c));
  EXPECT_EQ(c.channels, 1);
  EXPECT_TRUE(c.samples.empty());
  EXPECT_EQ(c.riffSize, c.fileSize - 8);
  std::filesystem::remove(path);
}

TEST(WavWriter, RefusesBadArgumentsAndUnwritablePaths)
{
  WavWriter w;
  EXPECT_FALSE(w.Open(TempPath("zero_rate.wav"), 0, 2));
  EXPECT_FALSE(w.Open(TempPath("zero_channels.wav"), 48000, 0));
  EXPECT_FALSE(w.Open("/nonexistent-folder/x.wav", 48000, 2));
  const float s[2] = {0, 0};
  // The three failed Open calls must leave the writer closed, so Append and Close fail too.
  EXPECT_FALSE(w.Append(s, 1)); // not open
  EXPECT_FALSE(w.Close());
}

} // namespace
