/*
 * Most setters here share one path: check the index, bring the value into range, store it in
 * mLive, then pass it to the engine, either as a copy in mDsp.shared or by rebuilding a table from
 * the stored handles. SyncActiveSlotNonParamState follows even when nothing changed, while
 * StateEdited runs only if the stored value differs. The page view and the controller learn are
 * exceptions, as neither counts as an edit. PushNonParamStateToDSP goes the same way in bulk, from
 * mLive to the engine, but rebuilds no handle tables.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"

// Small operations through which the editor changes the sound state that no
// parameter carries. Task thread, task lock held; the engine reads the same
// values as plain stores.

namespace
{
// The position of a label is the stored cell value, so reordering either list changes what
// existing cells show.
constexpr const char* kAmpLabels[] = {"AM", "Ring", "Pong"};
constexpr const char* kPhaseLabels[] = {"x0.1", "x1", "x10", "sqrt", "isqrt"};
// Both counts bound the indexes into the label lists above as well as the values the setters
// accept, so a new mode needs its label and its count together.
constexpr int kNumAmpModes = 3;
constexpr int kNumPhaseScales = 5;

bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }

// A curve handle as the editor may leave it: within low..high, a non-finite one at low.
// True when a handle moved.
template <size_t N>
bool StoreHandles(float (&to)[N], const float (&from)[N], float low, float high)
{
  // The comparison is with the value after clamping: with limits 0 and 1, a handle dragged to 1.3
  // while 1 is stored counts as not moved.
  bool moved = false;
  for (size_t i = 0; i < N; ++i)
  {
    // Finiteness is tested first because std::clamp lets NaN through. An infinite handle also
    // lands at low, even a positive one.
    const float handle = std::isfinite(from[i]) ? std::clamp(from[i], low, high) : low;
    moved = moved || handle != to[i];
    to[i] = handle;
  }
  return moved;
}

// A NaN kept here would differ from itself at the next comparison, so every later call would look
// like an edit.
float AttackAmount(float amount) { return std::isfinite(amount) ? std::clamp(amount, 0.f, 1.f) : 0.f; }

bool InGrid(bool amGrid, int row, int column)
{
  // Row 6 exists only in the AM grid; both grids have seven columns.
  return row >= 0 && row < (amGrid ? 7 : 6) && column >= 0 && column < 7;
}
} // namespace

// Outside the grid, or for a stored value with no mode, the answer is 0 ("AM"), so the result can
// index the labels.
int Zentaril::GetAmpMode(int row, int column) const
{
  if (!InGrid(true, row, column)) return 0;
  const int mode = mLive.ampMode[row][column];
  return mode < kNumAmpModes ? mode : 0;
}

// The fallback is 1, the "x1" scale, not 0, which would mean "x0.1".
int Zentaril::GetPhaseScale(int row, int column) const
{
  if (!InGrid(false, row, column)) return 1;
  const int scale = mLive.phaseScale[row][column];
  return scale < kNumPhaseScales ? scale : 1;
}

// Labels a value supplied by the caller; the cell only has to lie in the grid. In the phase grid 3
// gives "sqrt" and 9 falls back to "x1".
std::string Zentaril::MatrixCellLabel(bool amGrid, int row, int column, int storedValue)
{
  if (!InGrid(amGrid, row, column)) return "";
  if (amGrid) return (storedValue >= 0 && storedValue < kNumAmpModes) ? kAmpLabels[storedValue] : kAmpLabels[0];
  return (storedValue >= 0 && storedValue < kNumPhaseScales) ? kPhaseLabels[storedValue] : kPhaseLabels[1];
}

std::string Zentaril::MatrixCellLabel(bool amGrid, int row, int column) const
{
  // Checked here as well as in the call below, because the live arrays are read before that call
  // is made.
  if (!InGrid(amGrid, row, column)) return "";
  return MatrixCellLabel(amGrid, row, column, amGrid ? mLive.ampMode[row][column] : mLive.phaseScale[row][column]);
}

void Zentaril::SetAmpMode(int row, int column, int mode)
{
  // A bad mode is refused, not clamped, so the narrowing to uint8_t below loses nothing.
  if (!InGrid(true, row, column) || mode < 0 || mode >= kNumAmpModes) return;
  // Taken before the write, since afterwards the old value is gone.
  const bool changed = mLive.ampMode[row][column] != mode;
  mLive.ampMode[row][column] = static_cast<uint8_t>(mode);
  mDsp.shared.ampMode[row][column] = static_cast<uint8_t>(mode);
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetPhaseScale(int row, int column, int scale)
{
  if (!InGrid(false, row, column) || scale < 0 || scale >= kNumPhaseScales) return;
  const bool changed = mLive.phaseScale[row][column] != scale;
  mLive.phaseScale[row][column] = static_cast<uint8_t>(scale);
  mDsp.shared.phaseScale[row][column] = static_cast<uint8_t>(scale);
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetStripModScale(int strip, double value)
{
  if (strip < 0 || strip >= kNumStrips) return;
  // A value out of range is pulled to the nearest limit, so 250 is stored as 100, whereas a bad
  // strip index is refused.
  const double scale = std::clamp(value, -100.0, 100.0);
  const bool changed = mLive.stripModScale[strip] != scale;
  mLive.stripModScale[strip] = scale;
  mDsp.shared.stripModScale[strip] = scale;
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetOscStripMute(int osc, bool mute)
{
  if (osc < 0 || osc >= kNumOscs) return;
  const bool changed = mLive.oscStripMute[osc] != (mute ? 1 : 0);
  mLive.oscStripMute[osc] = mute ? 1 : 0;
  mDsp.shared.oscStripMute[osc] = mute ? 1 : 0;
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
  // Runs even when the mute did not change.
  RedrawStripSlider(osc);
}

void Zentaril::SetCosineMode(int osc, bool flip, bool mod)
{
  if (osc < 0 || osc >= kNumOscs) return;
  const bool changed = mLive.cosineFlip[osc] != (flip ? 1 : 0) || mLive.cosineMod[osc] != (mod ? 1 : 0);
  mLive.cosineFlip[osc] = flip ? 1 : 0;
  mLive.cosineMod[osc] = mod ? 1 : 0;
  // The flip is in place in both the live state and the engine before the two cosine parameters
  // are applied again, since their values depend on it.
  mDsp.shared.osc[osc].cosineFlip = mLive.cosineFlip[osc];
  // Their engine values carry the flip's sign.
  OnParamChange(OscParam(osc, kOscCosine));
  OnParamChange(OscParam(osc, kOscCosineDyn));
  mDsp.shared.osc[osc].cosineMod = mod ? 1 : 0;
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetKlsHandles(int osc, const KlsHandles& handles)
{
  if (!ValidOsc(osc)) return;
  const bool moved = StoreHandles(mLive.oscKlsHandles[osc], handles, 0.f, 1.f);
  // The rebuild is given only the oscillator, so the handles must already be stored.
  RebuildOscKlsLut(osc);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

// Stage 1 and unknown stages are ignored without a rebuild. The array reference makes the compiler
// check the handle count.
void Zentaril::SetOscEnvHandles(int osc, int stage, const float (&handles)[ZentarilLiveState::kStageHandles])
{
  // The decay stage has its own handle block (SetOscDecayHandles).
  if (!ValidOsc(osc) || (stage != 0 && stage != 2)) return;
  const bool moved = StoreHandles(mLive.oscEnvHandles[osc][stage], handles, 0.f, 1.f);
  RebuildOscEnvTable(osc, stage);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

// Unlike the oscillator envelopes, all three stages share one handle layout and the range 0 to 1.
void Zentaril::SetMonoEnvHandles(int stage, const float (&handles)[ZentarilLiveState::kStageHandles])
{
  if (stage < 0 || stage > 2) return;
  const bool moved = StoreHandles(mLive.monoEnvHandles[stage], handles, 0.f, 1.f);
  RebuildMonoEnvTable(stage);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

void Zentaril::SetOscDecayHandles(int osc, const float (&handles)[ZentarilLiveState::kDecayHandles])
{
  if (!ValidOsc(osc)) return;
  // Decay handles may be negative, unlike those of the other stages; they feed stage 1 of the
  // envelope table.
  const bool moved = StoreHandles(mLive.oscDecayHandles[osc], handles, -1.f, 1.f);
  RebuildOscEnvTable(osc, 1);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

void Zentaril::SetOscTableHandles(int osc, const TableHandles& handles)
{
  if (!ValidOsc(osc)) return;
  const bool moved = StoreHandles(mLive.oscTableHandles[osc], handles, -kTableHandleLimit, kTableHandleLimit);
  RebuildOscWaveLUT(osc);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

void Zentaril::SetOscMorphPoints(int osc, bool firstShape, const MorphPoints& points)
{
  if (!ValidOsc(osc)) return;
  float(&to)[ZentarilLiveState::kMorphPoints] = firstShape ? mLive.morphFirst[osc] : mLive.morphLast[osc];
  // StoreHandles' own result cannot be used here: it first cuts the roundness to 1, so an
  // unchanged larger value would look moved. Comparing with this copy once the roundness is final
  // avoids that.
  float before[ZentarilLiveState::kMorphPoints];
  std::copy(std::begin(to), std::end(to), before);
  StoreHandles(to, points, 0.f, 1.f);
  // Read from the caller's points, because the stored copy has already been limited to 0 to 1.
  const float roundness = points[kMorphRoundnessIndex];
  to[kMorphRoundnessIndex] = std::isfinite(roundness) ? std::clamp(roundness, 0.f, kMorphRoundnessMax) : 0.f;
  const bool moved = !std::equal(std::begin(to), std::end(to), before);
  RebuildOscWaveLUT(osc);
  SyncActiveSlotNonParamState();
  if (moved) StateEdited();
}

void Zentaril::SetOscAttackHiVel(int osc, float amount)
{
  if (!ValidOsc(osc)) return;
  const bool changed = mLive.oscAttackHiVel[osc] != AttackAmount(amount);
  mLive.oscAttackHiVel[osc] = AttackAmount(amount);
  // The engine takes the oscillator amounts and the mono amount in one call, so both setters pass
  // the pair.
  mDsp.SetAttackHiVel(mLive.oscAttackHiVel, mLive.spdAttackHiVel);
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetMonoAttackHiVel(float amount)
{
  const bool changed = mLive.spdAttackHiVel != AttackAmount(amount);
  mLive.spdAttackHiVel = AttackAmount(amount);
  mDsp.SetAttackHiVel(mLive.oscAttackHiVel, mLive.spdAttackHiVel);
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetModRoute(int route, ModRoute r)
{
  if (route < 0 || route >= kNumModRoutes || r.law >= kNumModLaws) return;
  // Keeps one bit per existing source: with 5 sources the mask would be 31, and higher bits are
  // dropped.
  r.sourceMask &= static_cast<uint16_t>((1u << kNumModSources) - 1);
  r.pad = 0;
  // The padding is cleared and left out of the comparison, so stray bytes in it never count as an
  // edit.
  const bool changed = mLive.modRouting[route].sourceMask != r.sourceMask || mLive.modRouting[route].law != r.law;
  mLive.modRouting[route] = r;
  mDsp.shared.modRoutes[route] = r;
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetUserCC(int slot, int cc)
{
  if (slot < 0 || slot >= kNumUserCCs) return;
  // Drops a pending learn for whichever slot it was started, but only once the slot index has
  // passed.
  CancelUserCCLearn();
  // -1 stands for no controller, and anything outside 0 to 127 becomes that, so 128 clears the
  // slot.
  const int stored = cc >= 0 && cc <= 127 ? cc : -1;
  const bool changed = mLive.userCC[slot] != stored;
  mLive.userCC[slot] = stored;
  mDsp.shared.userCCs[slot] = stored;
  SyncActiveSlotNonParamState();
  if (changed) StateEdited();
}

void Zentaril::SetOscPageView(int osc, int view)
{
  // Choosing the view already shown returns early. A new view is kept with the slot, but is
  // neither sent to the engine nor reported through StateEdited.
  if (!ValidOsc(osc) || view < 0 || view > 2 || mLive.showTable[osc] == view) return;
  mLive.showTable[osc] = static_cast<uint8_t>(view);
  SyncActiveSlotNonParamState();
}

void Zentaril::StartUserCCLearn(int slot)
{
  if (slot < 0 || slot >= kNumUserCCs) return;
  // Only one slot can wait at a time, so a second start replaces the first. OnIdle later moves the
  // learnt controller into mLive.
  mLearnSlot.store(slot, std::memory_order_release);
}

void Zentaril::CancelUserCCLearn() { mLearnSlot.store(-1, std::memory_order_release); }

void Zentaril::PushStripModToDSP()
{
  for (int i = 0; i < kNumStrips; ++i) mDsp.shared.stripModScale[i] = mLive.stripModScale[i];
  for (int k = 0; k < kNumOscs; ++k) mDsp.shared.oscStripMute[k] = mLive.oscStripMute[k];
}

// Neither syncs the slot nor reports an edit, as mLive is only read here.
void Zentaril::PushNonParamStateToDSP()
{
  // These bounds must match InGrid: seven AM rows, six phase rows.
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) mDsp.shared.ampMode[row][column] = mLive.ampMode[row][column];
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 7; ++column) mDsp.shared.phaseScale[row][column] = mLive.phaseScale[row][column];
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    // Both cosine switches are copied before the parameters are applied again, as in
    // SetCosineMode.
    mDsp.shared.osc[osc].cosineMod = mLive.cosineMod[osc];
    mDsp.shared.osc[osc].cosineFlip = mLive.cosineFlip[osc];
    OnParamChange(OscParam(osc, kOscCosine));
    OnParamChange(OscParam(osc, kOscCosineDyn));
  }
  for (int r = 0; r < kNumModRoutes; ++r) mDsp.shared.modRoutes[r] = mLive.modRouting[r];
  for (int i = 0; i < kNumUserCCs; ++i) mDsp.shared.userCCs[i] = mLive.userCC[i];
  mDsp.SetAttackHiVel(mLive.oscAttackHiVel, mLive.spdAttackHiVel);
  PushStripModToDSP();
}
