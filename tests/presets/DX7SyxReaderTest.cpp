/*
 * Checks how DX7 system-exclusive bytes become voices, using dumps built by the fixtures. Because
 * a fixture voice's bytes follow from its number, the tests can rebuild the packed form and
 * compare field by field, or recognise a voice by its name. The remaining tests cover which
 * messages are accepted, what happens to damaged input, the reason given when nothing is read, and
 * reading from disk.
 */
#include "presets/DX7SyxReader.h"

#include "DX7SyxFixtures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace dx7fixture;

// Starts with three stale voices, so a failed read passes only if the reader clears the list. The
// return value must agree with whether voices came out.
std::vector<dx7::DX7Voice> Read(const Bytes& bytes, bool expectVoices)
{
  std::vector<dx7::DX7Voice> voices(3); // emptied by the reader
  EXPECT_EQ(dx7::ReadDX7SyxBytes(bytes.data(), bytes.size(), voices), expectVoices);
  EXPECT_EQ(voices.empty(), !expectVoices);
  return voices;
}

TEST(DX7SyxReader, BulkDumpUnpacksThirtyTwoVoicesWithOperatorsReversed)
{
  const Bytes bank = BulkDump(0);
  // 6 header bytes, 32 voices of 128 bytes, a checksum and the end byte make 4104.
  ASSERT_EQ(bank.size(), 4104u);
  const auto voices = Read(bank, true);
  ASSERT_EQ(voices.size(), 32u);
  for (int v = 0; v < 32; ++v)
  {
    const Bytes packed = PackedVoice(v);
    const dx7::DX7Voice& voice = voices[v];
    for (int block = 0; block < 6; ++block)
    {
      const uint8_t* p = packed.data() + 17 * block;
      // The packed form starts with operator 6, so block 0 belongs to ops[5]. Six blocks of 17
      // bytes put the voice-wide fields at offset 102.
      const dx7::DX7Operator& op = voice.ops[5 - block];
      EXPECT_EQ(std::memcmp(op.egRate, p, 4), 0);
      EXPECT_EQ(std::memcmp(op.egLevel, p + 4, 4), 0);
      EXPECT_EQ(op.breakPoint, p[8]);
      EXPECT_EQ(op.leftDepth, p[9]);
      EXPECT_EQ(op.rightDepth, p[10]);
      EXPECT_EQ(op.leftCurve, p[11] & 3);
      EXPECT_EQ(op.rightCurve, (p[11] >> 2) & 3);
      EXPECT_EQ(op.rateScaling, p[12] & 7);
      EXPECT_EQ(op.detune, (p[12] >> 3) & 15);
      EXPECT_EQ(op.ampModSens, p[13] & 3);
      EXPECT_EQ(op.keyVelSens, (p[13] >> 2) & 7);
      EXPECT_EQ(op.outputLevel, p[14]);
      EXPECT_EQ(op.oscMode, p[15] & 1);
      EXPECT_EQ(op.freqCoarse, (p[15] >> 1) & 31);
      EXPECT_EQ(op.freqFine, p[16]);
    }
    EXPECT_EQ(std::memcmp(voice.pitchEgRate, packed.data() + 102, 4), 0);
    EXPECT_EQ(std::memcmp(voice.pitchEgLevel, packed.data() + 106, 4), 0);
    EXPECT_EQ(voice.algorithm, packed[110] & 31);
    EXPECT_EQ(voice.feedback, packed[111] & 7);
    EXPECT_EQ(voice.oscSync, (packed[111] >> 3) & 1);
    EXPECT_EQ(voice.lfoSpeed, packed[112]);
    EXPECT_EQ(voice.lfoDelay, packed[113]);
    EXPECT_EQ(voice.lfoPitchModDepth, packed[114]);
    EXPECT_EQ(voice.lfoAmpModDepth, packed[115]);
    EXPECT_EQ(voice.lfoSync, packed[116] & 1);
    EXPECT_EQ(voice.lfoWave, (packed[116] >> 1) & 7);
    EXPECT_EQ(voice.pitchModSens, (packed[116] >> 4) & 7);
    EXPECT_EQ(voice.transpose, packed[117]);
    EXPECT_EQ(std::string(voice.name), VoiceName(v));
  }
}

