/*
 * Packs a short MIDI message into a status byte and two data bytes and reads it back. The Make
 * methods all go through Set, which limits the data bytes to 7 bits. Most readers decode the kind
 * from the status byte first and return a fallback value when the message is of another kind.
 */
#pragma once
#include <cstdint>

namespace iplug
{
// One short MIDI message with its sample offset inside the current block.
struct IMidiMsg
{
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int mOffset = 0;
  uint8_t mStatus = 0;
  uint8_t mData1 = 0;
  uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, uint8_t status, uint8_t d1, uint8_t d2)
    : mOffset(offset), mStatus(status), mData1(d1), mData2(d2)
  {
  }

  EStatusMsg StatusMsg() const
  {
    // The high four bits hold the kind and the low four the channel: 0x93 is a note on (9) for
    // channel 3. System messages (15) come out as kNone.
    const int s = mStatus >> 4;
    return (s >= kNoteOff && s <= kPitchWheel) ? static_cast<EStatusMsg>(s) : kNone;
  }
  int Channel() const { return mStatus & 0x0F; }
  int NoteNumber() const
  {
    switch (StatusMsg())
    {
      case kNoteOn:
      case kNoteOff:
      case kPolyAftertouch: return mData1;
      default: return -1;
    }
  }
  int Velocity() const
  {
    // A note on with velocity 0 stays a note on here and returns 0; a caller that treats it as a
    // release has to test for that.
    switch (StatusMsg())
    {
      case kNoteOn:
      case kNoteOff: return mData2;
      default: return -1;
    }
  }
  int PolyAfterTouch() const { return StatusMsg() == kPolyAftertouch ? mData2 : -1; }
  int ChannelAfterTouch() const { return StatusMsg() == kChannelAftertouch ? mData1 : -1; }
  int Program() const { return StatusMsg() == kProgramChange ? mData1 : -1; }
  // Returns the first data byte whatever the kind of message, so check StatusMsg first.
  int ControlChangeIdx() const { return mData1; }
  // Controller value as 0..1.
  double ControlChange(int idx) const
  {
    return (StatusMsg() == kControlChange && mData1 == idx) ? mData2 / 127.0 : -1.0;
  }
  // Pitch wheel as -1..+1 (8192 is centre).
  double PitchWheel() const
  {
    // Zero is also the centre position, so the result alone does not tell a centred wheel from
    // another message.
    if (StatusMsg() != kPitchWheel) return 0.0;
    const int v = (mData2 << 7) | mData1;
    return (v - 8192) / 8192.0;
  }

  void MakeNoteOnMsg(int note, int velocity, int offset, int channel = 0)
  {
    Set(offset, static_cast<uint8_t>(0x90 | (channel & 0x0F)), note, velocity);
  }
  void MakeNoteOffMsg(int note, int offset, int channel = 0)
  {
    Set(offset, static_cast<uint8_t>(0x80 | (channel & 0x0F)), note, 0);
  }
  void MakeControlChangeMsg(int idx, double value, int channel = 0, int offset = 0)
  {
    // Adding 0.5 rounds to the nearest step, so 0.5 gives 64. The value must lie in 0..1, because
    // Set wraps larger results.
    const int v = static_cast<int>(value * 127.0 + 0.5);
    Set(offset, static_cast<uint8_t>(0xB0 | (channel & 0x0F)), idx, v);
  }
  void MakePitchWheelMsg(double value, int channel = 0, int offset = 0)
  {
    int v = 8192 + static_cast<int>(value * 8192.0);
    // A value of +1 gives 16384, one more than 14 bits hold; unclamped, both data bytes would
    // become 0, which is the lowest position.
    v = v < 0 ? 0 : (v > 16383 ? 16383 : v);
    Set(offset, static_cast<uint8_t>(0xE0 | (channel & 0x0F)), v & 0x7F, (v >> 7) & 0x7F);
  }
  void MakeChannelATMsg(int pressure, int offset = 0, int channel = 0)
  {
    Set(offset, static_cast<uint8_t>(0xD0 | (channel & 0x0F)), pressure, 0);
  }
  void MakePolyATMsg(int note, int pressure, int offset = 0, int channel = 0)
  {
    Set(offset, static_cast<uint8_t>(0xA0 | (channel & 0x0F)), note, pressure);
  }
  void Clear() { *this = IMidiMsg(); }

private:
  void Set(int offset, uint8_t status, int d1, int d2)
  {
    mOffset = offset;
    mStatus = status;
    // MIDI reserves the top bit for status bytes, so data bytes keep only the low seven.
    mData1 = static_cast<uint8_t>(d1 & 0x7F);
    mData2 = static_cast<uint8_t>(d2 & 0x7F);
  }
};
} // namespace iplug
