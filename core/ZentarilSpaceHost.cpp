#include <mutex>

#include "core/Zentaril.h"

#include "presets/ZentarilParamIds.h"
#include "framework/plug/IPlugTaskThread.h"

// The plug-in side of the oscillator space tables and the wave browser: parameter
// values in, table pointers out to the voices. The editor's side is in
// ZentarilEditorHooks.cpp.

namespace
{
int SpaceKeyParamOffset(SpaceKeyParam param)
{
  switch (param)
  {
    case SpaceKeyParam::Mode: return kOscSpaceMode;
    case SpaceKeyParam::Planet: return kOscSpacePlanet;
    case SpaceKeyParam::Mod: return kOscSpaceMod;
    case SpaceKeyParam::Tune: return kOscSpaceTune;
    case SpaceKeyParam::Year: return kOscSpaceYear;
    case SpaceKeyParam::Month: return kOscSpaceMonth;
    case SpaceKeyParam::Day: return kOscSpaceDay;
    case SpaceKeyParam::Lon: return kOscSpaceLon;
    case SpaceKeyParam::Lat: return kOscSpaceLat;
  }
  return kOscSpaceMode;
}

bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
} // namespace

SpaceKeyParamValues Zentaril::SpaceParamValues(int osc) const
{
  SpaceKeyParamValues values;
  if (!ValidOsc(osc)) return values;
  auto value = [&](int offset) { return GetParam(OscParam(osc, offset))->Value(); };
  values.mode = value(kOscSpaceMode);
  values.planet = value(kOscSpacePlanet);
  values.mod = value(kOscSpaceMod);
  values.tune = value(kOscSpaceTune);
  values.curve = value(kOscSpaceCurve);
  values.year = value(kOscSpaceYear);
  values.month = value(kOscSpaceMonth);
  values.day = value(kOscSpaceDay);
  values.lon = value(kOscSpaceLon);
  values.lat = value(kOscSpaceLat);
  return values;
}

int Zentaril::WaveMode(int osc) const
{
  if (!ValidOsc(osc)) return 0;
  return static_cast<int>(GetParam(OscParam(osc, kOscWaveMode))->Value() + 0.5);
}

bool Zentaril::MayTouchEditor() const
{
  if (OnProcessingSide()) return false;
  // The task lock is recursive: taking it succeeds at once on the thread that holds
  // it, and fails while another thread (the task pass) holds it.
  if (!IPlugTaskThread::Mutex.try_lock()) return false;
  IPlugTaskThread::Mutex.unlock();
  return true;
}

void Zentaril::SetSpaceParamFromKey(int osc, SpaceKeyParam param, double value)
{
  if (!ValidOsc(osc)) return;
  const int index = OscParam(osc, SpaceKeyParamOffset(param));
  iplug::IParam* p = GetParam(index);
  p->Set(value);
  SendParameterValueFromDelegate(index, p->GetNormalized(), true);
  OnParamChange(index);
  // A loaded wave sets several values at once: the host reads them all back.
  InformHostOfParamValuesChanged();
}

void Zentaril::PublishOscSpaceTable(int osc, const SpaceTableView* view)
{
  if (ValidOsc(osc)) mDsp.shared.spaceTables[osc].store(view, std::memory_order_release);
}

// The oscillator page's status line while an editor shows one (the space tables
// call these from the idle tick, under the task lock).
bool Zentaril::SpaceStatusShown(int osc) const
{
  if (!ValidOsc(osc) || OnProcessingSide()) return false;
  IPlugTaskThread::ScopeLock lock;
  return EditorIsOpen() && mEditorHooks.spaceStatusShown && mEditorHooks.spaceStatusShown(osc);
}

std::string Zentaril::SpaceStatusText(int osc) const
{
  if (!ValidOsc(osc) || OnProcessingSide()) return {};
  IPlugTaskThread::ScopeLock lock;
  return (EditorIsOpen() && mEditorHooks.spaceStatusText) ? mEditorHooks.spaceStatusText(osc) : std::string();
}

void Zentaril::SetSpaceStatusText(int osc, const std::string& text)
{
  if (ValidOsc(osc)) CallEditorHook(mEditorHooks.setSpaceStatusText, osc, text);
}

int Zentaril::OscPageView(int osc) const { return ValidOsc(osc) ? mLive.showTable[osc] : 0; }

// --- hooks of the dispatch, idle handler and teardown ---

void Zentaril::SpaceChange(int osc, OscSpaceTables::SpaceParam param)
{
  // A value the live state already holds changes no key: the stack and its extras stay.
  if (!ReapplyingValues()) mSpace.OnSpaceParamChange(osc, param);
}
void Zentaril::RequestOscSpaceTable(int osc) { mSpace.RequestOscSpaceTable(osc); }
void Zentaril::ClearWaveStack(int osc) { mSpace.ClearWaveStack(osc); }
void Zentaril::FlushSpaceFallbackAlerts() { mSpace.FlushSpaceFallbackAlerts(); }
void Zentaril::SpaceIdleTick() { mSpace.IdleTick(); }

void Zentaril::UpdateSpacePremixes()
{
  for (int osc = 0; osc < kNumOscs; ++osc)
  {
    const OscEngineValues& v = mDsp.shared.osc[osc];
    // Held while the premix is built: the table cannot go meanwhile.
    const std::shared_ptr<SpaceTable const> table =
      v.waveMode.Get() == kWaveModeSpace ? mSpace.OscSpaceTable(osc) : nullptr;
    const SpaceTableView* view = table ? &table->view : nullptr;
    const PremixAsk ask{view, view ? view->serial : 0, v.mixAB.Get(), v.mixABC.Get(), v.cosPhase.Get()};
    // Values still moving (automation, a knob in the hand) would be mixed for
    // nothing, as the voices smooth meanwhile: the premix waits until they held
    // for a tick. Leaving Space mode lets it go at once.
    const bool held = ask == mPremixAsked[osc];
    mPremixAsked[osc] = ask;
    if (view && !held) continue;
    mDsp.spacePremixes.Update(osc, view, ask.ab, ask.mix, ask.cosPhase);
  }
}

void Zentaril::ReleaseSpaceTables()
{
  // The voices stop reading before the tables leave through the retire queue.
  for (auto& table : mDsp.shared.spaceTables) table.store(nullptr, std::memory_order_release);
}