TEST(DX7SyxReader, BitFieldsAndNamesAreMasked)
{
  Bytes bank = BulkDump(0);
  // Voice data starts after the 6 header bytes. Operator 1 is the last block, at 5 * 17 = 85. The
  // edits don't update the checksum, which the reader tolerates.
  uint8_t* voice0 = bank.data() + 6;
  voice0[85 + 11] = 0x0F; // operator 1: both curves 3
  voice0[85 + 15] = 0x3F; // fixed mode, coarse 31
  voice0[85 + 12] = 0x7F; // rate scaling 7, detune 15
  voice0[118] = 0x00;
  voice0[119] = 0x1F;
  voice0[120] = 0x7F;
  const auto voices = Read(bank, true);
  EXPECT_EQ(voices[0].ops[0].leftCurve, 3);
  EXPECT_EQ(voices[0].ops[0].rightCurve, 3);
  EXPECT_EQ(voices[0].ops[0].oscMode, 1);
  EXPECT_EQ(voices[0].ops[0].freqCoarse, 31);
  EXPECT_EQ(voices[0].ops[0].rateScaling, 7);
  EXPECT_EQ(voices[0].ops[0].detune, 15);
  // The first three letters of "VOICE 00" were replaced by unprintable bytes and come out as
  // spaces. A zero byte must not cut the name short, hence the length check.
  EXPECT_EQ(std::string(voices[0].name), "   CE 00  ");
  EXPECT_EQ(std::strlen(voices[0].name), 10u);
}

TEST(DX7SyxReader, MessagesAreClassifiedByLengthAndHeader)
{
  Bytes badChecksum = BulkDump(0);
  // Index 4102 is the checksum, just before the end byte.
  badChecksum[4102] ^= 0x55;
  Bytes dx7Format0(163, 0x01); // the unpacked single-voice dump is not read
  dx7Format0[0] = 0xF0;
  dx7Format0[1] = 0x43;
  dx7Format0[2] = 0x00;
  dx7Format0[3] = 0x00;
  dx7Format0[4] = 0x01;
  dx7Format0[5] = 0x1B;
  dx7Format0.back() = 0xF7;
  // A full bank relabelled with the single-voice header: only its first voice should be read,
  // however long the message is.
  Bytes bulkAsSingle = BulkDump(0);
  bulkAsSingle[3] = 0x03;
  bulkAsSingle[4] = 0x00;
  Bytes foreignMaker = BulkDump(0);
  foreignMaker[1] = 0x41;
  Bytes shortSingle = SingleVoice(1);
  // Removing one data byte from the 136-byte message leaves it one short of the minimum.
  shortSingle.erase(shortSingle.begin() + 10); // 135 bytes

  const struct
  {
    const char* name;
    Bytes bytes;
    size_t voices;
    int firstNumber;
  } cases[] = {
    {"two banks in file order", Join({BulkDump(0), BulkDump(40)}), 64, 0},
    {"channel nibble ignored", BulkDump(3, 0x0F), 32, 3},
    {"sub-status 1 skipped", BulkDump(0, 0x10), 0, 0},
    {"sub-status 2 skipped", BulkDump(0, 0x20), 0, 0},
    {"wrong byte count skipped", BulkDump(0, 0x00, 0x10), 0, 0},
    {"wrong checksum still read", badChecksum, 32, 0},
    {"format 0 single voice not read", dx7Format0, 0, 0},
    {"packed single voice", SingleVoice(7), 1, 7},
    {"packed single voice with trailing bytes", SingleVoice(8, 20), 1, 8},
    {"4104 bytes in single-voice form", bulkAsSingle, 1, 0},
    {"single voice below 136 bytes", shortSingle, 0, 0},
    {"foreign maker", foreignMaker, 0, 0},
    {"noise between messages", Join({Bytes{1, 2, 0xF7, 3}, SingleVoice(2), Bytes{9, 9}, SingleVoice(3)}), 2, 2},
  };
  for (const auto& c : cases)
  {
    const auto voices = Read(c.bytes, c.voices > 0);
    EXPECT_EQ(voices.size(), c.voices) << c.name;
    if (!voices.empty())
    {
      // Only the first voice's name is compared; for the two-bank case this shows that the banks
      // keep their file order.
      EXPECT_EQ(std::string(voices[0].name), VoiceName(c.firstNumber)) << c.name;
    }
  }
}

