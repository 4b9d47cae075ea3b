/*
 * Pins the text form of a preset record and the way it is written to disk and read back. The
 * writer's output is compared with text put together by hand and with a stored size and hash, and
 * a saved file is loaded and saved again, because rounding happens on the first write and the
 * second must add none. The file tests make saves fail or replace an open file, to show that the
 * old preset stays whole. The last ones pass awkward names and numbers through the writer and the
 * parser.
 */
#include "presets/PresetJson.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
std::string Repeat(const std::string& item, int count)
{
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + item;
  return out;
}

// One line of the object: the key and its values in brackets. The last key takes no comma.
std::string Line(const char* key, const std::string& values, bool last = false)
{
  return std::string("  \"") + key + "\": [" + values + "]" + (last ? "\n" : ",\n");
}

// Builds the expected text without the writer, so a change there cannot alter both sides. The
// order of the keys is part of what is compared.
std::string DefaultGolden()
{
  // Ten points from 0 to 1 in steps of a ninth, rounded to six digits: 4 / 9 gives 0.444444 and 5
  // / 9 gives 0.555556.
  const std::string morph = "0,0.111111,0.222222,0.333333,0.444444,0.555556,0.666667,0.777778,0.888889,1";
  const std::string table = "0.25,1,0.5,0.75,-1,0.0833,0.524,0.1667,1,0.3333,1,0.4167,0.524,0.5833,-0.524,"
                            "0.6667,-1,0.8333,-1,0.9167,-0.524";
  // The counts are products of the record's dimensions: 49 is 7 * 7 modes, 42 is 6 * 7 phase
  // scales, and 18 is 6 oscillators with 3 stages. A stack is its key count followed by 8 keys of
  // 13 fields, written in full even when the count is 0.
  return "{\n"
         "  \"magic\": \"Zentaril\",\n"
         "  \"version\": 10,\n"
         "  \"name\": \"\",\n" +
         Line("params", Repeat("0", 413)) + Line("ampMode", Repeat("0", 49)) + Line("phaseScale", Repeat("0", 42)) +
         Line("tuningTable", "0,1,2,3,4,5,6,7,8,9,10,11") + Line("cosineFlip", Repeat("0", 6)) +
         Line("cosineMod", Repeat("0", 6)) + Line("showTable", Repeat("0", 6)) +
         Line("oscEnvHandles", Repeat("0.25,0.25,0.75,0.75,0.1,0.1,0.9,0.9", 18)) +
         Line("monoEnvHandles", Repeat("0.25,0.25,0.75,0.75,0.1,0.1,0.9,0.9", 3)) +
         Line("oscDecayHandles", Repeat("1,0.5,0.5,-0.1,0.1,0.1,-0.1,0.2,-0.2,-0.2,0.2,0.01", 6)) +
         Line("oscAttackHiVel", Repeat("0", 6)) + Line("spdAttackHiVel", "0") +
         Line("oscTableHandles", Repeat(table, 6)) + Line("morphFirst", Repeat(morph, 6)) +
         Line("morphLast", Repeat(morph, 6)) + Line("morphRoundFirst", Repeat("0", 6)) +
         Line("morphRoundLast", Repeat("0", 6)) +
         Line("oscKlsHandles", Repeat("0.5,0.5,0.5,0.2,0.5,0.35,0.5,0.65,0.5,0.8,0.5", 6)) +
         Line("modRouting", Repeat("1,0", 48)) + Line("stripModScale", Repeat("50", 7)) +
         Line("oscStripMute", Repeat("0", 6)) + Line("userCC", "-1,-1,-1") +
         Line("spaceStack", Repeat("0," + Repeat("0,2,0,0,255,0,0,0,0,0,0,0,0", 8), 6), true) + "}\n";
}

