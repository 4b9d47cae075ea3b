/*
 * Turns the bytes of a Standard MIDI File into channel messages stamped in seconds. Load reads the
 * file and passes it to Parse, which checks the header and lets ReadTrack gather the events and
 * tempo changes of each track in absolute ticks. Ticks become seconds only once the tracks are all
 * read, because a tempo change in one of them governs the others too. The output is filled in that
 * last step, so a failure leaves it empty.
 */
#include "tools/clap_host/MidiFileReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace
{

constexpr uint32_t kDefaultTempo = 500000; // microseconds per quarter note (120 bpm)
constexpr size_t kMaxFileBytes = 64u << 20;

struct TickEvent
{
  uint64_t tick;
  uint32_t order; // file order breaks ties so note-off before note-on at one tick stays put
  MidiEvent msg;
};

// Reads big-endian values from memory it does not own. The position never passes the size. A
// failed read of several bytes may have used up some of them, so a caller has to give up rather
// than try again.
class ByteReader
{
public:
  ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool AtEnd() const { return mPos >= mSize; }
  size_t Remaining() const { return mSize - mPos; }
  bool U8(uint8_t& v)
  {
    if (mPos >= mSize) return false;
    v = mData[mPos++];
    return true;
  }
  bool Peek(uint8_t& v) const
  {
    if (mPos >= mSize) return false;
    v = mData[mPos];
    return true;
  }
  bool U16(uint16_t& v)
  {
    uint8_t a, b;
    if (!U8(a) || !U8(b)) return false;
    // The high byte comes first: 0x01 0xE0 gives 480.
    v = uint16_t(a << 8 | b);
    return true;
  }
  bool U32(uint32_t& v)
  {
    uint16_t a, b;
    if (!U16(a) || !U16(b)) return false;
    v = uint32_t(a) << 16 | b;
    return true;
  }
  // Variable-length quantity: at most four bytes.
  bool Vlq(uint32_t& v)
  {
    v = 0;
    for (int i = 0; i < 4; ++i)
    {
      uint8_t b;
      if (!U8(b)) return false;
      // Each byte adds seven bits, highest first: 0x81 0x48 gives 128 + 72 = 200.
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(size_t n)
  {
    // Comparing with what is left avoids the sum of position and n, which could wrap.
    if (n > Remaining()) return false;
    mPos += n;
    return true;
  }
  bool Tag(const char* tag)
  {
    // Moves on only when the tag matches, so the caller can still read the chunk as another type.
    if (Remaining() < 4 || std::memcmp(mData + mPos, tag, 4) != 0) return false;
    mPos += 4;
    return true;
  }
  const uint8_t* Here() const { return mData + mPos; }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

// Polyphonic pressure (0xA0) and program change (0xC0) are left out. ReadTrack still reads their
// data bytes to stay in step.
bool KeepKind(uint8_t kind) { return kind == 0x80 || kind == 0x90 || kind == 0xB0 || kind == 0xD0 || kind == 0xE0; }

// Bytes of data after a channel status byte.
int DataBytes(uint8_t kind) { return (kind == 0xC0 || kind == 0xD0) ? 1 : 2; }

// The reader is a copy, so the caller's position does not move. The order counter runs on from
// track to track.
bool ReadTrack(ByteReader track, std::vector<TickEvent>& events, std::map<uint64_t, uint32_t>& tempos, uint32_t& order)
{
  uint64_t tick = 0;
  uint8_t running = 0;
  while (!track.AtEnd())
  {
    uint32_t delta;
    if (!track.Vlq(delta)) return false;
    tick += delta;
    uint8_t status;
    // Only a look, because under running status this byte is already the first data byte and must
    // stay for the loop below.
    if (!track.Peek(status)) return false;
    if (status & 0x80)
    {
      track.U8(status);
    }
    else
    {
      if (!running) return false; // data byte with no running status
      status = running;
    }
    if (status == 0xFF)
    {
      uint8_t type;
      uint32_t len;
      // With the length checked here, the tempo bytes below exist and the Skip cannot fail.
      if (!track.U8(type) || !track.Vlq(len) || len > track.Remaining()) return false;
      if (type == 0x2F) return true; // end of track
      if (type == 0x51 && len == 3)
      {
        const uint8_t* p = track.Here();
        // 0x07 0xA1 0x20 gives 500000, which is 120 bpm.
        const uint32_t tempo = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // A later change at the same tick replaces the earlier one, even from another track. A
        // zero is ignored and the tempo before it stays in force.
        if (tempo > 0) tempos[tick] = tempo;
      }
      track.Skip(len);
      // Meta and system exclusive events end running status, so the next event must bring its own
      // status byte.
      running = 0;
      continue;
    }
    if (status == 0xF0 || status == 0xF7)
    {
      uint32_t len;
      if (!track.Vlq(len) || !track.Skip(len)) return false;
      running = 0;
      continue;
    }
    if (status >= 0xF0) return false; // system common messages do not belong in a file
    running = status;
    uint8_t d[2] = {0, 0};
    for (int i = 0; i < DataBytes(status & 0xF0); ++i)
    {
      // Data bytes have a clear top bit; a set one means the track is malformed.
      if (!track.U8(d[i]) || (d[i] & 0x80)) return false;
    }
    if (KeepKind(status & 0xF0))
    {
      MidiEvent msg;
      msg.status = status;
      msg.data1 = d[0];
      msg.data2 = d[1];
      events.push_back({tick, order++, msg});
    }
  }
  return true; // a missing end-of-track meta event is tolerated
}

} // namespace

bool MidiFileReader::Parse(const std::vector<uint8_t>& bytes, MidiSequence& out)
{
  out.clear();
  ByteReader file(bytes.data(), bytes.size());
  uint32_t headerLen;
  uint16_t format, trackCount, division;
  if (!file.Tag("MThd") || !file.U32(headerLen) || headerLen < 6) return false;
  if (!file.U16(format) || !file.U16(trackCount) || !file.U16(division)) return false;
  if (!file.Skip(headerLen - 6)) return false;
  // Format 2 holds independent patterns without a common timeline. A zero division would be
  // divided by below.
  if (format > 1 || trackCount == 0 || division == 0) return false;

  // Seconds per tick is either tempo-based (ticks per quarter) or fixed SMPTE.
  double smpteSecondsPerTick = 0.0;
  if (division & 0x8000)
  {
    // The high byte holds the negated frame rate: 0xE728 gives 25 frames of 40 ticks, so a tick
    // lasts one millisecond.
    const int fps = -int8_t(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return false;
    const double framesPerSecond = fps == 29 ? 29.97 : double(fps);
    smpteSecondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
  }

  std::vector<TickEvent> events;
  std::map<uint64_t, uint32_t> tempos;
  uint32_t order = 0;
  for (uint16_t t = 0; t < trackCount; ++t)
  {
    uint32_t len;
    // Skip unknown chunk types between tracks, as the format asks.
    while (!file.AtEnd() && !file.Tag("MTrk"))
    {
      if (!file.Skip(4) || !file.U32(len) || !file.Skip(len)) return false;
    }
    if (!file.U32(len) || len > file.Remaining()) return false;
    if (!ReadTrack(ByteReader(file.Here(), len), events, tempos, order)) return false;
    // Moves by the declared length, since ReadTrack may have stopped early at an end-of-track
    // event.
    file.Skip(len);
  }

  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });

  // Walk the tempo map alongside the events.
  double seconds = 0.0;
  uint64_t lastTick = 0;
  uint32_t tempo = kDefaultTempo;
  auto nextTempo = tempos.begin();
  out.reserve(events.size());
  for (TickEvent& e : events)
  {
    if (smpteSecondsPerTick > 0.0)
    {
      // Computed afresh from the tick, so rounding does not add up. Tempo changes have no effect
      // here.
      seconds = double(e.tick) * smpteSecondsPerTick;
    }
    else
    {
      while (nextTempo != tempos.end() && nextTempo->first <= e.tick)
      {
        // Closes the stretch that ran at the old tempo. With 480 ticks per quarter and tempo
        // 500000, 960 ticks add one second.
        seconds += double(nextTempo->first - lastTick) * tempo * 1e-6 / division;
        lastTick = nextTempo->first;
        tempo = nextTempo->second;
        ++nextTempo;
      }
      seconds += double(e.tick - lastTick) * tempo * 1e-6 / division;
      lastTick = e.tick;
    }
    e.msg.seconds = seconds;
    out.push_back(e.msg);
  }
  return true;
}

bool MidiFileReader::Load(const std::string& path, MidiSequence& out)
{
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so this stops unreadable, empty and over 64 MiB files before memory
  // is allocated.
  if (size <= 0 || size_t(size) > kMaxFileBytes) return false;
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return Parse(bytes, out);
}
