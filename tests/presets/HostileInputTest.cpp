/*
 * Feeds damaged versions of valid preset, Scala and DX7 SysEx data to their readers and checks
 * what comes out. Each test builds a good input, and a shared helper edits a fresh copy per round
 * and hands it to the test's check. The seeds are fixed, so a failing round comes back on the next
 * run.
 */
#include "presets/DX7SyxReader.h"
#include "presets/PresetJson.h"
#include "presets/ScalaFile.h"

#include "DX7SyxFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
// Seeded mutations of valid inputs: flipped, inserted and removed bytes and cuts. The
// readers must never crash, trip a sanitizer or hand out a non-finite value.
template <typename Check>
void MutateAndCheck(const std::string& valid, unsigned seed, int rounds, Check check)
{
  // The standard fixes the output sequence of mt19937, so a seed gives the same raw numbers on
  // each platform.
  std::mt19937 random(seed);
  // Mostly characters the text formats give meaning to, so edits tend to hit syntax. The last two
  // bytes open and close a SysEx message.
  const std::string alphabet = "0123456789.,-+eE[]{}\":\\ \n\r\tnaif/!\xF0\xF7";
  for (int round = 0; round < rounds; ++round)
  {
    std::string text = valid;
    const int edits = 1 + static_cast<int>(random() % 8);
    // One to eight edits are made. A cut at position 0 empties the text, and stopping then avoids
    // a modulo by zero.
    for (int e = 0; e < edits && !text.empty(); ++e)
    {
      const size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 4)
      {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<long>(at), c); break;
        case 2: text.erase(at, 1 + random() % 16); break;
        default: text.resize(at); break;
      }
    }
    check(text);
  }
}

TEST(HostileInput, PresetReaderSurvivesMutations)
{
  ZentarilPreset source;
  source.params[10] = 1.5;
  const std::string valid = ZentarilPresetJsonText(source, "fuzz");
  MutateAndCheck(valid, 1234u, 1500, [](const std::string& text) {
    ZentarilPreset record;
    // Rejecting the text is a valid outcome; the values matter only when the reader accepts it.
    if (!ZentarilParsePresetJson(text, record)) return;
    for (double v : record.params) ASSERT_TRUE(std::isfinite(v));
    for (const auto& osc : record.oscEnvHandles)
      for (const auto& stage : osc)
        for (float v : stage) ASSERT_TRUE(std::isfinite(v));
    for (uint8_t count : record.spaceStackCount) ASSERT_LE(count, 8);
  });
}

TEST(HostileInput, ScalaReaderSurvivesMutations)
{
  ZentarilTuningRow row;
  for (int d = 0; d < 12; ++d) row[d] = d + 0.25 * (d % 3);
  // The two added lines bring a ratio and a bare integer into the input next to the written row.
  const std::string valid = ZentarilSclText("fuzz.scl", row) + " 3/2\n 5\n";
  MutateAndCheck(valid, 99u, 3000, [](const std::string& text) {
    ZentarilTuningRow loaded;
    // The result is ignored on purpose: even after a failed parse the row must start at 0 and hold
    // finite numbers.
    ZentarilParseSclText(text, loaded);
    EXPECT_EQ(loaded[0], 0.0);
    for (double v : loaded) ASSERT_TRUE(std::isfinite(v));
  });
}

TEST(HostileInput, SyxReaderSurvivesMutations)
{
  const dx7fixture::Bytes bank = dx7fixture::Join({dx7fixture::BulkDump(0), dx7fixture::SingleVoice(3)});
  const std::string valid(bank.begin(), bank.end());
  MutateAndCheck(valid, 7u, 300, [](const std::string& bytes) {
    std::vector<dx7::DX7Voice> voices;
    dx7::ReadDX7SyxBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), voices);
    // The limit is the 32 voices of the bank plus the single one.
    ASSERT_LE(voices.size(), 33u);
    for (const dx7::DX7Voice& voice : voices) ASSERT_EQ(voice.name[10], '\0');
  });
}
} // namespace
