#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Zentaril.h"
#include "core/ZentarilParamIds.h"
#include "framework/plug/IPlugTaskThread.h"

// The state chunk: magic, version, the parameters, then the fixed blocks of the live
// non-parameter state, the three slot records, the user tuning rows with their names,
// the routes, the user controllers and the strips. Packed and little-endian. Both
// directions hold the task lock: the editor edits the same state on the task thread.

namespace
{
// Reads fields one after the other; after the first read past the end every later
// read fails too and the position stays -1.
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

  // A 32-bit length, then that many bytes; the name ends at the first zero byte. A
  // negative length counts as a read past the end.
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

  bool Failed() const { return mPos < 0; }
  int Pos() const { return mPos; }

private:
  const iplug::IByteChunk& mChunk;
  int mPos;
};

template <size_t N>
void FlagsToBits(uint8_t (&flags)[N])
{
  for (uint8_t& flag : flags) flag = flag != 0 ? 1 : 0;
}

void PutName(iplug::IByteChunk& chunk, const std::string& name)
{
  const int32_t length = static_cast<int32_t>(name.size());
  chunk.Put(&length);
  chunk.PutBytes(name.data(), length);
}
} // namespace

bool Zentaril::SerializeState(iplug::IByteChunk& chunk) const
{
  IPlugTaskThread::ScopeLock lock;
  const int32_t magic = kStateMagic;
  const int32_t version = kStateVersion;
  chunk.Put(&magic);
  chunk.Put(&version);
  if (!SerializeParams(chunk)) return false;
  PutFixedBlocks(chunk);
  return true;
}

void Zentaril::PutFixedBlocks(iplug::IByteChunk& chunk) const
{
  chunk.Put(&live.ampMode);
  chunk.Put(&live.phaseScale);
  // Kept for the format; a load makes both anew from the parameters and the rows.
  const ZentarilTuning tuning = CurrentTuning();
  chunk.Put(&tuning.activeTuning);
  const int32_t rootPitchClass = tuning.rootPitchClass;
  chunk.Put(&rootPitchClass);
  chunk.Put(&live.cosineFlip);
  chunk.Put(&live.cosineMod);
  chunk.Put(&live.showTable);
  chunk.Put(&live.oscEnvHandles);
  chunk.Put(&live.monoEnvHandles);
  chunk.Put(&live.oscTableHandles);
  chunk.Put(&live.morphFirst);
  chunk.Put(&live.morphLast);
  chunk.Put(&live.oscKlsHandles);
  chunk.Put(&live.oscDecayHandles);
  chunk.Put(&live.oscAttackHiVel);
  chunk.Put(&live.spdAttackHiVel);
  const int32_t active = mSlots.ActiveSlot();
  chunk.Put(&active);
  for (int n = 0; n < kNumSlots; ++n)
  {
    ZentarilPreset record;
    mSlots.CopySlot(n, record);
    chunk.Put(&record);
  }
  chunk.Put(&mUserScala.Row(0));
  chunk.Put(&mUserScala.Row(1));
  PutName(chunk, mUserScala.RowName(0));
  PutName(chunk, mUserScala.RowName(1));
  chunk.Put(&live.modRouting);
  const int32_t userCC[kNumUserCCs] = {live.userCC[0], live.userCC[1], live.userCC[2]};
  chunk.Put(&userCC);
  chunk.Put(&live.stripModScale);
  chunk.Put(&live.oscStripMute);
}

int Zentaril::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t magic = 0;
  int32_t version = 0;
  if (startPos < 0 || chunk.Get(&magic, startPos) < 0 || magic != kStateMagic) return startPos;
  const int afterMagic = startPos + static_cast<int>(sizeof magic);
  if (chunk.Get(&version, afterMagic) < 0 || version != kStateVersion) return startPos;

  IPlugTaskThread::ScopeLock lock;
  mStateRestored = true;
  const bool wasLive = mSlots.SlotsLive();
  // Re-applying the parameters must not overwrite the active slot before the slots are read.
  mSlots.SetSlotsLive(false);

  const int afterParams = UnserializeParams(chunk, afterMagic + static_cast<int>(sizeof version));
  int end = -1;
  if (afterParams >= 0)
    end = GetFixedBlocks(chunk, afterParams);
  else
    ApplyRestoredHandles();

  FlushSpaceFallbackAlerts();
  mSlots.SetSlotsLive(wasLive);
  return end;
}