// Changes at least one element of each list in the text, often the first or the last, so that a
// wrong offset or a swapped list shows.
ZentarilPreset ChangedRecord()
{
  ZentarilPreset r;
  for (int i = 0; i < kPresetNumParams; ++i) r.params[i] = i * 0.5 - 3.0;
  // Has more than six significant digits, so it is written as 1.23457e+08. The next two values
  // check a negative exponent and the sign of zero.
  r.params[1] = 123456789.0;
  r.params[2] = 1e-7;
  r.params[3] = -0.0;
  r.params[402] = 440.0; // setup values are written as 0
  r.ampMode[48] = 2;
  r.phaseScale[0] = 4;
  r.tuningTable[11] = 11.5;
  r.cosineFlip[5] = 1;
  r.cosineMod[0] = 1;
  r.showTable[3] = 2;
  r.oscEnvHandles[5][2][7] = 0.3f;
  r.monoEnvHandles[1][0] = 0.7f;
  r.oscDecayHandles[2][11] = 0.5f;
  r.oscAttackHiVel[4] = 0.25f;
  r.spdAttackHiVel = 0.75f;
  r.oscTableHandles[1][1] = -0.5f;
  r.morphFirst[0][3] = 0.4f;
  // The roundness shares the array with the ten points but is written to a list of its own,
  // morphRoundLast.
  r.morphLast[5][kMorphRoundnessIndex] = 1.5f;
  r.morphFirst[2][kMorphRoundnessIndex] = 0.5f;
  r.oscKlsHandles[3][2] = 0.9f;
  r.modRouting[47] = ModRoute{65535, 18, 0};
  r.stripModScale[6] = -100.0;
  r.oscStripMute[2] = 1;
  r.userCC[1] = 74;
  r.spaceStackCount[1] = 2;
  SpaceKeyImageSet(r.spaceStack[1][0], SpaceKeyField::mode, 1);
  SpaceKeyImageSet(r.spaceStack[1][0], SpaceKeyField::year, -44);
  SpaceKeyImageSet(r.spaceStack[1][0], SpaceKeyField::latE2, -6600);
  SpaceKeyImageSet(r.spaceStack[1][1], SpaceKeyField::planetExtra, 2147483647);
  return r;
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at line ends; a rest without one would be dropped, so the text has to end with a line
  // end for its last line to count.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

TEST(PresetJson, DefaultRecordGivesTheGoldenText)
{
  const std::string text = ZentarilPresetJsonText(ZentarilPreset(), "");
  EXPECT_EQ(text, DefaultGolden());
  // An opening brace, three header lines, 23 lists and a closing brace.
  EXPECT_EQ(Lines(text).size(), 28u);
  // A null name is written like an empty one.
  EXPECT_EQ(ZentarilPresetJsonText(ZentarilPreset(), nullptr), text);
}

TEST(PresetJson, ChangedRecordWritesItsValues)
{
  // The name holds quotes, a backslash, a tab and a two-byte UTF-8 letter. The first three are
  // escaped and the letter's bytes pass through unchanged.
  const std::vector<std::string> lines = Lines(ZentarilPresetJsonText(ChangedRecord(), "My \"Pad\"\\\t\xC3\xA9"));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[3], "  \"name\": \"My \\\"Pad\\\"\\\\\\u0009\xC3\xA9\",");
  // Parameter 0 is 0 * 0.5 - 3 = -3 and parameter 4 is -1; between them stand the three special
  // values set by hand.
  EXPECT_EQ(lines[4].rfind("  \"params\": [-3,1.23457e+08,1e-07,-0,-1,", 0), 0u);
  // Parameter 401 gives 197.5 and 412 gives 203. The ten zeros between them are the setup
  // parameters 402 to 411, the first of which held 440.
  EXPECT_NE(lines[4].find(",197.5,0,0,0,0,0,0,0,0,0,0,203]"), std::string::npos) << "setup written as 0";
  EXPECT_NE(lines[5].find(",2]"), std::string::npos);
  EXPECT_EQ(lines[6].rfind("  \"phaseScale\": [4,0", 0), 0u);
  EXPECT_NE(lines[7].find(",10,11.5]"), std::string::npos);
  EXPECT_EQ(lines[8], "  \"cosineFlip\": [0,0,0,0,0,1],");
  EXPECT_EQ(lines[10], "  \"showTable\": [0,0,0,2,0,0],");
  EXPECT_NE(lines[11].find(",0.9,0.3]"), std::string::npos);
  EXPECT_EQ(lines[15], "  \"spdAttackHiVel\": [0.75],");
  EXPECT_EQ(lines[20], "  \"morphRoundLast\": [0,0,0,0,0,1.5],");
  EXPECT_EQ(lines[19], "  \"morphRoundFirst\": [0,0,0.5,0,0,0],");
  EXPECT_NE(lines[22].find(",65535,18]"), std::string::npos);
  EXPECT_EQ(lines[23], "  \"stripModScale\": [50,50,50,50,50,50,-100],");
  EXPECT_EQ(lines[25], "  \"userCC\": [-1,74,-1],");
  // The leading 2 is the count of stack 1. Then come the 13 fields of its first key, with mode 1,
  // year -44 and latE2 -6600, and those of its second, with planetExtra at the largest 32-bit
  // value.
  EXPECT_NE(lines[26].find(",2,1,2,0,0,255,0,-44,0,0,0,-6600,0,0,0,2,0,0,255,0,0,0,0,0,0,2147483647,0,"),
            std::string::npos);
  EXPECT_EQ(lines[27], "}");
}

