/*
 * Checks how a schedule of timed events is cut into blocks, and how in-memory plugin streams split
 * their transfers. The schedule tests add events, call Sort, then refill one InputEventList per
 * block with FillBlock and read it back through the C function pointers a plugin would use. The
 * stream test writes bytes under a transfer limit, then reads them back under the same limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/MemoryStreams.h"

namespace
{

TEST(EventSchedule, HandsEachBlockItsEventsWithBlockRelativeTimes)
{
  EventSchedule s;
  s.Add(25, MakeParamEvent(5, 0.0));
  s.Add(10, MakeParamEvent(3, 0.0));
  s.Add(0, MakeParamEvent(1, 0.0));
  s.Add(10, MakeParamEvent(4, 0.0)); // same sample as id 3: keeps its place after it
  s.Add(9, MakeParamEvent(2, 0.0));
  s.Sort();
  InputEventList list(s.Size());
  struct Expect
  {
    uint64_t start;
    uint32_t frames;
    std::vector<std::pair<clap_id, uint32_t>> events; // id, time
  };
  // The blocks follow each other without gaps and each event falls on a block's first sample. The
  // event at 9 must stay out of block 0 to 8, and the empty blocks show that a refill drops what
  // the list held before.
  const Expect blocks[] = {{0, 9, {{1, 0}}}, {9, 1, {{2, 0}}},  {10, 10, {{3, 0}, {4, 0}}},
                           {20, 5, {}},      {25, 7, {{5, 0}}}, {32, 7, {}}};
  for (const Expect& b : blocks)
  {
    SCOPED_TRACE(b.start);
    s.FillBlock(b.start, b.frames, list);
    ASSERT_EQ(list.Size(), b.events.size());
    const clap_input_events_t* in = list.List();
    ASSERT_EQ(in->size(in), b.events.size());
    for (uint32_t i = 0; i < b.events.size(); ++i)
    {
      const auto* e = reinterpret_cast<const clap_event_param_value_t*>(in->get(in, i));
      EXPECT_EQ(e->param_id, b.events[i].first);
      EXPECT_EQ(e->header.time, b.events[i].second);
    }
    EXPECT_EQ(in->get(in, uint32_t(b.events.size())), nullptr);
  }
}

TEST(EventSchedule, TimesInsideABlockAreOffsetsFromItsStart)
{
  EventSchedule s;
  s.Add(1030, MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, 60, 1.0));
  s.Add(1535, MakeMidiEvent(0, 0x80, 60, 0));
  s.Add(2000, MakeMidiEvent(0, 0x90, 62, 90));
  s.Sort();
  InputEventList list(3);
  s.FillBlock(1024, 512, list);
  ASSERT_EQ(list.Size(), 2u);
  // 1030 - 1024 = 6 and 1535 - 1024 = 511, the last sample of the block. The event at 2000 lies
  // past the block's end at 1536.
  EXPECT_EQ(list.List()->get(list.List(), 0)->time, 6u);
  EXPECT_EQ(list.List()->get(list.List(), 1)->time, 511u);
  // A block that starts past an event still delivers it, at its first sample.
  s.FillBlock(2048, 512, list);
  ASSERT_EQ(list.Size(), 1u);
  EXPECT_EQ(list.List()->get(list.List(), 0)->time, 0u);
}

TEST(MemoryStreams, ChunkLimitCapsEveryTransfer)
{
  MemoryOStream out(7);
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const clap_ostream_t* os = out.Stream();
  size_t written = 0;
  while (written < data.size())
  {
    const int64_t n = os->write(os, data.data() + written, data.size() - written);
    // A write that returned 0 would keep this loop running forever.
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 7);
    written += size_t(n);
  }
  EXPECT_EQ(out.Bytes(), data);

  MemoryIStream in(data, 7);
  const clap_istream_t* is = in.Stream();
  // Larger than the data, so the loop ends on the stream's own end and not on a full buffer.
  std::vector<uint8_t> back(32);
  size_t read = 0;
  for (int64_t n; (n = is->read(is, back.data() + read, back.size() - read)) > 0;)
  {
    ASSERT_LE(n, 7);
    read += size_t(n);
  }
  back.resize(read);
  EXPECT_EQ(back, data);
  EXPECT_EQ(is->read(is, back.data(), 4), 0); // end of stream
}

} // namespace
