/*
 * Checks how preset text of versions 4 to 10, and text that is cut, reordered or wrongly typed, is
 * read into a record. The tests take the current writer's text, mostly edit it through PresetText
 * to look older or damaged, and parse it. The version number decides which keys are read, whatever
 * else the text holds. A bad required list refuses the text, while a bad optional one leaves its
 * field alone.
 */
#include "presets/KlsHandlesBuild.h"
#include "presets/PresetJson.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Indices into params: the sustain is at 37, and the five key-scaling values run from the break
// point at 41 to the right curve at 45.
constexpr int kOsc0Sustain = 27 + 10;
constexpr int kOsc0KbdBreak = 27 + 14;

// Files are made from the writer's text and edited the way older versions looked.
class PresetText
{
public:
  explicit PresetText(const ZentarilPreset& record) : mText(ZentarilPresetJsonText(record, "")) {}

  // The quoted key, colon and space are 11 characters, so the number starts there and ends at the
  // next comma. The key must still be in the text.
  PresetText& Version(int version)
  {
    const size_t at = mText.find("\"version\": ") + 11;
    mText.replace(at, mText.find(',', at) - at, std::to_string(version));
    return *this;
  }
  // Cuts from the two leading spaces through the line end, relying on the writer's one line for
  // each key. Use it for any key but the last, whose removal would leave the line before it ending
  // in a comma.
  PresetText& Remove(const char* key)
  {
    const size_t start = mText.find(std::string("  \"") + key + "\"");
    EXPECT_NE(start, std::string::npos) << key;
    mText.erase(start, mText.find('\n', start) + 1 - start);
    return *this;
  }
  PresetText& Values(const char* key, const std::string& values)
  {
    // Two quotes, colon, space and bracket add 5 to the key's length, which gives the first
    // character inside the list. The list ends at the next closing bracket.
    const size_t start = mText.find(std::string("\"") + key + "\": [") + std::strlen(key) + 5;
    mText.replace(start, mText.find(']', start) - start, values);
    return *this;
  }
  const std::string& Text() const { return mText; }

private:
  std::string mText;
};

// The fields that depend on the version all differ from their defaults here, so a key that was
// read can be told from one that was skipped.
ZentarilPreset Source()
{
  ZentarilPreset r;
  for (int i = 0; i < kPresetNumParams; ++i) r.params[i] = 1.0 + i % 7;
  r.params[kOsc0KbdBreak] = 48;
  r.params[kOsc0KbdBreak + 1] = 40;  // left depth
  r.params[kOsc0KbdBreak + 2] = -30; // right depth
  r.params[kOsc0KbdBreak + 3] = 100; // left curve
  r.params[kOsc0KbdBreak + 4] = -50; // right curve
  r.oscKlsHandles[0][0] = 0.123f;
  r.modRouting[3] = ModRoute{7, 5, 0};
  r.userCC[0] = 11;
  r.stripModScale[0] = -20.0;
  r.oscStripMute[1] = 1;
  r.spaceStackCount[0] = 1;
  r.oscAttackHiVel[0] = 0.5f;
  r.spdAttackHiVel = 0.25f;
  return r;
}

ZentarilPreset Load(const std::string& text)
{
  ZentarilPreset loaded;
  // A refused text is recorded as a failure but the record is still returned, so the caller's own
  // checks run as well.
  EXPECT_TRUE(ZentarilParsePresetJson(text, loaded));
  return loaded;
}