// Every byte of every field set, as a saved file would carry it.
ZentarilPreset EveryFieldRecord()
{
  ZentarilPreset r;
  // One counter runs through many of the fields, so they start at different points of their
  // cycles. The order of the loops decides the values: moving one changes the text and its hash.
  int n = 0;
  // Setup parameters stay 0, since that is what the writer puts out for them. The others are
  // multiples of 0.125 that six digits hold exactly.
  for (int i = 0; i < kPresetNumParams; ++i)
    r.params[i] = i >= kPresetSetupFirst && i <= kPresetSetupLast ? 0.0 : 0.125 * i - 7.0;
  // Gives multiples of 0.25 from -1 to 1, which a float and the text both hold exactly, so reading
  // back cannot shift them.
  const auto quarter = [&n] { return static_cast<float>(n++ % 9) * 0.25f - 1.0f; };
  for (uint8_t& mode : r.ampMode) mode = static_cast<uint8_t>(n++ % 3);
  for (uint8_t& scale : r.phaseScale) scale = static_cast<uint8_t>(n++ % 5);
  for (int d = 0; d < 12; ++d) r.tuningTable[d] = d + 0.5 * (d % 3);
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    r.cosineFlip[k] = static_cast<uint8_t>(k % 2);
    r.cosineMod[k] = static_cast<uint8_t>((k + 1) % 2);
    r.showTable[k] = static_cast<uint8_t>(k % 3);
    r.oscStripMute[k] = static_cast<uint8_t>(k / 3);
    r.oscAttackHiVel[k] = quarter();
    // The counts run from 1 to 6 while all eight keys are filled, so keys past the count are
    // pinned as well.
    r.spaceStackCount[k] = static_cast<uint8_t>(k + 1);
    for (int e = 0; e < kPresetStackDepth; ++e)
      for (int f = 0; f < kSpaceKeyFieldCount; ++f)
        SpaceKeyImageSet(r.spaceStack[k][e], static_cast<SpaceKeyField>(f), (n++ % 200) - 100);
  }
  for (auto& osc : r.oscEnvHandles)
    for (auto& stage : osc)
      for (float& h : stage) h = quarter();
  for (auto& stage : r.monoEnvHandles)
    for (float& h : stage) h = quarter();
  for (auto& osc : r.oscDecayHandles)
    for (float& h : osc) h = quarter();
  r.spdAttackHiVel = 0.625f;
  for (auto& osc : r.oscTableHandles)
    for (float& h : osc) h = quarter() * 3.0f;
  for (auto* points : {&r.morphFirst, &r.morphLast})
    for (auto& osc : *points)
      for (float& point : osc) point = quarter();
  for (auto& osc : r.oscKlsHandles)
    for (float& h : osc) h = quarter();
  // The largest mask is 47 * 1301 = 61147, which still fits in 16 bits.
  for (int route = 0; route < kNumModRoutes; ++route)
    r.modRouting[route] = ModRoute{static_cast<uint16_t>(route * 1301), static_cast<uint8_t>(route % 19), 0};
  for (int s = 0; s < 7; ++s) r.stripModScale[s] = 12.5 * s - 25.0;
  for (int c = 0; c < 3; ++c) r.userCC[c] = 20 + c;
  return r;
}

