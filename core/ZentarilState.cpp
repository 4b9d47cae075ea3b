#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Zentaril.h"
#include "core/ZentarilStateRecord.h"
#include "presets/SoundFields.h"
#include "presets/ZentarilParamIds.h"
#include "framework/plug/IPlugTaskThread.h"

// The state chunk: magic, version, the parameters, then the fixed blocks of the live
// non-parameter state, the three slot records, the user tuning rows with their names,
// the routes, the user controllers and the strips. Packed and little-endian. A load is
// read whole and made safe aside (ZentarilStateRecord.cpp) before anything changes.
// Both directions hold the task lock: the editor edits the same state on the task thread.

namespace
{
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
  ZentarilPreset sound;
  CopySoundFields(sound, mLive);
  // Kept for the format; a load makes both anew from the parameters and the rows.
  const ZentarilTuning tuning = CurrentTuning();
  std::copy(tuning.activeTuning.begin(), tuning.activeTuning.end(), sound.tuningTable);
  const auto put = [&chunk](const auto& field) { chunk.Put(&field); };
  ForEachChunkField(ChunkRun::first, sound, put);
  const int32_t rootPitchClass = tuning.rootPitchClass;
  chunk.Put(&rootPitchClass);
  ForEachChunkField(ChunkRun::second, sound, put);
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
  ForEachChunkField(ChunkRun::third, sound, put);
}

int Zentaril::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t magic = 0;
  int32_t version = 0;
  if (startPos < 0 || chunk.Get(&magic, startPos) < 0 || magic != kStateMagic) return startPos;
  const int afterMagic = startPos + static_cast<int>(sizeof magic);
  if (chunk.Get(&version, afterMagic) < 0 || version != kStateVersion) return startPos;

  // The whole chunk is read and checked aside first: a short or damaged one changes nothing.
  auto record = std::make_unique<ZentarilStateRecord>();
  const int end = ReadZentarilStateFields(chunk, afterMagic + static_cast<int>(sizeof version), *record);
  if (end < 0) return -1;
  SanitizeZentarilState(*record, ParamRanges());

  IPlugTaskThread::ScopeLock lock;
  ApplyStateRecord(*record);
  return end;
}

void Zentaril::ApplyStateRecord(const ZentarilStateRecord& record)
{
  const ZentarilPreset& sound = record.sound;
  mStateRestored = true;
  const bool wasLive = mSlots.SlotsLive();
  // Re-applying the parameters must not overwrite the active slot before the slots are stored.
  mSlots.SetSlotsLive(false);

  SetAndApplyParams(sound.params);
  CopySoundFields(mLive, sound);
  // The engine's copies: cell modes, cosine modes (and the flip's sign), routes, user
  // controllers, attack amounts and strips; then every table the handles feed.
  PushNonParamStateToDSP();
  ApplyRestoredHandles();

  mSlots.SetActiveSlotIndex(record.activeSlot);
  for (int n = 0; n < kNumSlots; ++n) mSlots.StoreSlot(n, record.slots[n]);
  RestoreSpaceStackFromSlot(mSlots.Slot(mSlots.ActiveSlot()));
  for (int osc = 0; osc < kNumOscs; ++osc)
    if (mSpace.WaveStackCount(osc) > 1) RequestOscSpaceTable(osc);

  for (int row = 0; row < UserScalaRows::kRows; ++row)
    mUserScala.SetRow(row, record.userRows[row], record.userNames[row]);
  // Pitches follow the restored parameters and these rows; the stored table is not used.
  PublishTuningRows();

  FlushSpaceFallbackAlerts();
  SoundApplied();
  ActiveSoundReplaced();
  mSlots.SetSlotsLive(wasLive);
}
