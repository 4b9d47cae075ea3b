/*
 * Checks the Scala tuning file code three ways: the text written for a row, a save and load that
 * gives the row back, and the parsing of well-formed and damaged input. A row holds twelve degrees
 * in semitones, with degree 0 fixed at 0. The parser gives equal values to degrees for which it
 * reads no pitch, whereas a refused file load leaves the caller's row untouched; the tests keep
 * these two behaviours apart.
 */
#include "presets/ScalaFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{
// Converts a frequency ratio to semitones: 2 gives 12, and 3/2 gives 7.01955, the 701.955 cents
// used in the cases below.
double Semis(double ratio) { return 12.0 * std::log2(ratio); }

void JustRow(ZentarilTuningRow& row)
{
  const double ratios[12] = {1,       15.0 / 14, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                             7.0 / 5, 3.0 / 2,   8.0 / 5, 5.0 / 3, 7.0 / 4, 15.0 / 8};
  for (int d = 0; d < 12; ++d) row[d] = Semis(ratios[d]);
}

TEST(ScalaFile, WritesTheDocumentedText)
{
  ZentarilTuningRow row;
  JustRow(row);
  // Degree 0 is implied and not written: the 12 pitch lines are degrees 1 to 11 in cents to five
  // decimals, then the octave 2/1. For 15/14 the row holds 1.1944281 semitones, printed as
  // 119.44281.
  EXPECT_EQ(ZentarilSclText("ji.scl", row), "! ji.scl\n"
                                            "!\n"
                                            "ji\n"
                                            " 12\n"
                                            "!\n"
                                            " 119.44281\n"
                                            " 203.91000\n"
                                            " 315.64129\n"
                                            " 386.31371\n"
                                            " 498.04500\n"
                                            " 582.51219\n"
                                            " 701.95500\n"
                                            " 813.68629\n"
                                            " 884.35871\n"
                                            " 968.82591\n"
                                            " 1088.26871\n"
                                            " 2/1\n");
  EXPECT_EQ(ZentarilSclText("noext", row).substr(0, 16), "! noext\n!\nnoext\n");
  EXPECT_EQ(ZentarilSclText("a.b.scl", row).substr(0, 20), "! a.b.scl\n!\na.b\n 12\n");
}

TEST(ScalaFile, NamesAndExtensions)
{
  EXPECT_EQ(ZentarilSclWithExtension("ji"), "ji.scl");
  EXPECT_EQ(ZentarilSclWithExtension("a"), "a.scl");
  // An extension in capitals counts and is kept as it is; a bare scl without a dot, or another
  // extension, gets .scl added.
  EXPECT_EQ(ZentarilSclWithExtension("X.SCL"), "X.SCL");
  EXPECT_EQ(ZentarilSclWithExtension("scl"), "scl.scl");
  EXPECT_EQ(ZentarilSclWithExtension("t.txt"), "t.txt.scl");
  EXPECT_EQ(ZentarilSclFileName("/home/u/Tuning Tables/ji.scl"), "ji.scl");
  EXPECT_EQ(ZentarilSclFileName("C:\\t\\x.scl"), "x.scl");
  EXPECT_EQ(ZentarilSclFileName("plain"), "plain");
}

TEST(ScalaFile, SaveThenLoadGivesTheRowBack)
{
  TempFolder folder;
  const std::string path = folder.File("ji.scl");
  ZentarilTuningRow row;
  JustRow(row);
  ASSERT_TRUE(ZentarilSaveSclFile(path.c_str(), row));
  EXPECT_EQ(ReadTestFile(path).substr(0, 9), "! ji.scl\n");
  ZentarilTuningRow loaded = {};
  ASSERT_TRUE(ZentarilLoadSclFile(path.c_str(), loaded));
  // Five decimals of a cent round by at most 0.000005 cents, or 5e-8 semitones, which fits this
  // tolerance.
  for (int d = 0; d < 12; ++d) EXPECT_NEAR(loaded[d], row[d], 1e-7) << d;
  EXPECT_FALSE(ZentarilSaveSclFile(folder.File("missing/x.scl").c_str(), row));
}

TEST(ScalaFile, NamesWithLineBreaksAndControlsReloadAsSaved)
{
  TempFolder folder;
  ZentarilTuningRow row;
  for (int d = 0; d < 12; ++d) row[d] = 1.25 * d;
  // Line breaks in a name could pass for file content: the second name carries a 0.5 line, the
  // last a count of 3 and a pitch of 100.0. A leading ! could turn the description into a comment,
  // and the count would then be taken for the description.
  for (const std::string name :
       {"two\nlines.scl", "cr\r\n0.5\n.scl", "tab\tbell\x07\x7f.scl", "!bang.scl", "\n 3\n100.0\n.scl"})
  {
    SCOPED_TRACE(name);
    // Five lines up to the first pitch plus twelve pitches make the expected total; a line break
    // let through from the name would raise it.
    const std::string text = ZentarilSclText(name, row);
    // The name stays on its header and description lines: seventeen lines in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::string path = folder.File(name);
    ASSERT_TRUE(ZentarilSaveSclFile(path.c_str(), row));
    ZentarilTuningRow loaded = {};
    ASSERT_TRUE(ZentarilLoadSclFile(path.c_str(), loaded));
    for (int d = 0; d < 12; ++d) EXPECT_NEAR(loaded[d], row[d], 1e-7) << d;
  }
}

