/*
 * Feeds MIDI files built in memory to the reader and compares the channel messages and their times
 * in seconds. SmfTrack and SmfFile produce the bytes, MidiFileReader turns them into a
 * MidiSequence, and ExpectSequence compares that with a table. Further tests damage valid files,
 * by hand or at random, and one goes through a file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/tools/SmfBuilder.h"
#include "tools/clap_host/MidiFileReader.h"

namespace
{

struct Expected
{
  double seconds;
  uint8_t status, data1, data2;
};

void ExpectSequence(const MidiSequence& seq, std::initializer_list<Expected> expected)
{
  // A size mismatch has to stop here, because the loop indexes seq by the expected count.
  ASSERT_EQ(seq.size(), expected.size());
  size_t i = 0;
  for (const Expected& e : expected)
  {
    SCOPED_TRACE(i);
    // Times come from floating-point arithmetic, so they may differ by up to a nanosecond.
    EXPECT_NEAR(seq[i].seconds, e.seconds, 1e-9);
    EXPECT_EQ(seq[i].status, e.status);
    EXPECT_EQ(seq[i].data1, e.data1);
    EXPECT_EQ(seq[i].data2, e.data2);
    ++i;
  }
}

TEST(MidiFileReader, FormatZeroKeepsChannelMessagesWithRunningStatus)
{
  SmfTrack t;
  t.Event(0, {0xFF, 0x03, 0x04, 'l', 'e', 'a', 'd'}) // track name: skipped
    .Event(0, {0x91, 60, 100})
    .Event(0, {64, 90})                         // running status: another note-on
    .Event(0, {0xC1, 5})                        // program change: dropped, one data byte
    .Event(240, {0xF0, 0x03, 0x7E, 0x01, 0xF7}) // sysex: skipped
    .Event(240, {0x91, 60, 0})                  // note-on at velocity 0
    .Event(0, {0x81, 64, 40})
    .Event(480, {0xB1, 1, 127})
    .Event(0, {0xD1, 77}) // channel pressure: one data byte
    .Event(480, {0xE1, 0x00, 0x40})
    .End();
  MidiSequence seq;
  // With no tempo event the reader must use 120 bpm, so 480 ticks last 0.5 s. The deltas of
  // skipped events still count: 240 before the sysex and 240 after it put the next note at tick
  // 480.
  ASSERT_TRUE(MidiFileReader::Parse(SmfFile(0, 480, {t}), seq));
  ExpectSequence(seq, {{0.0, 0x91, 60, 100},
                       {0.0, 0x91, 64, 90},
                       {0.5, 0x91, 60, 0},
                       {0.5, 0x81, 64, 40},
                       {1.0, 0xB1, 1, 127},
                       {1.0, 0xD1, 77, 0},
                       {1.5, 0xE1, 0x00, 0x40}});
  // A note-on with velocity 0 keeps its status byte in the sequence but counts as a note-off.
  EXPECT_TRUE(seq[2].IsNoteOff());
  EXPECT_FALSE(seq[2].IsNoteOn());
}

TEST(MidiFileReader, FormatOneMergesTracksOverTheTempoMap)
{
  SmfTrack tempo;
  tempo.Tempo(0, 500000).Tempo(960, 1000000).End(); // 120 bpm, then 60 bpm from beat 2
  SmfTrack notes;
  // Deltas count from the previous event of the same track, so the note-off falls on 480 + 960 =
  // 1440.
  notes.Event(480, {0x90, 60, 100}).Event(960, {0x80, 60, 0}).End();
  SmfTrack bass;
  // This track comes last in the file but holds the earliest note, so the reader can't just append
  // one track after another.
  bass.Event(0, {0x90, 36, 100}).Event(1920, {0x80, 36, 0}).End();
  MidiSequence seq;
  ASSERT_TRUE(MidiFileReader::Parse(SmfFile(1, 480, {tempo, notes, bass}), seq));
  // 480 ticks at 120 bpm = 0.5 s; tick 1440 = 1.0 s + 480 ticks at 60 bpm = 2.0 s; tick 1920 = 3.0 s.
  ExpectSequence(seq, {{0.0, 0x90, 36, 100}, {0.5, 0x90, 60, 100}, {2.0, 0x80, 60, 0}, {3.0, 0x80, 36, 0}});
}

TEST(MidiFileReader, SmpteDivisionCountsRealTime)
{
  SmfTrack t;
  t.Tempo(0, 1000000).Event(1500, {0x90, 60, 1}).End(); // tempo is ignored in SMPTE time
  MidiSequence seq;
  // The high byte is the frame rate as a negative number, -25 = 0xE7, whose top bit marks SMPTE
  // time. Tick 1500 is then 1.5 s.
  const uint16_t division = uint16_t(uint8_t(-25)) << 8 | 40; // 25 fps x 40 = 1000 ticks/s
  ASSERT_TRUE(MidiFileReader::Parse(SmfFile(0, division, {t}), seq));
  ExpectSequence(seq, {{1.5, 0x90, 60, 1}});
}

TEST(MidiFileReader, RejectsMalformedFiles)
{
  SmfTrack good;
  good.Event(0, {0x90, 60, 100}).End();
  const std::vector<uint8_t> valid = SmfFile(0, 96, {good});

  std::vector<uint8_t> badMagic = valid;
  badMagic[0] = 'X';
  std::vector<uint8_t> format2 = SmfFile(2, 96, {good});
  // Cuts all but the delta of the end-of-track event, while the chunk still declares its full
  // length.
  std::vector<uint8_t> truncated(valid.begin(), valid.end() - 3);
  std::vector<uint8_t> lengthTooLong = valid;
  // The file header takes 14 bytes and the track tag 4, so bytes 18 to 21 hold the length and 21
  // is its lowest byte. It now claims 127 bytes where 8 follow.
  lengthTooLong[21] = 0x7F; // track length runs past the file
  SmfTrack longVlq;
  // The format allows at most four bytes for a delta time.
  longVlq.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100}); // five-byte delta time
  SmfTrack noRunning;
  // Starts with data bytes when there is no earlier status to repeat.
  noRunning.Event(0, {60, 100}).End();
  SmfTrack dataHighBit;
  // 0x80 has its top bit set, which a data byte may not have.
  dataHighBit.Event(0, {0x90, 0x80, 100}).End();
  SmfTrack shortMessage;
  // The track ends before the velocity byte.
  shortMessage.Event(0, {0x90, 60});

  const std::vector<std::vector<uint8_t>> cases = {{},
                                                   badMagic,
                                                   format2,
                                                   truncated,
                                                   lengthTooLong,
                                                   SmfFile(0, 0, {good}),
                                                   SmfFile(0, 96, {longVlq}),
                                                   SmfFile(0, 96, {noRunning}),
                                                   SmfFile(0, 96, {dataHighBit}),
                                                   SmfFile(0, 96, {shortMessage})};
  for (size_t i = 0; i < cases.size(); ++i)
  {
    SCOPED_TRACE(i);
    // Starts with one event in it, to show that a failed parse empties the output.
    MidiSequence seq = {MidiEvent{}};
    EXPECT_FALSE(MidiFileReader::Parse(cases[i], seq));
    EXPECT_TRUE(seq.empty());
  }
  MidiSequence seq;
  // The undamaged file must pass, or the failures above would prove nothing about the damage.
  EXPECT_TRUE(MidiFileReader::Parse(valid, seq));
}

TEST(MidiFileReader, DamagedFilesNeverCrash)
{
  SmfTrack t;
  t.Tempo(0, 400000).Event(0, {0x90, 60, 100}).Event(10, {0xB0, 7, 100}).Event(10, {0xE0, 1, 2}).End();
  const std::vector<uint8_t> valid = SmfFile(1, 96, {t, t});
  // A fixed seed gives the same damaged files on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i)
  {
    std::vector<uint8_t> bytes = valid;
    const int flips = 1 + int(rng() % 4);
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = uint8_t(rng());
    // About one file in three is also cut, to a length from 0 to one byte short of the whole.
    if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
    MidiSequence seq;
    // Either result is fine here, since some changes still leave a valid file. Only the times of
    // accepted files are checked.
    if (MidiFileReader::Parse(bytes, seq))
    {
      for (const MidiEvent& e : seq) ASSERT_GE(e.seconds, 0.0);
    }
  }
}

TEST(MidiFileReader, LoadsFromDiskAndFailsOnMissingFiles)
{
  SmfTrack t;
  t.Event(96, {0x90, 72, 64}).End();
  const auto path = std::filesystem::temp_directory_path() / "zen_smf_load.mid";
  {
    const std::vector<uint8_t> bytes = SmfFile(0, 96, {t});
    // The inner scope closes the stream, so the bytes are written out before Load opens the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  MidiSequence seq;
  ASSERT_TRUE(MidiFileReader::Load(path.string(), seq));
  // 96 ticks at 96 per quarter note make one beat, 0.5 s at the default tempo.
  ExpectSequence(seq, {{0.5, 0x90, 72, 64}});
  std::filesystem::remove(path);
  // seq still holds the event from the first load, so the next check shows that a failed load
  // clears it.
  EXPECT_FALSE(MidiFileReader::Load(path.string(), seq));
  EXPECT_TRUE(seq.empty());
}

} // namespace