int Zentaril::GetFixedBlocks(const iplug::IByteChunk& chunk, int pos)
{
  ChunkCursor in(chunk, pos);
  // The engine's copies of the cell modes follow, or the sound would keep the old ones.
  if (in.Read(live.ampMode))
    for (int row = 0; row < 7; ++row)
      for (int column = 0; column < 7; ++column) dsp.shared.ampMode[row][column] = live.ampMode[row][column];
  if (in.Read(live.phaseScale))
    for (int row = 0; row < 6; ++row)
      for (int column = 0; column < 7; ++column) dsp.shared.phaseScale[row][column] = live.phaseScale[row][column];
  ZentarilTuning::Table storedTuning{};
  int32_t storedRootPitchClass = 0;
  in.Read(storedTuning) && in.Read(storedRootPitchClass);
  if (in.Read(live.cosineFlip))
  {
    FlagsToBits(live.cosineFlip);
    // Their engine values carry the flip's sign.
    for (int osc = 0; osc < kNumOscs; ++osc)
    {
      dsp.shared.osc[osc].cosineFlip = live.cosineFlip[osc];
      OnParamChange(OscParam(osc, kOscCosine));
      OnParamChange(OscParam(osc, kOscCosineDyn));
    }
  }
  if (in.Read(live.cosineMod))
  {
    FlagsToBits(live.cosineMod);
    for (int osc = 0; osc < kNumOscs; ++osc) dsp.shared.osc[osc].cosineMod = live.cosineMod[osc];
  }
  if (in.Read(live.showTable))
    for (uint8_t& view : live.showTable) view = view < 3 ? view : 0;
  in.Read(live.oscEnvHandles) && in.Read(live.monoEnvHandles) && in.Read(live.oscTableHandles) &&
    in.Read(live.morphFirst) && in.Read(live.morphLast) && in.Read(live.oscKlsHandles) &&
    in.Read(live.oscDecayHandles) && in.Read(live.oscAttackHiVel) && in.Read(live.spdAttackHiVel);
  // Whether or not the handles were all there.
  ApplyRestoredHandles();
  if (in.Failed()) return -1;

  int32_t active = 0;
  if (!in.Read(active)) return -1;
  mSlots.SetActiveSlotIndex(active);

  // All three slots or none.
  auto slots = std::make_unique<ZentarilPreset[]>(kNumSlots);
  for (int n = 0; n < kNumSlots; ++n)
    if (!in.Read(slots[static_cast<size_t>(n)])) return -1;
  for (int n = 0; n < kNumSlots; ++n) mSlots.StoreSlot(n, slots[static_cast<size_t>(n)]);

  RestoreSpaceStackFromSlot(mSlots.Slot(mSlots.ActiveSlot()));
  for (int osc = 0; osc < kNumOscs; ++osc)
    if (mSpace.WaveStackCount(osc) > 1) RequestOscSpaceTable(osc);

  for (int row = 0; row < UserScalaRows::kRows; ++row)
  {
    ZentarilTuningRow values;
    if (!in.Read(values)) return -1;
    mUserScala.SetRow(row, values, mUserScala.RowName(row));
  }
  for (int row = 0; row < UserScalaRows::kRows; ++row)
  {
    std::string name;
    if (!in.ReadName(name)) return -1;
    mUserScala.SetRow(row, mUserScala.Row(row), name);
  }

  int32_t userCC[kNumUserCCs] = {};
  if (!in.Read(live.modRouting) || !in.Read(userCC)) return -1;
  std::copy(std::begin(userCC), std::end(userCC), live.userCC);
  if (!in.Read(live.stripModScale) || !in.Read(live.oscStripMute)) return -1;
  FlagsToBits(live.oscStripMute);

  for (int r = 0; r < kNumModRoutes; ++r) dsp.shared.modRoutes[r] = live.modRouting[r];
  for (int i = 0; i < kNumUserCCs; ++i) dsp.shared.userCCs[i] = live.userCC[i];
  PushStripModToDSP();
  PublishTuningRows();
  return in.Pos();
}
