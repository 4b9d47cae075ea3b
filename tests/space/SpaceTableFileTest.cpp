/*
 * Checks the reader of space table files against files built from an SpcLayout, whose fields each
 * test changes before writing it to a temporary home. The full reader takes a path and a key that
 * supplies only the curve, and returns either a complete table with guards and scales or null with
 * a reason. The header reader looks at the header alone and leaves the frame count and body
 * unjudged. The last tests skip files and check the guards and the view that voices read.
 */
#include "space/SpaceRegistry.h"
#include "space/SpaceTableFile.h"

#include "SpcFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{

using spctest::SampleValue;
using spctest::SpcLayout;
using spctest::TempHome;

SpaceTableKey Curve(int curve)
{
  SpaceTableKey k;
  k.curve = uint8_t(curve);
  return k;
}

class SpaceTableFileTest : public ::testing::Test
{
protected:
  // Writing under the same name replaces the earlier file, so a test that needs two files at once
  // must name them.
  std::string Write(const SpcLayout& fixture, const char* name = "t.spc")
  {
    const std::string path = (home.Path() / name).string();
    spctest::WriteSpc(path, fixture);
    return path;
  }
  TempHome home;
};

// Maps an array number to its member, so loops can run over arrays. The number must be 0 to 5, as
// nothing checks it.
const std::vector<double>& ArrayOf(const SpaceTable& t, int n)
{
  const std::vector<double>* arrays[6] = {&t.arr0, &t.arr1, &t.arr2, &t.arr3, &t.arr4, &t.arr5};
  return *arrays[n];
}

// Expects samples 1 to length as written, plus guards that wrap round. With 3 frames, index 0
// repeats sample 768, and indices 769 and 770 repeat samples 1 and 2. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectArray(const std::vector<double>& a, int n, int frames)
{
  const size_t length = size_t(frames) * 256;
  ASSERT_EQ(a.size(), length + 3) << "array " << n;
  for (size_t i = 1; i <= length; ++i) ASSERT_EQ(a[i], SampleValue(n, i)) << "array " << n << " sample " << i;
  EXPECT_EQ(a[0], a[length]);
  EXPECT_EQ(a[length + 1], a[1]);
  EXPECT_EQ(a[length + 2], a[2]);
}

TEST_F(SpaceTableFileTest, Array0AloneKeepsTheHeaderScales)
{
  SpcLayout fixture;
  fixture.frames = 3;
  fixture.key.mode = 1;
  fixture.key.planet = 7;
  fixture.key.tune = 1;
  fixture.key.mod = 9;
  fixture.key.modBody = 4;
  fixture.key.year = 1965;
  fixture.key.month = 5;
  fixture.key.day = 10;
  // Negative values here and in modExtra show that these fields are read as signed.
  fixture.key.lonE2 = -512;
  fixture.key.latE2 = 4606;
  fixture.key.planetExtra = 1000;
  fixture.key.modExtra = -3;
  const auto table = SpaceRegistry::ReadWaveBankFile(Write(fixture).c_str(), Curve(3));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->frames, 3);
  ExpectArray(table->arr0, 0, 3);
  EXPECT_TRUE(table->arr1.empty() && table->arr2.empty() && table->arr3.empty() && table->arr4.empty() &&
              table->arr5.empty());
  EXPECT_EQ(table->scale0, 0.5);
  // Scales 1, 2 and 5 are copied from the header even though their arrays are absent. Scales 3 and
  // 4 belong to the pair, which this file lacks, so they keep the default 1.
  EXPECT_EQ(table->scale1, 0.25);
  EXPECT_EQ(table->scale2, 0.125);
  EXPECT_EQ(table->scale5, 8.0);
  EXPECT_EQ(table->scale3, 1.0);
  EXPECT_EQ(table->scale4, 1.0);
  EXPECT_EQ(table->period, 27.3);
  EXPECT_EQ(table->maxDev, 1.5);
  EXPECT_EQ(table->avgDev, 0.75);
  EXPECT_EQ(table->vel, 3.25);
  EXPECT_EQ(table->elli, 0.0625);
  EXPECT_EQ(table->opaqueWord, 0xA1B2C3D4u);
  EXPECT_EQ(table->opaqueBytes[0], 0x10);
  EXPECT_EQ(table->opaqueBytes[15], 0x1F);
  EXPECT_EQ(table->opaqueValue, 42.5);
  SpaceTableKey expectedKey = fixture.key;
  expectedKey.curve = 3; // the header carries no curve: it comes from the request
  EXPECT_EQ(table->key, expectedKey);
  // What the voices read through a raw pointer.
  EXPECT_EQ(table->Array(0), table->arr0.data());
  EXPECT_EQ(table->Array(1), nullptr);
  // The count is 3 x 256 and leaves out the guards.
  EXPECT_EQ(table->SampleCount(), 768);
  EXPECT_EQ(table->Scale(5), 8.0);
}

