#pragma once
#include <gtest/gtest.h>

#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/core/ZentarilFixture.h"

// A real plug-in instance with an off-screen editor of 800 x 600 that has the in-window
// menu and text entry; events are injected by coordinates, drawing read back by pixel.
class EditorTest : public ::testing::Test
{
protected:
  EditorTest() : g(&*plug, 800, 600)
  {
    g.AttachPopupMenuControl(iplug::igraphics::IText(14.f, iplug::igraphics::COLOR_BLACK));
    g.AttachTextEntryControl();
  }

  void Click(float x, float y, const iplug::igraphics::IMouseMod& mod = kLeft)
  {
    g.OnMouseDown(x, y, mod);
    g.OnMouseUp(x, y, mod);
  }
  // Clicks item `item` of the open menu's first panel.
  void ChooseMenuItem(int item)
  {
    const iplug::igraphics::IRECT r = g.GetPopupMenuControl()->GetItemRect(0, item);
    Click(r.MW(), r.MH());
  }
  bool MenuOpen() const { return g.GetPopupMenuControl()->IsActive(); }
  void Paint()
  {
    g.PaintAll();
    g.SetAllControlsClean();
  }

  static inline const iplug::igraphics::IMouseMod kLeft{true};
  static inline const iplug::igraphics::IMouseMod kRight{false, true};

  ZentarilInstance plug;
  iplug::igraphics::IGraphicsCairo g;
};