TEST(DX7SyxReader, DamagedInputGivesNoVoicesAndNoCrash)
{
  const Bytes bank = BulkDump(0);
  // The step of 61 cuts at many places within header and voices. The last cut is at 4087, so no
  // piece includes the end byte.
  for (size_t cut = 0; cut < bank.size(); cut += 61)
    Read(Bytes(bank.begin(), bank.begin() + static_cast<long>(cut)), false);
  Read(Bytes(bank.begin(), bank.end() - 1), false); // no closing 0xF7
  Bytes earlyEnd = bank;
  earlyEnd[2000] = 0xF7; // a data byte 0xF7 ends the message early
  Read(earlyEnd, false);
  Read(Bytes{0xF0}, false);
  Read(Bytes{0x00, 0xF0}, false);
  Read(Bytes{}, false);
  Bytes garbage(10000);
  // The remainder stays below 0xF0, so the garbage never contains a message start.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i % 0xF0);
  Read(garbage, false);
  std::vector<dx7::DX7Voice> voices;
  // A null pointer is refused even when the size claims data.
  EXPECT_FALSE(dx7::ReadDX7SyxBytes(nullptr, 10, voices));
}

TEST(DX7SyxReader, NoVoiceSaysWhy)
{
  const Bytes bank = BulkDump(0);
  // Sixteen whole voices and 40 bytes of the next: the reason names the first incomplete voice,
  // counted from 1. The dump below holds three whole voices, so it names voice 4.
  Bytes cutAt17(bank.begin(), bank.begin() + 6 + 16 * 128 + 40); // no end byte
  Bytes shortDump(bank.begin(), bank.begin() + 6 + 3 * 128);
  shortDump.push_back(0x00);
  shortDump.push_back(0xF7);
  Bytes otherMaker = bank;
  otherMaker[1] = 0x41;
  const struct
  {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
    {"cut by the end of the file", cutAt17, "bank truncated at voice 17"},
    {"an early end byte", shortDump, "bank truncated at voice 4"},
    {"no message", Bytes(300, 0x11), "not a SysEx file: it holds no message"},
    {"another maker", otherMaker, "no DX7 voice in it: its messages are for another instrument"},
  };
  for (const auto& c : cases)
  {
    std::vector<dx7::DX7Voice> voices;
    std::string why;
    EXPECT_FALSE(dx7::ReadDX7SyxBytes(c.bytes.data(), c.bytes.size(), voices, &why)) << c.name;
    EXPECT_EQ(why, c.reason) << c.name;
  }
}

TEST(DX7SyxReader, ReadsFiles)
{
  TempFolder folder;
  const Bytes bank = BulkDump(0);
  ASSERT_TRUE(WriteTestFile(folder.File("bank.syx"), std::string(bank.begin(), bank.end())));
  std::vector<dx7::DX7Voice> voices;
  EXPECT_TRUE(dx7::ReadDX7SyxFile(folder.File("bank.syx").c_str(), voices));
  EXPECT_EQ(voices.size(), 32u);
  // The list still holds 32 voices from the read before, so the next check shows that a missing
  // file clears it.
  EXPECT_FALSE(dx7::ReadDX7SyxFile(folder.File("none.syx").c_str(), voices));
  EXPECT_TRUE(voices.empty());
  // A folder's path is not a readable file and must fail like a missing one.
  EXPECT_FALSE(dx7::ReadDX7SyxFile(folder.Path().c_str(), voices));
  EXPECT_FALSE(dx7::ReadDX7SyxFile(nullptr, voices));
  EXPECT_FALSE(dx7::ReadDX7SyxFile("", voices));
}
} // namespace