// 64-bit FNV-1a of the text.
uint64_t Fingerprint(const std::string& text)
{
  uint64_t hash = 14695981039346656037ull;
  // The cast keeps bytes from 128 up from being sign-extended where char is signed, which would
  // give another hash. The product wraps at 64 bits, as this hash requires.
  for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

// The text is a stored format: a record with every field set must keep the exact text it
// had when this fingerprint was taken, and reading it must write it back byte for byte.
TEST(PresetJson, EveryFieldTextStaysAsPinned)
{
  const std::string text = ZentarilPresetJsonText(EveryFieldRecord(), "every field");
  // Checked apart from the hash because it narrows down a failure: another size means text was
  // added or lost, the same size that characters changed.
  EXPECT_EQ(text.size(), 8135u);
  EXPECT_EQ(Fingerprint(text), 0xb2e8c5b2113438cfull) << std::hex << Fingerprint(text);
  // Starts from the defaults, so a field the parser skipped would show up as a difference in the
  // second text.
  ZentarilPreset loaded;
  ASSERT_TRUE(ZentarilParsePresetJson(text, loaded));
  EXPECT_EQ(ZentarilPresetJsonText(loaded, "every field"), text);
}

TEST(PresetJson, StackCountIsLimitedWhenWritten)
{
  ZentarilPreset r;
  r.spaceStackCount[0] = 200;
  const std::string text = ZentarilPresetJsonText(r, "");
  // The count is cut from 200 to the eight keys a stack can hold.
  EXPECT_NE(text.find("\"spaceStack\": [8,"), std::string::npos);
}

TEST(PresetJson, SaveLoadSaveIsByteIdentical)
{
  TempFolder folder;
  const std::string first = folder.File("a.zenp");
  const std::string second = folder.File("b.zenp");
  ASSERT_TRUE(SaveZentarilPresetJson(first.c_str(), ChangedRecord(), "round trip"));
  ZentarilPreset loaded;
  ASSERT_TRUE(LoadZentarilPresetJson(first.c_str(), loaded));
  ASSERT_TRUE(SaveZentarilPresetJson(second.c_str(), loaded, "round trip"));
  // The files are compared and not just the records, because 123456789 loses digits on the first
  // write; the rounded 1.23457e+08 must then write itself again unchanged.
  EXPECT_EQ(ReadTestFile(first), ReadTestFile(second));

  const ZentarilPreset changed = ChangedRecord();
  // 7 * 0.5 - 3 = 0.5 needs no rounding, so it can be compared directly.
  EXPECT_EQ(loaded.params[7], changed.params[7]);
  EXPECT_EQ(loaded.params[402], 0.0) << "the loading record's own setup value stays";
  EXPECT_EQ(loaded.modRouting[47].sourceMask, 65535);
  EXPECT_EQ(SpaceKeyImageGet(loaded.spaceStack[1][0], SpaceKeyField::year), -44);
  EXPECT_EQ(SpaceKeyImageGet(loaded.spaceStack[1][1], SpaceKeyField::planetExtra), 2147483647);
  EXPECT_EQ(folder.EntryCount(), 2) << "no temporary file is left behind";
}

TEST(PresetJson, LongPresetNamesCanBeSaved)
{
  TempFolder folder;
  // 250 letters and the five characters of .zenp make 255, the usual limit for one file name on
  // Linux. A temporary name made by adding to this one would be too long and the save would fail.
  const std::string path = folder.File(std::string(250, 'n') + ".zenp");
  EXPECT_TRUE(SaveZentarilPresetJson(path.c_str(), ZentarilPreset(), ""));
  EXPECT_EQ(ReadTestFile(path), DefaultGolden());
  EXPECT_EQ(folder.EntryCount(), 1);
}

TEST(PresetJson, SaveReportsAFolderThatCannotBeWritten)
{
  TempFolder folder;
  // The parent folder is missing, and a save must report that instead of creating it.
  EXPECT_FALSE(SaveZentarilPresetJson(folder.File("missing/x.zenp").c_str(), ZentarilPreset(), ""));
  EXPECT_FALSE(SaveZentarilPresetJson(folder.Path().c_str(), ZentarilPreset(), "")) << "a folder is no file";
  EXPECT_FALSE(SaveZentarilPresetJson(nullptr, ZentarilPreset(), ""));
  EXPECT_FALSE(SaveZentarilPresetJson("", ZentarilPreset(), ""));
}

// A write that fails half-way (here: the file-size limit) must be reported and must leave
// the earlier preset whole.
TEST(PresetJson, FailedWriteKeepsTheOldPresetAndReportsFailure)
{
  TempFolder folder;
  const std::string path = folder.File("keep.zenp");
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), ZentarilPreset(), "old"));
  const std::string before = ReadTestFile(path);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error that the save can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // Only the soft limit is lowered, because an ordinary process could not raise the hard one
  // again. 1000 bytes is less than the params list alone needs, so the write breaks off part-way.
  tight.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  // The result is kept and checked only after the limit and the handler are restored, so a failing
  // check cannot leave them in place for later tests.
  const bool saved_ok = SaveZentarilPresetJson(path.c_str(), ChangedRecord(), "new");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadTestFile(path), before);
  EXPECT_EQ(folder.EntryCount(), 1) << "the temporary file is removed";
}

