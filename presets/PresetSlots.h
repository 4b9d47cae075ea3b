#pragma once
#include <atomic>
#include <array>
#include <string>
#include <cstdint>

#include "presets/PresetHost.h"
#include "presets/ZentarilPreset.h"

constexpr int kPresetSlotCount = 3;

// Slots A, B and C: three complete sounds, the active one mirroring the live state
// while slots are live, plus the instance's slot clipboard. Every call runs on the
// task thread under the task lock, except MirrorParam, which runs inside the
// parameter dispatch. An index outside 0..2 does nothing.
class PresetSlots
{
public:
  explicit PresetSlots(PresetHost& host);

  PresetHost& Host() const { return mHost; }

  // Live state into slot n: parameters (setup ones left out) and non-parameter state.
  void CaptureToSlot(int n);
  // The non-parameter part of capture into the active slot, while slots are live.
  void SyncActiveSlotNonParamState();
  // Slot n becomes the live state; the host sees no parameter events.
  void RecallSlot(int n);
  void SetActiveSlot(int n);
  void CopySlotToClipboard(int n);
  void PasteClipboardToSlot(int n);

  // The dispatch's mirror of one changed parameter into the active slot.
  void MirrorParam(int index, double value);

  // The wave stacks of the live state into a record: counts limited to 8, entries
  // beyond the count hold the default key.
  void CaptureSpaceStackToSlot(ZentarilPreset& record) const;
  // Parameters (setup ones left out) and non-parameter state of the live sound.
  void CaptureLiveState(ZentarilPreset& record) const;
  // Applies a record to the live state as a recall does.
  void ApplyRecord(const ZentarilPreset& record);

  int ActiveSlot() const { return mActiveSlot; }
  // For the state restore: any value outside 0..2 becomes 0. Recalls nothing.
  void SetActiveSlotIndex(int n) { mActiveSlot = n >= 0 && n < kPresetSlotCount ? n : 0; }
  bool SlotsLive() const { return mSlotsLive; }
  void SetSlotsLive(bool live) { mSlotsLive = live; }
  bool SlotClipboardFilled() const { return mSlotClipboardFilled; }

  // Whole-slot writes and reads that may overlap the audio thread's mirror. StoreSlot
  // ignores an index outside 0..2; CopySlot reads slot 0 for it.
  void StoreSlot(int n, const ZentarilPreset& record);
  void CopySlot(int n, ZentarilPreset& out) const;
  // Direct access, for the task thread while the mirror is off (state save and restore).
  ZentarilPreset& Slot(int n) { return mSlots[static_cast<size_t>(ClampIndex(n))]; }
  const ZentarilPreset& Slot(int n) const { return mSlots[static_cast<size_t>(ClampIndex(n))]; }

  // The preset file a slot's sound was loaded from, empty when none is known (a restored
  // or captured sound). StoreSlot forgets it; copy and paste carry it with the sound.
  const std::string& SlotSource(int n) const { return mSlotSources[static_cast<size_t>(ClampIndex(n))]; }
  void SetSlotSource(int n, const std::string& path);

private:
  static bool IsSlot(int n) { return n >= 0 && n < kPresetSlotCount; }
  static int ClampIndex(int n) { return IsSlot(n) ? n : 0; }
  void CaptureNonParamState(ZentarilPreset& record) const;

  PresetHost& mHost;
  std::array<ZentarilPreset, kPresetSlotCount> mSlots{};
  // Read by the parameter mirror on the audio thread while other threads switch them.
  std::atomic<int32_t> mActiveSlot{0};
  std::atomic<bool> mSlotsLive{false};
  ZentarilPreset mSlotClipboard{};
  bool mSlotClipboardFilled = false;
  std::array<std::string, kPresetSlotCount> mSlotSources;
  std::string mSlotClipboardSource;
};

// Whether parameter index is one of the setup parameters no sound carries.
constexpr bool IsPresetSetupParam(int index) { return index >= kPresetSetupFirst && index <= kPresetSetupLast; }

// Copies a record whose parameters another thread may be writing one at a time.
void CopySharedRecord(const ZentarilPreset& from, ZentarilPreset& to);

// A copy of the record as it is applied: flags 0 or 1, page views above 2 as 0.
ZentarilPreset NormalisedForApply(const ZentarilPreset& record);
// A copy of the record made safe as a preset file is: non-finite values become their
// defaults (paramDefaults: 413 values, or null for the record's), fields beyond their
// ranges are clamped, flags become 0 or 1, page views above 2 become 0. Slot recalls
// apply records this way.
ZentarilPreset SanitizedForApply(const ZentarilPreset& record, const double* paramDefaults = nullptr);
