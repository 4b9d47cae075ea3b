#include "core/ZentarilStateRecord.h"

#include "presets/SoundFields.h"
#include "presets/ZentarilParamIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Reads fields one after the other; after the first read past the end every later
// read fails too.
class ChunkCursor
{
public:
  ChunkCursor(const iplug::IByteChunk& chunk, int pos) : mChunk(chunk), mPos(pos) {}

  template <class T>
  bool Read(T& value)
  {
    if (mPos < 0) return false;
    mPos = mChunk.Get(&value, mPos);
    return mPos >= 0;
  }

  // A 32-bit length, then that many bytes; the name ends at the first zero byte.
  bool ReadName(std::string& name)
  {
    int32_t length = 0;
    if (!Read(length)) return false;
    if (length < 0 || static_cast<int64_t>(mPos) + length > mChunk.Size())
    {
      mPos = -1;
      return false;
    }
    const char* bytes = reinterpret_cast<const char*>(mChunk.GetData()) + mPos;
    name.assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
    mPos += length;
    return true;
  }

  int Pos() const { return mPos; }

private:
  const iplug::IByteChunk& mChunk;
  int mPos;
};

constexpr int kParamCount = kPresetNumParams;

void SanitizeTuningRow(double (&row)[12])
{
  for (int degree = 0; degree < 12; ++degree)
    row[degree] = std::isfinite(row[degree]) ? std::clamp(row[degree], -kTuningSemitoneLimit, kTuningSemitoneLimit)
                                             : static_cast<double>(degree);
}
} // namespace

int ReadZentarilStateFields(const iplug::IByteChunk& chunk, int pos, ZentarilStateRecord& record)
{
  ChunkCursor in(chunk, pos);
  ZentarilPreset& s = record.sound;
  in.Read(s.params);
  const auto read = [&in](auto& field) { in.Read(field); };
  ForEachChunkField(ChunkRun::first, s, read);
  in.Read(record.rootPitchClass);
  ForEachChunkField(ChunkRun::second, s, read);
  in.Read(record.activeSlot);
  for (ZentarilPreset& slot : record.slots) in.Read(slot);
  for (auto& row : record.userRows) in.Read(row);
  for (std::string& name : record.userNames)
    if (in.Pos() >= 0) in.ReadName(name);
  ForEachChunkField(ChunkRun::third, s, read);
  static_assert(sizeof s.params == kParamCount * sizeof(double));
  return in.Pos();
}

void SanitizeZentarilState(ZentarilStateRecord& record, const PresetParamRange* ranges)
{
  double defaults[kParamCount];
  for (int i = 0; i < kParamCount; ++i) defaults[i] = ranges[i].defaultValue;
  ZentarilSanitizePreset(record.sound, defaults);
  for (ZentarilPreset& slot : record.slots)
  {
    ZentarilSanitizePreset(slot, defaults);
    // As the live sound's parameters are: a slot is saved back as it would be recalled.
    // Slots hold no setup parameters; their places stay as they are.
    for (int i = 0; i < kParamCount; ++i)
      if (i < kFirstSetupParam || i > kLastSetupParam)
        slot.params[i] = std::clamp(slot.params[i], ranges[i].minValue, ranges[i].maxValue);
  }
  for (auto& row : record.userRows) SanitizeTuningRow(row);
  record.rootPitchClass = ((record.rootPitchClass % 12) + 12) % 12;
  if (record.activeSlot < 0 || record.activeSlot >= ZentarilStateRecord::kSlots) record.activeSlot = 0;
}
