#include <algorithm>
#include <cmath>

#include "core/Zentaril.h"
#include "engine/ModLaw.h"

// The 20 ms idle tick on the task thread, task lock held. Values from the audio
// thread arrive only through atomic exchanges and flags.

void Zentaril::OnIdle()
{
  // Master fader meters: the latest values, the peaks since the previous tick.
  bool metersMoved = false;
  for (int m = 0; m < MasterSection::kNumMeters; ++m)
  {
    const float taken = mDsp.master.outMeters[m].exchange(0.0f);
    metersMoved = metersMoved || taken != mHeldOutMeters[m];
    mHeldOutMeters[m] = taken;
  }
  // A silent instance sends nothing: the fader keeps showing the last values. A new
  // editor is sent them once.
  const void* editor = GetUI();
  if (metersMoved || editor != mMetersShownIn)
    SendControlMsgFromDelegate(kCtrlTagMasterFader, kMsgTagMeter, static_cast<int>(sizeof mHeldOutMeters),
                               mHeldOutMeters);
  mMetersShownIn = editor;

  // The route meters keep accumulating in the engine while no editor shows them.
  if (EditorIsOpen())
  {
    float takenOut[kNumModRoutes];
    TakeRouteMeters(takenOut);
    ShowRouteMetersInEditor();
    DecayRouteMeters(takenOut);
  }

  // A controller learn finished on the audio thread.
  if (mLearnCompleted.exchange(false, std::memory_order_acq_rel))
  {
    for (int slot = 0; slot < kNumUserCCs; ++slot)
    {
      const int controller = mLearntCC[slot].exchange(-1, std::memory_order_relaxed);
      if (controller >= 0) mLive.userCC[slot] = controller;
    }
    SyncActiveSlotNonParamState();
    StateEdited();
    SendControlMsgFromDelegate(kCtrlTagKnobSetPane, kMsgTagUserCCLearnt);
    SendControlMsgFromDelegate(kCtrlTagSliderSetPane, kMsgTagUserCCLearnt);
  }

  TakeKlsRebuilds();
  // Voice tables and tuning rows replaced since: freed once no audio call can hold them.
  mDsp.voiceTables.Collect();
  mTuningRows.Collect();

  SpaceIdleTick();
  UpdateSpacePremixes();
  FlushSpaceFallbackAlerts();
  PumpMorphBaker();

  // Key-scaling editors: redraw while keys are held, once more after the last
  // release, and whenever their curve changed off the task thread.
  const int heldKeyTotal = mDsp.monoKeys.HeldTotal();
  const bool keysChanged = heldKeyTotal > 0 || heldKeyTotal != mHeldKeyTotalShown;
  for (int osc = 0; osc < kNumOscs; ++osc)
    if (mKlsRedrawPending[osc].exchange(false, std::memory_order_acq_rel) || keysChanged) RedrawKlsEditor(osc);
  mHeldKeyTotalShown = heldKeyTotal;
}

bool Zentaril::IdleStillMoving() const
{
  if (mDsp.monoKeys.HeldTotal() > 0) return true;
  if (!EditorIsOpen()) return false;
  // The route meters fall on every tick until the editor shows them at rest.
  constexpr float kRestBand = 1e-4f;
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const float rest = mLive.modRouting[r].law == kLawMCCV ? 1.0f : 0.0f;
    if (mHeldRouteIn[r] > kRestBand || std::fabs(mHeldRouteOut[r] - rest) > kRestBand) return true;
  }
  return false;
}

void Zentaril::TakeRouteMeters(float takenOut[kNumModRoutes])
{
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const bool engineMinimumLaw = mDsp.shared.modRoutes[r].Get().law == kLawMCCV;
    const float in = mDsp.routeMeters.in[r].exchange(0.0f);
    takenOut[r] = mDsp.routeMeters.out[r].exchange(engineMinimumLaw ? 1.0f : 0.0f);
    mHeldRouteIn[r] = std::max(mHeldRouteIn[r], in);
    if (mLive.modRouting[r].law == kLawMCCV)
      mHeldRouteOut[r] = std::min(mHeldRouteOut[r], takenOut[r]);
    else
      mHeldRouteOut[r] = std::max(mHeldRouteOut[r], takenOut[r]);
  }
}

void Zentaril::DecayRouteMeters(const float takenOut[kNumModRoutes])
{
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    mHeldRouteIn[r] *= 0.85f;
    if (mLive.modRouting[r].law == kLawMCCV)
      mHeldRouteOut[r] += (takenOut[r] - mHeldRouteOut[r]) * 0.15f;
    else
      mHeldRouteOut[r] *= 0.85f;
  }
}
