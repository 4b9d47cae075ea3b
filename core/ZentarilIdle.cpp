#include <algorithm>

#include "core/Zentaril.h"
#include "engine/ModLaw.h"

// The 20 ms idle tick on the task thread, task lock held. Values from the audio
// thread arrive only through atomic exchanges and flags.

void Zentaril::OnIdle()
{
  // Master fader meters: held peaks, falling 4 % per tick.
  for (int m = 0; m < MasterSection::kNumMeters; ++m)
    heldOutMeters[m] = std::max(heldOutMeters[m], dsp.master.outMeters[m].exchange(0.0f));
  SendControlMsgFromDelegate(kCtrlTagMasterFader, kMsgTagMeter, static_cast<int>(sizeof heldOutMeters),
                             heldOutMeters);
  for (float& meter : heldOutMeters) meter *= 0.96f;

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
      if (controller >= 0) live.userCC[slot] = controller;
    }
    SyncActiveSlotNonParamState();
    SendControlMsgFromDelegate(kCtrlTagKnobSetPane, kMsgTagUserCCLearnt);
    SendControlMsgFromDelegate(kCtrlTagSliderSetPane, kMsgTagUserCCLearnt);
  }

  if (mSlotSyncPending.exchange(false, std::memory_order_acq_rel)) SyncActiveSlotNonParamState();

  ShowHomeNoticeOnce();
  SpaceIdleTick();
  FlushSpaceFallbackAlerts();
  PumpMorphBaker();

  // Key-scaling editors: redraw while keys are held, once more after the last
  // release, and whenever their curve changed off the task thread.
  const int heldKeyTotal = dsp.monoKeys.HeldTotal();
  const bool keysChanged = heldKeyTotal > 0 || heldKeyTotal != heldKeyTotalShown;
  for (int osc = 0; osc < kNumOscs; ++osc)
    if (mKlsRedrawPending[osc].exchange(false, std::memory_order_acq_rel) || keysChanged) RedrawKlsEditor(osc);
  heldKeyTotalShown = heldKeyTotal;
}

void Zentaril::TakeRouteMeters(float takenOut[kNumModRoutes])
{
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const bool engineMinimumLaw = dsp.shared.modRoutes[r].Get().law == kLawMCCV;
    const float in = dsp.routeMeters.in[r].exchange(0.0f);
    takenOut[r] = dsp.routeMeters.out[r].exchange(engineMinimumLaw ? 1.0f : 0.0f);
    heldRouteIn[r] = std::max(heldRouteIn[r], in);
    if (live.modRouting[r].law == kLawMCCV)
      heldRouteOut[r] = std::min(heldRouteOut[r], takenOut[r]);
    else
      heldRouteOut[r] = std::max(heldRouteOut[r], takenOut[r]);
  }
}

void Zentaril::DecayRouteMeters(const float takenOut[kNumModRoutes])
{
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    heldRouteIn[r] *= 0.85f;
    if (live.modRouting[r].law == kLawMCCV)
      heldRouteOut[r] += (takenOut[r] - heldRouteOut[r]) * 0.15f;
    else
      heldRouteOut[r] *= 0.85f;
  }
}
