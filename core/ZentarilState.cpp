#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Zentaril.h"
#include "core/ZentarilStateRecord.h"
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
  chunk.Put(&mLive.ampMode);
  chunk.Put(&mLive.phaseScale);
  // Kept for the format; a load makes both anew from the parameters and the rows.
  const ZentarilTuning tuning = CurrentTuning();
  chunk.Put(&tuning.activeTuning);
  const int32_t rootPitchClass = tuning.rootPitchClass;
  chunk.Put(&rootPitchClass);
  chunk.Put(&mLive.cosineFlip);
  chunk.Put(&mLive.cosineMod);
  chunk.Put(&mLive.showTable);
  chunk.Put(&mLive.oscEnvHandles);
  chunk.Put(&mLive.monoEnvHandles);
  chunk.Put(&mLive.oscTableHandles);
  chunk.Put(&mLive.morphFirst);
  chunk.Put(&mLive.morphLast);
  chunk.Put(&mLive.oscKlsHandles);
  chunk.Put(&mLive.oscDecayHandles);
  chunk.Put(&mLive.oscAttackHiVel);
  chunk.Put(&mLive.spdAttackHiVel);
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
  chunk.Put(&mLive.modRouting);
  const int32_t userCC[kNumUserCCs] = {mLive.userCC[0], mLive.userCC[1], mLive.userCC[2]};
  chunk.Put(&userCC);
  chunk.Put(&mLive.stripModScale);
  chunk.Put(&mLive.oscStripMute);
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
  std::memcpy(mLive.ampMode, sound.ampMode, sizeof mLive.ampMode);
  std::memcpy(mLive.phaseScale, sound.phaseScale, sizeof mLive.phaseScale);
  std::copy(std::begin(sound.cosineFlip), std::end(sound.cosineFlip), mLive.cosineFlip);
  std::copy(std::begin(sound.cosineMod), std::end(sound.cosineMod), mLive.cosineMod);
  std::copy(std::begin(sound.showTable), std::end(sound.showTable), mLive.showTable);
  std::memcpy(mLive.oscEnvHandles, sound.oscEnvHandles, sizeof mLive.oscEnvHandles);
  std::memcpy(mLive.monoEnvHandles, sound.monoEnvHandles, sizeof mLive.monoEnvHandles);
  std::memcpy(mLive.oscTableHandles, sound.oscTableHandles, sizeof mLive.oscTableHandles);
  std::memcpy(mLive.morphFirst, sound.morphFirst, sizeof mLive.morphFirst);
  std::memcpy(mLive.morphLast, sound.morphLast, sizeof mLive.morphLast);
  std::memcpy(mLive.oscKlsHandles, sound.oscKlsHandles, sizeof mLive.oscKlsHandles);
  std::memcpy(mLive.oscDecayHandles, sound.oscDecayHandles, sizeof mLive.oscDecayHandles);
  std::copy(std::begin(sound.oscAttackHiVel), std::end(sound.oscAttackHiVel), mLive.oscAttackHiVel);
  mLive.spdAttackHiVel = sound.spdAttackHiVel;
  std::copy(std::begin(sound.modRouting), std::end(sound.modRouting), mLive.modRouting);
  std::copy(std::begin(sound.userCC), std::end(sound.userCC), mLive.userCC);
  std::copy(std::begin(sound.stripModScale), std::end(sound.stripModScale), mLive.stripModScale);
  std::copy(std::begin(sound.oscStripMute), std::end(sound.oscStripMute), mLive.oscStripMute);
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
