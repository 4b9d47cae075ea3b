/*
 * Keeps the slot records and the clipboard, and moves sounds between them and the host's live
 * state. Capturing reads the host into a record; recalling sends a sanitized copy of a record back
 * through ApplyRecord. MirrorParam keeps the active slot's parameters current between those two,
 * but only while mSlotsLive is set. Copies of slot records go through CopySharedRecord, so that a
 * parameter written at the same moment is never read half done.
 */
#include "presets/PresetSlots.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace
{
// The audio thread mirrors single parameters into the active slot while the task
// thread copies and writes slots: parameters cross with atomic accesses, so neither
// side ever sees half a value. Everything after params is touched on the task thread only.
constexpr size_t kNonParamOffset = offsetof(ZentarilPreset, ampMode);

double LoadParam(const ZentarilPreset& record, int index)
{
  // The const_cast is there because atomic_ref takes a non-const object; the value is only read.
  // Relaxed order is enough for single values, but a copy may mix older and newer parameters.
  return std::atomic_ref<double>(const_cast<double&>(record.params[index])).load(std::memory_order_relaxed);
}

void StoreParam(ZentarilPreset& record, int index, double value)
{
  std::atomic_ref<double>(record.params[index]).store(value, std::memory_order_relaxed);
}
} // namespace

void CopySharedRecord(const ZentarilPreset& from, ZentarilPreset& to)
{
  // Copying a record onto itself would give memcpy overlapping ranges.
  if (&from == &to) return;
  for (int i = 0; i < kPresetNumParams; ++i) StoreParam(to, i, LoadParam(from, i));
  // Copies everything from ampMode to the end as raw bytes. ampMode must therefore stay the first
  // field after params, and the fields must stay trivially copyable.
  std::memcpy(reinterpret_cast<unsigned char*>(&to) + kNonParamOffset,
              reinterpret_cast<const unsigned char*>(&from) + kNonParamOffset,
              sizeof(ZentarilPreset) - kNonParamOffset);
}

// Only the flags and page views are changed here; parameters and the other fields pass through as
// they are.
ZentarilPreset NormalisedForApply(const ZentarilPreset& record)
{
  ZentarilPreset out;
  CopySharedRecord(record, out);
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    out.cosineFlip[k] = record.cosineFlip[k] != 0 ? 1 : 0;
    out.cosineMod[k] = record.cosineMod[k] != 0 ? 1 : 0;
    out.oscStripMute[k] = record.oscStripMute[k] != 0 ? 1 : 0;
    out.showTable[k] = record.showTable[k] < 3 ? record.showTable[k] : 0;
  }
  return out;
}

ZentarilPreset SanitizedForApply(const ZentarilPreset& record, const double* paramDefaults)
{
  ZentarilPreset out;
  CopySharedRecord(record, out);
  ZentarilSanitizePreset(out, paramDefaults);
  return out;
}

PresetSlots::PresetSlots(PresetHost& host) : mHost(host) {}

void PresetSlots::CaptureSpaceStackToSlot(ZentarilPreset& record) const
{
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    // Limited before the narrowing below, where a count of -1 would turn into 255.
    const int count = std::clamp(mHost.WaveStackCount(k), 0, kPresetStackDepth);
    record.spaceStackCount[k] = static_cast<uint8_t>(count);
    // Every entry is written, so no key of an earlier sound stays behind beyond the count.
    for (int i = 0; i < kPresetStackDepth; ++i)
    {
      if (i < count)
        mHost.WaveStackKeyImage(k, i, record.spaceStack[k][i]);
      else
        SpaceKeyImageSetDefault(record.spaceStack[k][i]);
    }
  }
}

void PresetSlots::CaptureNonParamState(ZentarilPreset& record) const
{
  mHost.CaptureNonParamState(record);
  // Runs after the host's own capture, so the stack fields end up as this call sets them.
  CaptureSpaceStackToSlot(record);
}

void PresetSlots::CaptureLiveState(ZentarilPreset& record) const
{
  // Setup parameters keep whatever value the record already holds.
  for (int i = 0; i < kPresetNumParams; ++i)
    if (!IsPresetSetupParam(i)) StoreParam(record, i, mHost.ParamValue(i));
  CaptureNonParamState(record);
}

void PresetSlots::CaptureToSlot(int n)
{
  if (!IsSlot(n)) return;
  CaptureLiveState(mSlots[static_cast<size_t>(n)]);
  // The live sound belongs to the active slot, so its file source goes along with the capture.
  // Capturing into the active slot itself leaves the source unchanged.
  mSlotSources[static_cast<size_t>(n)] = mSlotSources[static_cast<size_t>(ClampIndex(mActiveSlot))];
}

