#pragma once
#include <cstdint>

namespace iplug
{
// The note id each held (channel, key) was started with, so that events naming a note
// by id reach that note only. Audio thread only; no allocation.
class ClapNoteIds
{
public:
  static constexpr int kNumChannels = 16;
  static constexpr int kNumKeys = 128;
  static constexpr int32_t kNone = -1;

  ClapNoteIds() { Clear(); }

  void Clear()
  {
    for (auto& channel : mIds)
      for (int32_t& id : channel) id = kNone;
  }
  // A note-on without an id still takes the key: an older id no longer names it.
  void Started(int channel, int key, int32_t id) { mIds[channel][key] = id < 0 ? kNone : id; }
  void Ended(int channel, int key) { mIds[channel][key] = kNone; }
  // Whether the note held at (channel, key) answers to id; -1 matches any note. A note
  // started without an id answers to any id when the event names its key and channel.
  bool Matches(int channel, int key, int32_t id, bool named) const
  {
    return id < 0 || mIds[channel][key] == id || (named && mIds[channel][key] == kNone);
  }

private:
  int32_t mIds[kNumChannels][kNumKeys];
};
} // namespace iplug
