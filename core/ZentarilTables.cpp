#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "engine/KlsCurve.h"

// The per-oscillator tables built from curve handles: key-scaling gains, rebuilt in
// place, and the table and morph frame sets, baked in the background and handed to
// the voices by the baker.

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
} // namespace

void Zentaril::BuildKlsHandlesFromParams(int osc)
{
  if (!ValidOsc(osc)) return;
  auto value = [&](int offset) { return GetParam(OscParam(osc, offset))->Value(); };
  ZentarilBuildKlsHandles(value(kOscKbdBreak), value(kOscKbdLDepth), value(kOscKbdRDepth), value(kOscKbdLCurve),
                          value(kOscKbdRCurve), live.oscKlsHandles[osc]);
}

void Zentaril::RebuildOscKlsLut(int osc)
{
  if (ValidOsc(osc)) BuildKlsLut(live.oscKlsHandles[osc], dsp.shared.klsGain[osc]);
}

void Zentaril::RebuildAllOscKlsLuts()
{
  for (int osc = 0; osc < kNumOscs; ++osc) RebuildOscKlsLut(osc);
}

// Marking is an atomic store, safe from the audio thread; the idle tick's pump bakes.
void Zentaril::RebuildOscWaveLUT(int osc)
{
  if (mBaker) mBaker->MarkOscMorphDirty(osc);
}

void Zentaril::RebuildAllOscCustomVizLUTs()
{
  for (int osc = 0; osc < kNumOscs; ++osc) RebuildOscWaveLUT(osc);
}

void Zentaril::PumpMorphBaker()
{
  if (mBaker) mBaker->Pump();
}

void Zentaril::StopMorphBaker() { mBaker.reset(); }