void PresetSlots::SyncActiveSlotNonParamState()
{
  // Read once, so that the range test and the index use the same value even if another thread
  // switches slots in between.
  const int active = mActiveSlot;
  if (mSlotsLive && IsSlot(active)) CaptureNonParamState(mSlots[static_cast<size_t>(active)]);
}

void PresetSlots::MirrorParam(int index, double value)
{
  // One read of the atomic index serves both the test and the write. The write is a single double,
  // with no lock or allocation on the audio thread.
  const int active = mActiveSlot;
  if (mSlotsLive && IsSlot(active) && index >= 0 && index < kPresetNumParams && !IsPresetSetupParam(index))
    StoreParam(mSlots[static_cast<size_t>(active)], index, value);
}

void PresetSlots::ApplyRecord(const ZentarilPreset& source)
{
  // A safe copy: the source may be a slot that the dispatch would otherwise write into,
  // and a slot record may hold anything a state chunk or a paste put there.
  const PresetParamRange* ranges = mHost.ParamRanges();
  double defaults[kPresetNumParams];
  for (int i = 0; i < kPresetNumParams; ++i) defaults[i] = ranges != nullptr ? ranges[i].defaultValue : 0.0;
  // Without ranges a null pointer is passed, so the zeros filled in above are never used as
  // defaults.
  const ZentarilPreset record = SanitizedForApply(source, ranges != nullptr ? defaults : nullptr);
  const bool wasLive = mSlotsLive;
  // With the slots off, MirrorParam returns without writing, so applying these parameters cannot
  // change the active slot. The earlier state is put back at the end rather than set to true,
  // because a caller may have had the slots off already.
  mSlotsLive = false;
  mHost.ApplyNonParamState(record);
  mHost.RestoreSpaceStackFromSlot(record);
  for (int i = 0; i < kPresetNumParams; ++i)
    if (!IsPresetSetupParam(i)) mHost.ApplyParamFromRecord(i, record.params[i]);
  // Only stacks of two or more keys ask for a table; a count of 0 or 1 is passed over.
  for (int k = 0; k < kPresetNumOscs; ++k)
    if (std::min<int>(record.spaceStackCount[k], kPresetStackDepth) >= 2) mHost.RequestOscSpaceTable(k);
  mHost.FlushSpaceFallbackAlerts();
  mHost.SoundApplied();
  mSlotsLive = wasLive;
  mHost.StateEdited();
}

void PresetSlots::StoreSlot(int n, const ZentarilPreset& record)
{
  if (!IsSlot(n)) return;
  CopySharedRecord(record, mSlots[static_cast<size_t>(n)]);
  // Clears the source, so a caller that knows the file must call SetSlotSource after this and not
  // before.
  mSlotSources[static_cast<size_t>(n)].clear();
}

void PresetSlots::SetSlotSource(int n, const std::string& path)
{
  if (IsSlot(n)) mSlotSources[static_cast<size_t>(n)] = path;
}

void PresetSlots::CopySlot(int n, ZentarilPreset& out) const
{
  CopySharedRecord(mSlots[static_cast<size_t>(ClampIndex(n))], out);
}

void PresetSlots::RecallSlot(int n)
{
  if (IsSlot(n)) ApplyRecord(mSlots[static_cast<size_t>(n)]);
}

void PresetSlots::SetActiveSlot(int n)
{
  if (!IsSlot(n)) return;
  // The index changes before the recall, so host calls made during it see the new slot. Nothing
  // here captures the slot being left: its non-parameter edits must have been synced before this
  // call.
  mActiveSlot = n;
  RecallSlot(n);
  mHost.ActiveSoundReplaced();
  if (mHost.EditorOpen()) mHost.RedrawSlotButtons();
}

void PresetSlots::CopySlotToClipboard(int n)
{
  if (!IsSlot(n)) return;
  CopySharedRecord(mSlots[static_cast<size_t>(n)], mSlotClipboard);
  mSlotClipboardSource = mSlotSources[static_cast<size_t>(n)];
  mSlotClipboardFilled = true;
}

void PresetSlots::PasteClipboardToSlot(int n)
{
  // Pasting before anything was copied does nothing, rather than writing the default record.
  if (!IsSlot(n) || !mSlotClipboardFilled) return;
  CopySharedRecord(mSlotClipboard, mSlots[static_cast<size_t>(n)]);
  mSlotSources[static_cast<size_t>(n)] = mSlotClipboardSource;
  // A recall tells the host itself; another slot is saved state all the same.
  if (n != mActiveSlot)
  {
    mHost.StateEdited();
    return;
  }
  // The active slot is what is heard, so a paste into it must also be applied to the live state.
  RecallSlot(n);
  mHost.ActiveSoundReplaced();
}