TEST_F(SpaceTableFileTest, OneFrameGuards)
{
  const auto table = SpaceRegistry::ReadWaveBankFile(Write(SpcLayout{}).c_str(), Curve(0));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->arr0.size(), 259u);
  // With a single frame the wrap stays inside it: the sample before the first is sample 256, and
  // the one after the last is sample 1.
  EXPECT_EQ(table->arr0[0], SampleValue(0, 256));
  EXPECT_EQ(table->arr0[1], SampleValue(0, 1));
  EXPECT_EQ(table->arr0[256], SampleValue(0, 256));
  EXPECT_EQ(table->arr0[257], SampleValue(0, 1));
  EXPECT_EQ(table->arr0[258], SampleValue(0, 2));
}

TEST_F(SpaceTableFileTest, AllArraysInFileOrderAndThePairOnlyForLatitude)
{
  SpcLayout fixture;
  fixture.frames = 2;
  fixture.arr5 = fixture.arr1 = fixture.arr2 = fixture.arr34 = true;
  const std::string path = Write(fixture);
  // Curve 1 is the only one of the two that reads arrays 3 and 4. The same file read with curve 2
  // leaves them empty with unit scales, though both loads get the same key apart from the curve.
  const auto latitude = SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(1));
  const auto distance = SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(2));
  ASSERT_TRUE(latitude && distance);
  for (int n : {0, 5, 1, 2, 3, 4}) ExpectArray(ArrayOf(*latitude, n), n, 2);
  EXPECT_EQ(latitude->scale3, 2.0);
  EXPECT_EQ(latitude->scale4, 4.0);
  EXPECT_TRUE(distance->arr3.empty() && distance->arr4.empty());
  EXPECT_EQ(distance->scale3, 1.0);
  ExpectArray(distance->arr2, 2, 2);
  SpaceTableKey k = latitude->key;
  k.curve = 2;
  EXPECT_EQ(k, distance->key);
}

TEST_F(SpaceTableFileTest, ShortPairLoadsWithoutItButFailsForLatitude)
{
  SpcLayout fixture;
  fixture.arr34 = true;
  // The pair comes last in the file, so the missing sample belongs to it. Curve 0 never reads that
  // far and loads; curve 1 needs the pair and fails.
  fixture.missingSamples = 1;
  const std::string path = Write(fixture);
  EXPECT_TRUE(SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(0)));
  EXPECT_FALSE(SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(1)));
}

TEST_F(SpaceTableFileTest, TrailingBytesAreIgnored)
{
  std::vector<uint8_t> bytes = spctest::BuildSpc(SpcLayout{});
  // Thirteen is not a multiple of 8, so the tail need not even be whole samples.
  bytes.resize(bytes.size() + 13, 0xFF);
  const std::string path = (home.Path() / "tail.spc").string();
  spctest::WriteFile(path, bytes);
  EXPECT_TRUE(SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(0)));
}