TEST(PresetJsonVersions, RefusedTextsSayWhy)
{
  // The text cut at 40 characters ends right after the version number: 2 for the brace line, 23
  // for the magic line and 15 for the version up to its 10. So the version is accepted and params
  // is the first thing missing.
  const struct
  {
    std::string text;
    const char* reason;
  } cases[] = {
    {PresetText(Source()).Version(3).Text(), "preset version 3 is not one this Zentaril reads (4 to 10)"},
    {PresetText(Source()).Version(11).Text(), "preset version 11 is not one"},
    {PresetText(Source()).Version(-1).Text(), "preset version -1 is not one"},
    {PresetText(Source()).Version(0).Text(), "preset version 0 is not one"},
    {PresetText(Source()).Remove("version").Text(), "not a preset file: it has no version"},
    {PresetText(Source()).Values("params", "").Text().substr(0, 40), "\"params\" list is missing or damaged"},
    {PresetText(Source()).Remove("ampMode").Text(), "\"ampMode\" list is missing or damaged"},
  };
  for (const auto& c : cases)
  {
    ZentarilPreset loaded;
    std::string why;
    EXPECT_FALSE(ZentarilParsePresetJson(c.text, loaded, &why)) << c.reason;
    // A part is enough to match, so the later version entries can leave out the range that the
    // first one spells out.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  ZentarilPreset loaded;
  // The magic key is not required; without a version, by contrast, the text is refused above.
  EXPECT_TRUE(ZentarilParsePresetJson(PresetText(Source()).Remove("magic").Text(), loaded));
}

TEST(PresetJsonVersions, VersionFourBuildsKeyScalingFromParameters)
{
  // The oscKlsHandles list stays in the text with its 0.123, and version 4 must pass over it and
  // build the handles from parameters 41 to 45.
  const ZentarilPreset loaded =
    Load(PresetText(Source()).Version(4).Remove("oscAttackHiVel").Remove("spdAttackHiVel").Text());
  float expected[11];
  ZentarilBuildKlsHandles(48, 40, -30, 100, -50, expected);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(loaded.oscKlsHandles[0][i], expected[i]) << i;
  const ZentarilPreset defaults;
  EXPECT_EQ(loaded.modRouting[3].sourceMask, defaults.modRouting[3].sourceMask) << "v4 reads no routes";
  EXPECT_EQ(loaded.userCC[0], -1);
  EXPECT_EQ(loaded.spaceStackCount[0], 0);
  EXPECT_EQ(loaded.oscAttackHiVel[0], 0.0f);
}

TEST(PresetJsonVersions, EachVersionReadsItsKeysOnly)
{
  // Version 6 adds routes and userCC, 7 the strips, 8 the stacks and 10 the HiVel values; 9 adds
  // none of these. The texts hold all the keys, so the version number alone makes the difference.
  const struct
  {
    int version;
    bool routes, strips, stacks, hiVel;
  } cases[] = {{5, false, false, false, false}, {6, true, false, false, false}, {7, true, true, false, false},
               {8, true, true, true, false},    {9, true, true, true, false},   {10, true, true, true, true}};
  for (const auto& c : cases)
  {
    const ZentarilPreset loaded = Load(PresetText(Source()).Version(c.version).Text());
    EXPECT_EQ(loaded.oscKlsHandles[0][0], 0.123f) << c.version;
    EXPECT_EQ(loaded.modRouting[3].sourceMask == 7, c.routes) << c.version;
    EXPECT_EQ(loaded.userCC[0] == 11, c.routes) << c.version;
    EXPECT_EQ(loaded.stripModScale[0] == -20.0, c.strips) << c.version;
    EXPECT_EQ(loaded.oscStripMute[1] == 1, c.strips) << c.version;
    EXPECT_EQ(loaded.spaceStackCount[0] == 1, c.stacks) << c.version;
    EXPECT_EQ(loaded.oscAttackHiVel[0] == 0.5f, c.hiVel) << c.version;
    EXPECT_EQ(loaded.spdAttackHiVel == 0.25f, c.hiVel) << c.version;
  }
}

TEST(PresetJsonVersions, OlderDecayArrayTakesSustainFromTheParameter)
{
  std::string decay66;
  // 66 values are six oscillators with 11 handles each, one fewer than the 12 of the record.
  // Handle 1 of each group is 0.05 and handle 10 is 0.5.
  for (int i = 0; i < 66; ++i) decay66.append(i ? "," : "").append(std::to_string(i % 11 * 0.05));
  // The missing twelfth handle is the sustain divided by 100 and held between 0.01 and 0.99, so
  // 100 gives 0.99, 0 gives 0.01 and 50 gives 0.5.
  for (const auto& [sustain, expected] : {std::pair{100.0, 0.99f}, {0.0, 0.01f}, {50.0, 0.5f}})
  {
    ZentarilPreset source = Source();
    source.params[kOsc0Sustain] = sustain;
    const ZentarilPreset loaded = Load(PresetText(source).Version(7).Values("oscDecayHandles", decay66).Text());
    EXPECT_EQ(loaded.oscDecayHandles[0][11], expected) << sustain;
    EXPECT_FLOAT_EQ(loaded.oscDecayHandles[0][10], 0.5f);
    // This is element 5 * 11 + 1 = 56 of the text. Reading in steps of 12 would take element 61
    // and give 0.3.
    EXPECT_FLOAT_EQ(loaded.oscDecayHandles[5][1], 0.05f);
  }
}

TEST(PresetJsonVersions, OptionalAndRequiredArraysFailDifferently)
{
  const ZentarilPreset defaults;
  ZentarilPreset loaded;
  // 70 decay values: ignored. A bad piece in an optional array: the field stays.
  std::string decay70 = "0";
  for (int i = 1; i < 70; ++i) decay70 += ",0.3";
  // 70 is neither 6 * 11 nor 6 * 12, so neither layout fits. In cosineMod the leading 1 is good,
  // but the bad piece after it discards the whole list.
  loaded = Load(PresetText(Source()).Values("oscDecayHandles", decay70).Values("cosineMod", "1,x").Text());
  EXPECT_EQ(loaded.oscDecayHandles[0][0], defaults.oscDecayHandles[0][0]);
  EXPECT_EQ(loaded.cosineMod[0], 0);
  // A bad piece in a required array fails the load; so does a missing one.
  EXPECT_FALSE(ZentarilParsePresetJson(PresetText(Source()).Values("morphLast", "0,,1").Text(), loaded));
  EXPECT_FALSE(ZentarilParsePresetJson(PresetText(Source()).Remove("oscEnvHandles").Text(), loaded));
  // Short optional arrays fill the rest with their prefill.
  loaded = Load(PresetText(Source()).Values("userCC", "5").Values("stripModScale", "1,2").Text());
  EXPECT_EQ(loaded.userCC[0], 5);
  EXPECT_EQ(loaded.userCC[1], -1);
  EXPECT_EQ(loaded.stripModScale[1], 2.0);
  EXPECT_EQ(loaded.stripModScale[2], 50.0);
  // A trailing comma closes a list; values beyond the count are ignored.
  loaded = Load(PresetText(Source()).Values("cosineFlip", "1,1,").Values("showTable", "1,2,1,2,1,2,9,9,9").Text());
  EXPECT_EQ(loaded.cosineFlip[1], 1);
  EXPECT_EQ(loaded.cosineFlip[2], 0);
  // The last of the six oscillators takes the sixth value; the three nines after it have no place.
  EXPECT_EQ(loaded.showTable[5], 2);
}

TEST(PresetJsonVersions, SetupParametersAndShortParamsKeepTheRecordValues)
{
  ZentarilPreset loaded;
  // These two values are set beforehand because they must survive where the text gives nothing or
  // is not allowed to.
  loaded.params[402] = 431.0;
  loaded.params[200] = 17.0;
  std::string params = "1,2,3";
  ASSERT_TRUE(ZentarilParsePresetJson(PresetText(Source()).Values("params", params).Text(), loaded));
  EXPECT_EQ(loaded.params[2], 3.0);
  EXPECT_EQ(loaded.params[200], 17.0);
  std::string full;
  // 420 values are seven more than the 413 of a record, and the excess is ignored. Index 402 is a
  // setup parameter, so its 440 is not taken, while 412 lies past the setup range and gets its 1.
  for (int i = 0; i < 420; ++i) full.append(i ? "," : "").append(i == 402 ? "440" : "1");
  ASSERT_TRUE(ZentarilParsePresetJson(PresetText(Source()).Values("params", full).Text(), loaded));
  EXPECT_EQ(loaded.params[402], 431.0);
  EXPECT_EQ(loaded.params[412], 1.0);
}

TEST(PresetJsonVersions, LayoutVariantsReadTheSame)
{
  const std::string text = PresetText(Source()).Text();
  const ZentarilPreset plain = Load(text);
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string spread = text;
  // The replacement is three characters long, so moving on by 3 passes the comma just inserted;
  // otherwise the search would find it again without end.
  for (size_t at = 0; (at = spread.find(",", at)) != std::string::npos; at += 3) spread.replace(at, 1, ",\n ");
  // Keys in another order: move the params line to the end.
  std::string reordered = text;
  const size_t start = reordered.find("  \"params\"");
  const size_t end = reordered.find('\n', start) + 1;
  std::string paramsLine = reordered.substr(start, end - start - 2); // without ",\n"
  reordered.erase(start, end - start);
  // Goes in before the last line end, behind the final list, with a comma in front because that
  // list had none.
  reordered.insert(reordered.rfind("\n}"), ",\n" + paramsLine);
  for (const std::string& variant : {crlf, spread, reordered})
  {
    const ZentarilPreset loaded = Load(variant);
    EXPECT_EQ(std::memcmp(&loaded, &plain, sizeof(plain)), 0);
  }
}

TEST(PresetJsonVersions, FilesCutAtEveryLineAreRefusedOrReadSafely)
{
  const std::string text = PresetText(Source()).Text();
  // Offset just past the oscKlsHandles line, the last required key. The keys after it are
  // optional, so a text cut later still loads.
  const size_t lastRequired = text.find('\n', text.find("\"oscKlsHandles\"")) + 1;
  for (size_t lineEnd = text.find('\n'); lineEnd != std::string::npos; lineEnd = text.find('\n', lineEnd + 1))
  {
    // The first cut keeps the whole line. The second takes off the last digit, bracket and comma
    // of a list line, which leaves the list open. On the opening brace line lineEnd is 1, so
    // subtracting 3 wraps to a huge size_t; substr then returns the whole text, which loads, and
    // the expectation holds there too.
    for (size_t cut : {lineEnd + 1, lineEnd - 3})
    {
      ZentarilPreset loaded;
      const bool ok = ZentarilParsePresetJson(text.substr(0, cut), loaded);
      EXPECT_EQ(ok, cut >= lastRequired) << cut;
    }
  }
}

TEST(PresetJsonVersions, WrongValueTypesAreRefusedOrIgnored)
{
  const struct
  {
    const char* key;
    const char* replacement; // the whole value after the colon
    bool loads;
  } cases[] = {
    {"version", "\"10\"", false},   {"version", "10.5", true}, // the integer at the start
    {"version", "[10]", false},     {"params", "\"none\"", false}, {"params", "5", false},
    {"params", "[\"1\",2]", false}, {"ampMode", "{}", false},      {"ampMode", "[true,false]", false},
    {"cosineMod", "\"x\"", true},   {"userCC", "null", true},      {"spaceStack", "[[1,2],[3]]", true},
  };
  for (const auto& c : cases)
  {
    std::string text = PresetText(Source()).Text();
    // Quotes, colon and space add 4, one less than in Values, because here the opening bracket is
    // replaced too.
    const size_t start = text.find(std::string("\"") + c.key + "\": ") + std::strlen(c.key) + 4;
    size_t end = text.find('\n', start);
    // The comma has to stay as the separator before the next key. The last key's line has none,
    // hence the test.
    if (text[end - 1] == ',') --end;
    text.replace(start, end - start, c.replacement);
    ZentarilPreset loaded;
    EXPECT_EQ(ZentarilParsePresetJson(text, loaded), c.loads) << c.key << " = " << c.replacement;
  }
}

TEST(PresetJsonVersions, LoadingAFileChecksTheFileKind)
{
  TempFolder folder;
  ZentarilPreset loaded;
  EXPECT_FALSE(LoadZentarilPresetJson(folder.File("none.zenp").c_str(), loaded));
  EXPECT_FALSE(LoadZentarilPresetJson(folder.Path().c_str(), loaded));
  EXPECT_FALSE(LoadZentarilPresetJson(nullptr, loaded));
  // The same folder then gives a load that works, so the refusals above come from the paths
  // themselves.
  ASSERT_TRUE(WriteTestFile(folder.File("ok.zenp"), PresetText(Source()).Text()));
  EXPECT_TRUE(LoadZentarilPresetJson(folder.File("ok.zenp").c_str(), loaded));
}
} // namespace