TEST(PresetJson, ReplacingAPresetNeverTruncatesTheOldFileInPlace)
{
  TempFolder folder;
  const std::string path = folder.File("p.zenp");
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), ZentarilPreset(), "old"));
  const std::string before = ReadTestFile(path);
  // A reader that opened the old preset keeps seeing it whole while it is replaced.
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), ChangedRecord(), "new"));
  // Ten bytes of extra room let a longer text in the open file show up instead of being cut to the
  // expected length.
  std::string seen(before.size() + 10, '\0');
  const ssize_t got = ::pread(fd, seen.data(), seen.size(), 0);
  ::close(fd);
  ASSERT_GE(got, 0);
  seen.resize(static_cast<size_t>(got));
  // Renaming a new file over the old one leaves this descriptor on the old contents. Writing in
  // place would show the new text here.
  EXPECT_EQ(seen, before);
  EXPECT_NE(ReadTestFile(path), before);
}

TEST(PresetJson, ParsedNamesNeverStandInForKeys)
{
  // Every key name as a preset name: the reader must still find the real keys.
  for (const char* name : {"params", "version", "ampMode", "oscDecayHandles", "\"spaceStack\": [1,2]",
                           "\"params\": [1,2,3], \"x", "userCC"})
  {
    ZentarilPreset changed = ChangedRecord();
    const std::string text = ZentarilPresetJsonText(changed, name);
    ZentarilPreset loaded;
    ASSERT_TRUE(ZentarilParsePresetJson(text, loaded)) << name;
    // The real first value is -3; taking the list inside the name would give 1.
    EXPECT_EQ(loaded.params[0], changed.params[0]) << name;
    EXPECT_EQ(loaded.ampMode[48], 2) << name;
    EXPECT_EQ(loaded.userCC[1], 74) << name;
    EXPECT_EQ(loaded.spaceStackCount[1], 2) << name;
  }
  // A hand-written file with a key-like name placed before the real keys.
  const std::string text = ZentarilPresetJsonText(ChangedRecord(), "");
  std::string moved = text;
  // Replacing zero characters inserts the line. A reader that took the value ampMode for the key
  // would go on to the list inside the note and read 9 where 0 is expected.
  moved.replace(moved.find("  \"magic\""), 0, "  \"name\": \"ampMode\", \"note\": \"[9,9,9]\",\n");
  ZentarilPreset loaded;
  ASSERT_TRUE(ZentarilParsePresetJson(moved, loaded));
  EXPECT_EQ(loaded.ampMode[0], 0);
  EXPECT_EQ(loaded.ampMode[48], 2);
}