// One parser input and the degrees it should set. An empty map also means that the parser must
// report no pitch read.
struct LoadCase
{
  const char* name;
  std::string text;
  std::map<int, double> degrees; // every other degree keeps its equal value
};

std::string Scale(const std::string& count, const std::string& pitches)
{
  return "! test.scl\n!\nA test scale\n" + count + "\n!\n" + pitches;
}

// Makes 5000 bytes with a line end at least every 50. The two formulas give 0 to 31 and 128 to
// 255, so no ASCII digit, sign or dot can appear.
std::string BinaryNoise()
{
  std::string bytes;
  // High bytes, controls and line ends, with NUL among them: nothing that reads as a number.
  for (int i = 0; i < 5000; ++i)
    bytes += i % 50 == 49 ? '\n' : static_cast<char>(i % 3 == 0 ? (i * 7) % 32 : 128 + (i * 37) % 128);
  return bytes;
}

// The nth pitch line sets degree n, and an unusable line still uses up its degree: after the line
// of 200000 sevens, 3/2 lands on degree 2. Blank and comment lines use none. A dot in the pitch
// itself means cents, otherwise it is a ratio, so 2 is an octave and 0.0/1 is 0 cents. A usable
// count limits the lines taken: in the last case the binary line is the second of 2, so the 3/2
// after it is not read. That string states its length, 8, because it begins with a NUL.
const LoadCase kLoadCases[] = {
  {"twelve ratios, octave ignored",
   Scale(" 12", "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2/1\n"),
   {{1, Semis(16.0 / 15)},
    {2, Semis(9.0 / 8)},
    {3, Semis(6.0 / 5)},
    {4, Semis(5.0 / 4)},
    {5, Semis(4.0 / 3)},
    {6, Semis(45.0 / 32)},
    {7, Semis(3.0 / 2)},
    {8, Semis(8.0 / 5)},
    {9, Semis(5.0 / 3)},
    {10, Semis(9.0 / 5)},
    {11, Semis(15.0 / 8)}}},
  {"cents and a ratio give the same fifth", Scale("2", "701.955\n3/2\n"), {{1, 7.01955}, {2, Semis(1.5)}}},
  {"seven notes fill degrees 1..7",
   Scale("7", "200.\n400.\n500.\n700.\n900.\n1100.\n2/1\n100.\n"),
   {{1, 2}, {2, 4}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {7, 12}}},
  {"whole numbers are ratios", Scale("2", "2\n3\n"), {{1, 12}, {2, Semis(3)}}},
  {"bad pitch lines leave their degree", Scale("5", "0/5\n5/0\nabc\n-3/2\n3/-2\n"), {}},
  {"zero and negative ratios are refused", Scale("3", "0\n-2\n0.0/1\n"), {{3, 0.0}}},
  {"comments, blanks and carriage returns",
   "!x\r\n  ! more\nname\r\n\r\n\t 3 notes\n! c\n 150.0\t\r\n\n 5/4 \n",
   {{1, 1.5}, {2, Semis(1.25)}}},
  {"an empty description line is the description",
   "! e.scl\n!\n\n 11\n!\n101.\n202.\n303.\n404.\n505.\n606.\n707.\n808.\n909.\n1010.\n1111.\n",
   {{1, 1.01},
    {2, 2.02},
    {3, 3.03},
    {4, 4.04},
    {5, 5.05},
    {6, 6.06},
    {7, 7.07},
    {8, 8.08},
    {9, 9.09},
    {10, 10.1},
    {11, 11.11}}},
  {"a blank first line is an empty description", "\r\n 1\n150.0\n", {{1, 1.5}}},
  {"a ratio with a comment holding a dot stays a ratio",
   Scale("2", "3/2 perfect fifth, 701.955 cents.\n5 ! x.y\n"),
   {{1, Semis(1.5)}, {2, Semis(5)}}},
  {"cents with trailing text", Scale("1", "386.3137 major third\n"), {{1, 3.863137}}},
  {"no count reads to the end", Scale("x", "100.\n200.\n300.\n"), {{1, 1}, {2, 2}, {3, 3}}},
  {"negative count reads to the end", Scale("-4", "100.\n200.\n"), {{1, 1}, {2, 2}}},
  {"count stops the reading", Scale("1", "100.\n200.\n"), {{1, 1}}},
  {"huge count", Scale("99999999999999999999999", "150.\n"), {{1, 1.5}}},
  {"missing lines", "! only a comment\n", {}},
  {"description only", "desc\n", {}},
  {"empty file", "", {}},
  {"no final newline", Scale("1", "50."), {{1, 0.5}}},
  {"nan and inf are no numbers", Scale("3", "nan\ninf.\n-inf/2\n"), {}},
  {"overflowing cents are refused", Scale("1", "1e400.\n"), {}},
  {"very long lines",
   Scale("2", std::string(200000, '7') + "\n3/2" + std::string(100000, ' ') + "x\n"),
   {{2, Semis(1.5)}}},
  {"binary data", BinaryNoise(), {}},
  {"binary after a valid start", Scale("2", "100.\n") + std::string("\0\x01\xff\n3/2\n", 8), {{1, 1}}},
};

