#pragma once

// A wave bank made in a temporary home, the wave browser over it with a plug-in
// stand-in that wires the editor hooks to the controls under test, and an
// off-screen 800 x 600 editor.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/controls/WaveBrowserControlsAttach.h"
#include "editor/controls/WaveLibrarySheet.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "tests/framework/graphics/TestDelegate.h"
#include "tests/space/FakeSpaceHost.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/EditorInput.h"

namespace wavetest
{
using namespace iplug::igraphics;

const IMouseMod kLeft(true);
const IMouseMod kShift(true, false, true);

// The plug-in side of the editor hooks, the way the layout connects them.
struct EditorHost : spctest::FakeSpaceHost
{
  WaveBrowserControlSet sets[6];
  WaveSheetPane* sheet = nullptr;

  void ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state) override
  {
    FakeSpaceHost::ApplyWaveBrowseControls(osc, state);
    ShowWaveBrowserControls(sets[osc], state);
  }
  void SetWaveSheetVisible(bool visible) override
  {
    FakeSpaceHost::SetWaveSheetVisible(visible);
    if (sheet)
    {
      sheet->Hide(!visible);
      sheet->SetDirty(false);
    }
  }
};

class WavesFixture : public ::testing::Test
{
protected:
  WavesFixture() { host.tables = &tables; }

  // A Cosmic key: carrier body or asteroid number, law, modulator body (255 none).
  static SpaceTableKey Key(int planet, int law, int planetExtra = 0, int modBody = 255)
  {
    SpaceTableKey k;
    k.planet = static_cast<uint8_t>(planet);
    k.mod = static_cast<uint8_t>(law);
    k.planetExtra = planetExtra;
    k.modBody = static_cast<uint8_t>(modBody);
    return k;
  }
  // The key's average table, where the wave bank search finds it.
  static void Write(const SpaceTableKey& key, double period, int frames = 1)
  {
    spctest::SpcLayout table;
    table.period = period;
    table.frames = frames;
    spctest::WriteBankTable(key, table);
  }

  void Click(float x, float y, const IMouseMod& mod = kLeft) { edtest::EditorInput(&g).Click(x, y, mod); }
  void Click(const IRECT& r, const IMouseMod& mod = kLeft) { Click(r.MW(), r.MH(), mod); }
  // The catalogue index of the wave oscillator osc plays.
  int Playing(int osc) const { return browser.CurrentCatalogIndex(osc); }

  spctest::TempHome home;
  SpaceRegistry registry;
  EditorHost host;
  OscSpaceTables tables{host, registry};
  WaveBrowser browser{tables, host, registry};
  TestDelegate delegate;
  IGraphicsCairo g{&delegate, 800, 600};
};

inline bool Near(const IColor& got, const IColor& want, int tolerance = 3)
{
  return std::abs(got.A - want.A) <= tolerance && std::abs(got.R - want.R) <= tolerance &&
         std::abs(got.G - want.G) <= tolerance && std::abs(got.B - want.B) <= tolerance;
}

inline ::testing::AssertionResult PixelIs(const IGraphicsCairo& g, int x, int y, const IColor& want)
{
  const IColor got = g.GetPixel(x, y);
  if (Near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.A << "," << got.R << ","
                                       << got.G << "," << got.B << ", want " << want.A << "," << want.R << "," << want.G
                                       << "," << want.B;
}

// c drawn with its alpha over an opaque base.
inline IColor Over(const IColor& c, const IColor& base)
{
  auto mix = [&](int top, int bottom) { return bottom + (top - bottom) * c.A / 255; };
  return IColor(255, mix(c.R, base.R), mix(c.G, base.G), mix(c.B, base.B));
}
} // namespace wavetest