// NaN in a record must not come back as text the reader refuses or as a NaN.
TEST(PresetJson, NonFiniteRecordValuesAreWrittenAsDefaults)
{
  ZentarilPreset r;
  r.params[5] = std::numeric_limits<double>::quiet_NaN();
  r.oscEnvHandles[0][0][0] = std::numeric_limits<float>::infinity();
  r.stripModScale[0] = -std::numeric_limits<double>::infinity();
  const std::string text = ZentarilPresetJsonText(r, "");
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  ZentarilPreset loaded;
  // Set to 9 so that the 0 checked below has to come from the text and not from an untouched
  // record.
  loaded.params[5] = 9.0;
  ASSERT_TRUE(ZentarilParsePresetJson(text, loaded));
  EXPECT_EQ(loaded.params[5], 0.0);
  // Each value falls back to the default of its own field: 0 for the parameter, 0.25 for this
  // handle and 50 for the scale.
  EXPECT_EQ(loaded.oscEnvHandles[0][0][0], 0.25f);
  EXPECT_EQ(loaded.stripModScale[0], 50.0);
}

TEST(PresetJson, NanOrHugeNumbersInAFileNeverReachTheRecord)
{
  const std::string good = ZentarilPresetJsonText(ChangedRecord(), "");
  // Swaps the inside of one list in a fresh copy of the good text, so the edits do not add up. The
  // 5 covers two quotes, colon, space and opening bracket.
  auto replaced = [&](const char* key, const std::string& values) {
    std::string text = good;
    const size_t start = text.find(std::string("\"") + key + "\": [") + std::strlen(key) + 5;
    text.replace(start, text.find(']', start) - start, values);
    return text;
  };
  ZentarilPreset loaded;
  // "nan" is not a number: in params the file is refused, in an optional array the field stays.
  EXPECT_FALSE(ZentarilParsePresetJson(replaced("params", "nan,1"), loaded));
  // A fresh record, so that a value left by an earlier parse cannot pass for a kept default.
  loaded = ZentarilPreset();
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("stripModScale", "nan"), loaded));
  EXPECT_EQ(loaded.stripModScale[0], 50.0);
  // Beyond the float range: the element keeps the record's value.
  loaded = ZentarilPreset();
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("oscEnvHandles", "1e300,-1e300,0.5"), loaded));
  EXPECT_EQ(loaded.oscEnvHandles[0][0][0], 0.25f);
  EXPECT_EQ(loaded.oscEnvHandles[0][0][1], 0.25f);
  // The 0.5 still lands in element 2: a number that is not taken keeps its place in the list.
  EXPECT_EQ(loaded.oscEnvHandles[0][0][2], 0.5f);
  // Huge integers saturate instead of overflowing.
  loaded = ZentarilPreset();
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("userCC", "1e300,-1e300,4294967296"), loaded));
  EXPECT_EQ(loaded.userCC[0], INT32_MAX);
  EXPECT_EQ(loaded.userCC[1], INT32_MIN);
  // 4294967296 is 2 to the power 32, so wrapping would give 0 where the largest value is expected.
  EXPECT_EQ(loaded.userCC[2], INT32_MAX);
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("ampMode", "1e300,-1e300,-1,256"), loaded));
  // Byte fields saturate to 32 bits first and then keep the low byte: 1e300 becomes 7FFFFFFF and
  // then FF, -1e300 becomes 80000000 and then 00. The -1 gives FF and 256 gives 00.
  EXPECT_EQ(loaded.ampMode[0], 0xFF);
  EXPECT_EQ(loaded.ampMode[1], 0x00);
  EXPECT_EQ(loaded.ampMode[2], 0xFF);
  EXPECT_EQ(loaded.ampMode[3], 0x00);
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("spaceStack", "12,0,0,0,0,0,0,99999,0,0,1e99"), loaded));
  // A count above the stack depth is cut to it, here from 12 to 8.
  EXPECT_EQ(loaded.spaceStackCount[0], 8);
  // The year keeps the low 16 bits: 99999 - 65536 = 34463, which is -31073 as a signed value. The
  // 1e99 for lonE2 saturates at the 32-bit limit instead.
  EXPECT_EQ(SpaceKeyImageGet(loaded.spaceStack[0][0], SpaceKeyField::year), static_cast<int16_t>(99999 & 0xFFFF));
  EXPECT_EQ(SpaceKeyImageGet(loaded.spaceStack[0][0], SpaceKeyField::lonE2), INT32_MAX);
  ASSERT_TRUE(ZentarilParsePresetJson(replaced("spaceStack", "-3"), loaded));
  // A negative count becomes 0 and does not wrap round to a large byte.
  EXPECT_EQ(loaded.spaceStackCount[0], 0);
}
} // namespace
