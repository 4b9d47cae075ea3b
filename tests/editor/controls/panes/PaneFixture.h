#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/graphics/IGraphicsCairo.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/EditorInput.h"
#include "tests/support/ZentarilTestAccess.h"

// A real plug-in instance and an off-screen editor of 800 x 600 to attach panes to;
// events are injected by coordinates, drawing is read back by pixel. Like the editor's
// own task, the test holds the task lock, so the instance's idle timer never runs
// alongside it.
class PaneTest : public ::testing::Test
{
protected:
  PaneTest() : g(&*plug, 800, 600) { g.AttachTextEntryControl(); }

  static constexpr iplug::igraphics::IRECT kEditor{0.f, 0.f, 800.f, 600.f};

  void Click(float x, float y) { in.Click(x, y); }
  void DoubleClick(float x, float y) { in.DoubleClick(x, y); }
  // Replaces what the open text entry holds by `text` and commits it with Return.
  void TypeEntry(const std::string& text) { in.TypeEntry(text); }
  // Draws everything afresh and marks every control clean.
  void Paint() { in.Paint(); }
  // Gold ink (a selected marker or a label) rather than the dark panel.
  bool Lit(int x, int y) const
  {
    const iplug::igraphics::IColor c = g.GetPixel(x, y);
    return c.R > 120 && c.G > 100;
  }
  const ModRoute& LiveRoute(int route) const { return ZentarilTestAccess::Live(*plug).modRouting[route]; }
  ModRoute EngineRoute(int route) const { return plug.Shared().modRoutes[route].Get(); }
  const ModRoute& SlotRoute(int route) const { return plug->Slots().Slot(plug->ActiveSlot()).modRouting[route]; }

  static inline const iplug::igraphics::IMouseMod kLeft{true};

  ZentarilInstance plug;
  iplug::igraphics::IGraphicsCairo g;
  edtest::EditorInput in{&g};
  // Last: released before the instance goes.
  IPlugTaskThread::ScopeLock taskLock;
};
