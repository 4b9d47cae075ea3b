#pragma once
#include <gtest/gtest.h>

#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/EditorInput.h"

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

  void Click(float x, float y, const iplug::igraphics::IMouseMod& mod = kLeft) { in.Click(x, y, mod); }
  // Clicks item `item` of the open menu's first panel.
  void ChooseMenuItem(int item) { in.ChooseMenuItem(item); }
  bool MenuOpen() const { return in.MenuOpen(); }
  void Paint() { in.Paint(); }

  static inline const iplug::igraphics::IMouseMod kLeft{true};
  static inline const iplug::igraphics::IMouseMod kRight{false, true};

  ZentarilInstance plug;
  iplug::igraphics::IGraphicsCairo g;
  edtest::EditorInput in{&g};
};