TEST(ScalaFile, LoadCases)
{
  for (const LoadCase& c : kLoadCases)
  {
    ZentarilTuningRow row;
    // No case expects -99, so a degree the parser fails to write shows up.
    for (double& v : row) v = -99.0;
    const int read = ZentarilParseSclText(c.text, row);
    EXPECT_EQ(read > 0, !c.degrees.empty()) << c.name << ": " << read << " pitches read";
    for (int d = 0; d < 12; ++d)
    {
      const auto found = c.degrees.find(d);
      // Degree 0 is the fixed reference, a listed degree has its own value, and the rest hold
      // their number in semitones: an unlisted degree 4 is 4.0.
      const double expected = d == 0 ? 0.0 : found != c.degrees.end() ? found->second : d;
      if (found != c.degrees.end() || d == 0)
        EXPECT_NEAR(row[d], expected, 1e-9) << c.name << " degree " << d;
      else
        EXPECT_EQ(row[d], expected) << c.name << " degree " << d;
      EXPECT_TRUE(std::isfinite(row[d])) << c.name << " degree " << d;
    }
  }
}

TEST(ScalaFile, UnreadableFilesLeaveTheRowAlone)
{
  TempFolder folder;
  ZentarilTuningRow row;
  for (double& v : row) v = 3.0;
  const std::string huge((1u << 20) + 1, '!');
  ASSERT_TRUE(WriteTestFile(folder.File("huge.scl"), huge));
  const struct
  {
    std::string path;
    const char* reason;
  } cases[] = {
    {folder.File("none.scl"), "cannot be opened: No such file"},
    {folder.Path(), "not a regular file"},
    {folder.File("huge.scl"), "not a Scala file: it is far larger"},
  };
  for (const auto& c : cases)
  {
    std::string why;
    EXPECT_FALSE(ZentarilLoadSclFile(c.path.c_str(), row, &why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
  // A null path is refused too, and the reason argument may be left out. The same row went through
  // all these calls, so the loop below catches a write by any of them.
  EXPECT_FALSE(ZentarilLoadSclFile(nullptr, row));
  for (double v : row) EXPECT_EQ(v, 3.0);
}

TEST(ScalaFile, AFileWithoutAnyPitchIsRefusedWithItsReason)
{
  TempFolder folder;
  std::string noise(3000, '\0');
  uint32_t seed = 12345;
  for (char& c : noise)
  {
    // The fixed seed gives the same bytes in every run. The top byte is taken because the low bits
    // of such a generator repeat after short cycles.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  const struct
  {
    const char* name;
    std::string text;
  } cases[] = {
    {"empty.scl", ""},
    {"random.scl", noise},
    {"counted.scl", "! counted.scl\nno pitches\n 12\nabc\n0/5\n5/0\n-3\n"},
  };
  for (const auto& c : cases)
  {
    ZentarilTuningRow row;
    for (double& v : row) v = 3.0;
    ASSERT_TRUE(WriteTestFile(folder.File(c.name), c.text));
    std::string why;
    EXPECT_FALSE(ZentarilLoadSclFile(folder.File(c.name).c_str(), row, &why)) << c.name;
    EXPECT_NE(why.find("no line in it gives a pitch"), std::string::npos) << c.name << ": " << why;
    for (double v : row) EXPECT_EQ(v, 3.0) << c.name;
  }
  // One usable pitch is enough: the rest keep their equal values, as before.
  ZentarilTuningRow row;
  ASSERT_TRUE(WriteTestFile(folder.File("one.scl"), "one\n 12\nabc\n3/2\n"));
  ASSERT_TRUE(ZentarilLoadSclFile(folder.File("one.scl").c_str(), row));
  // The abc line takes degree 1, so 3/2 sets degree 2. The file ends long before its count of 12
  // is reached, which is accepted.
  EXPECT_NEAR(row[2], Semis(1.5), 1e-9);
  EXPECT_EQ(row[1], 1.0);
}
} // namespace