TEST_F(SpaceTableFileTest, MalformedFilesAreRefusedWithTheirReason)
{
  struct Row
  {
    const char* name;
    // Each edit changes a fresh default layout, so a row fails for its own fault alone. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    void (*edit)(SpcLayout&);
    const char* reason;
  };
  const Row rows[] = {
    {"wrong magic", [](SpcLayout& s) { s.magic = 0x31435053; }, "not a space table"},
    {"version 14", [](SpcLayout& s) { s.version = 14; }, "space table version 14 is not 15"},
    {"version 16", [](SpcLayout& s) { s.version = 16; }, "space table version 16 is not 15"},
    {"frame count 0", [](SpcLayout& s) { s.frames = 0; }, "frame count 0 is outside 1 to 4096"},
    {"frame count 4097", [](SpcLayout& s) { s.frames = 4097; }, "frame count 4097 is outside"},
    {"frame count negative", [](SpcLayout& s) { s.frames = -1; }, "frame count -1 is outside"},
    {"truncated array 0", [](SpcLayout& s) { s.missingSamples = 1; }, "ends before its 1 frames"},
    {"truncated array 2",
     [](SpcLayout& s) {
       s.arr1 = s.arr2 = true;
       s.missingSamples = 100;
     },
     "ends before"},
    {"body missing",
     [](SpcLayout& s) {
       s.frames = 4096;
       // This is 1,048,576 samples, the whole of array 0, so the file ends right after its header.
       s.missingSamples = 4096 * 256;
     },
     "ends before its 4096"},
    {"NaN scale0", [](SpcLayout& s) { s.scale0 = std::numeric_limits<double>::quiet_NaN(); }, "a scale"},
    {"infinite scale5",
     [](SpcLayout& s) {
       s.arr5 = true;
       s.scale5 = std::numeric_limits<double>::infinity();
     },
     "a scale"},
    {"huge scale1",
     [](SpcLayout& s) {
       s.arr1 = true;
       s.scale1 = 1.0e300;
     },
     "a scale"},
    {"huge negative scale2",
     [](SpcLayout& s) {
       s.arr1 = s.arr2 = true;
       // The limit is on magnitude, so a large negative scale is refused like a large positive
       // one.
       s.scale2 = -1.0e7;
     },
     "a scale"},
  };
  for (const Row& row : rows)
  {
    SpcLayout fixture;
    row.edit(fixture);
    std::string why;
    EXPECT_FALSE(ReadSpaceTableFile(Write(fixture).c_str(), Curve(0), &why)) << row.name;
    // Only part of the message is compared, so the wording around the reason can change freely.
    EXPECT_NE(why.find(row.reason), std::string::npos) << row.name << ": " << why;
  }
  // The header fields of absent arrays are copied, never judged, and the voices'
  // view does not let them spoil the silence of the array they stand for.
  SpcLayout junk;
  junk.scale1 = std::numeric_limits<double>::quiet_NaN();
  junk.scale2 = std::numeric_limits<double>::infinity();
  junk.scale5 = -1.0e300;
  const auto loaded = SpaceRegistry::ReadWaveBankFile(Write(junk).c_str(), Curve(0));
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(std::isnan(loaded->scale1));
  EXPECT_EQ(loaded->scale2, junk.scale2);
  EXPECT_EQ(loaded->scale5, junk.scale5);
  // An absent array stands for silence, and zero times NaN or infinity is NaN, not zero. The view
  // therefore puts 1 in place of the stored scale, while the table keeps the header's value.
  for (int n : {1, 2, 5}) EXPECT_EQ(loaded->view.scale[n], 1.0) << "array " << n;
  EXPECT_EQ(loaded->view.scale[0], junk.scale0);

  // The pair's scales only matter when the pair is read.
  SpcLayout pair;
  pair.arr34 = true;
  pair.scale3 = std::numeric_limits<double>::quiet_NaN();
  const std::string path = Write(pair);
  EXPECT_TRUE(SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(0)));
  EXPECT_FALSE(SpaceRegistry::ReadWaveBankFile(path.c_str(), Curve(1)));
}

TEST_F(SpaceTableFileTest, NonFiniteSamplesAreRefused)
{
  std::vector<uint8_t> bytes = spctest::BuildSpc(SpcLayout{});
  // The header takes 216 bytes and each sample 8, so this overwrites the 101st sample of array 0.
  spctest::PutF64(bytes, 216 + 8 * 100, std::numeric_limits<double>::quiet_NaN());
  const std::string path = (home.Path() / "nan.spc").string();
  spctest::WriteFile(path, bytes);
  std::string why;
  EXPECT_FALSE(ReadSpaceTableFile(path.c_str(), Curve(0), &why));
  EXPECT_NE(why.find("a sample is not finite"), std::string::npos) << why;
}

