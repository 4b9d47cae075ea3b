#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/graphics/IGraphicsCairo.h"
#include "tests/core/ZentarilFixture.h"

// A real plug-in instance and an off-screen editor of 800 x 600 to attach panes to;
// events are injected by coordinates, drawing is read back by pixel. Like the editor's
// own task, the test holds the task lock, so the instance's idle timer never runs
// alongside it.
class PaneTest : public ::testing::Test
{
protected:
  PaneTest() : g(&*plug, 800, 600) { g.AttachTextEntryControl(); }

  static constexpr iplug::igraphics::IRECT kEditor{0.f, 0.f, 800.f, 600.f};

  void Click(float x, float y)
  {
    g.OnMouseDown(x, y, kLeft);
    g.OnMouseUp(x, y, kLeft);
  }
  void DoubleClick(float x, float y)
  {
    Click(x, y);
    g.OnMouseDblClick(x, y, kLeft);
    g.OnMouseUp(x, y, kLeft);
  }
  // Replaces what the open text entry holds by `text` and commits it with Return.
  void TypeEntry(const std::string& text)
  {
    g.OnKeyDown(0.f, 0.f, iplug::igraphics::IKeyPress("", iplug::igraphics::kVK_BACK)); // the whole initial text
    for (char ch : text) g.OnKeyDown(0.f, 0.f, iplug::igraphics::IKeyPress(std::string(1, ch).c_str(), iplug::igraphics::kVK_NONE));
    g.OnKeyDown(0.f, 0.f, iplug::igraphics::IKeyPress("", iplug::igraphics::kVK_RETURN));
  }
  // Draws everything afresh and marks every control clean.
  void Paint()
  {
    g.PaintAll();
    g.SetAllControlsClean();
  }
  // Gold ink (a selected marker or a label) rather than the dark panel.
  bool Lit(int x, int y) const
  {
    const iplug::igraphics::IColor c = g.GetPixel(x, y);
    return c.R > 120 && c.G > 100;
  }
  const ModRoute& LiveRoute(int route) const { return plug->live.modRouting[route]; }
  ModRoute EngineRoute(int route) const { return plug.Shared().modRoutes[route].Get(); }
  const ModRoute& SlotRoute(int route) const { return plug->mSlots.Slot(plug->ActiveSlot()).modRouting[route]; }

  static inline const iplug::igraphics::IMouseMod kLeft{true};

  ZentarilInstance plug;
  iplug::igraphics::IGraphicsCairo g;
  // Last: released before the instance goes.
  IPlugTaskThread::ScopeLock taskLock;
};