TEST_F(SpaceTableFileTest, ShortHeaderAndOddPathsAreRefused)
{
  std::vector<uint8_t> bytes = spctest::BuildSpc(SpcLayout{});
  // One byte less than a full header.
  bytes.resize(215);
  const std::string shortPath = (home.Path() / "short.spc").string();
  spctest::WriteFile(shortPath, bytes);
  const std::string dir = (home.Path() / "dir.spc").string();
  // On POSIX a directory can be opened for reading, so a successful open alone does not prove that
  // the path is a table file.
  std::filesystem::create_directories(dir);
  const std::string fifo = (home.Path() / "fifo.spc").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO has no writer: a blocking open would hang here.
  for (const char* path : {shortPath.c_str(), dir.c_str(), fifo.c_str(), "/dev/null", "/dev/zero", "/nonexistent/x.spc",
                           "", static_cast<const char*>(nullptr)})
  {
    // Both readers get every path, since each opens files on its own account. An empty or null
    // path is an ordinary failure, not a precondition the caller must meet.
    EXPECT_FALSE(SpaceRegistry::ReadWaveBankFile(path, Curve(0))) << (path ? path : "null");
    SpaceFileHeader header;
    EXPECT_FALSE(ReadSpaceFileHeader(path, header)) << (path ? path : "null");
  }
}

TEST_F(SpaceTableFileTest, HeaderAloneForTheCatalogue)
{
  SpcLayout fixture;
  fixture.frames = 4096;
  fixture.arr1 = true;
  fixture.key.planet = 9;
  fixture.key.tune = 1;
  // Two arrays of 4096 x 256 samples are left out, so only the header remains. The header reader
  // must accept it, because it does not compare the file's size with the arrays announced.
  fixture.missingSamples = 4096 * 256 * 2; // header only
  SpaceFileHeader header;
  ASSERT_TRUE(ReadSpaceFileHeader(Write(fixture).c_str(), header));
  EXPECT_EQ(header.frames, 4096);
  EXPECT_TRUE(header.hasArr1);
  EXPECT_FALSE(header.hasArr5);
  EXPECT_EQ(header.key.planet, 9);
  EXPECT_EQ(header.key.tune, 1);
  EXPECT_EQ(header.period, 27.3);

  SpcLayout zero;
  zero.frames = 0;
  ASSERT_TRUE(ReadSpaceFileHeader(Write(zero, "zero.spc").c_str(), header)) << "frames are the reader's concern";
  EXPECT_EQ(header.frames, 0);
  zero.version = 16;
  // The version is still checked, because the layout of the other fields depends on it.
  EXPECT_FALSE(ReadSpaceFileHeader(Write(zero, "v16.spc").c_str(), header));
}

TEST(SpaceTable, FillSpaceGuardsCoversEveryPresentArray)
{
  SpaceTable table;
  table.frames = 1;
  table.arr0.assign(259, 0.0);
  table.arr4.assign(259, 0.0);
  for (size_t i = 1; i <= 256; ++i)
  {
    table.arr0[i] = double(i);
    table.arr4[i] = -double(i);
  }
  // One call fills the guards and then builds the view. The view points straight into the vectors,
  // so resizing an array afterwards would leave it dangling.
  FillSpaceGuards(table);
  EXPECT_EQ(table.arr0[0], 256.0);
  EXPECT_EQ(table.arr0[257], 1.0);
  EXPECT_EQ(table.arr0[258], 2.0);
  EXPECT_EQ(table.arr4[0], -256.0);
  EXPECT_EQ(table.arr4[258], -2.0);
  EXPECT_TRUE(table.arr1.empty());

  // The voices' view of the finished table.
  EXPECT_EQ(table.view.frames, 1);
  EXPECT_EQ(table.view.arr[0], table.arr0.data());
  EXPECT_EQ(table.view.arr[4], table.arr4.data());
  // An absent array shows as a null pointer, which a reader of the view must test for.
  EXPECT_EQ(table.view.arr[1], nullptr);
  EXPECT_EQ(table.view.scale[4], table.scale4);
}

TEST(SpaceTable, ViewShowsNoTableWithoutAFullFirstArray)
{
  SpaceTable table;
  table.frames = 2;
  // Two frames need 2 x 256 + 3 = 515 values and only 259 are present. The view then reports no
  // array and no frames, so a voice does not read past the end.
  table.arr0.assign(259, 1.0); // one frame's worth for two frames
  FillSpaceGuards(table);
  EXPECT_EQ(table.view.arr[0], nullptr);
  EXPECT_EQ(table.view.frames, 0);
}

} // namespace
