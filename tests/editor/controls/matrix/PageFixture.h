#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/style/HouseStyles.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/EditorInput.h"

// A real instance and an off-screen editor of 800 x 600 with the in-window menu: the
// tests attach a page, press and drag by coordinates and read the plug-in's state.
class PageTest : public ::testing::Test
{
protected:
  PageTest() : g(&*plug, 800, 600)
  {
    g.AttachPopupMenuControl(iplug::igraphics::IText(14.f, iplug::igraphics::COLOR_BLACK));
    g.AttachTextEntryControl();
  }

  // The controls of a group, in attach order.
  std::vector<iplug::igraphics::IControl*> Group(const char* group)
  {
    std::vector<iplug::igraphics::IControl*> controls;
    g.ForControlInGroup(group, [&controls](iplug::igraphics::IControl* c) { controls.push_back(c); });
    return controls;
  }

  void Click(float x, float y, const iplug::igraphics::IMouseMod& mod = kLeft) { in.Click(x, y, mod); }
  void Drag(float x0, float y0, float x1, float y1) { in.Drag(x0, y0, x1, y1); }
  void ChooseMenuItem(int item) { ASSERT_TRUE(in.ChooseMenuItem(item)) << "item " << item; }
  void Paint() { in.Paint(); }
  // Rows of r that hold any opaque ink: a measure of the height of drawn text.
  int InkRows(const iplug::igraphics::IRECT& r)
  {
    g.PaintAll();
    int rows = 0;
    for (int y = static_cast<int>(std::ceil(r.T)); y < static_cast<int>(r.B); ++y)
      for (int x = static_cast<int>(std::ceil(r.L)); x < static_cast<int>(r.R); ++x)
        if (g.GetPixel(x, y).A > 128)
        {
          ++rows;
          break;
        }
    return rows;
  }
  double Value(int index) const { return plug->ParamValue(index); }

  static inline const iplug::igraphics::IMouseMod kLeft{true};
  static inline const iplug::igraphics::IMouseMod kRight{false, true};

  ZentarilInstance plug;
  // Editor calls hold the task lock; released before the instance goes.
  IPlugTaskThread::ScopeLock lock;
  HouseStyles styles = MakeHouseStyles();
  iplug::igraphics::IGraphicsCairo g;
  edtest::EditorInput in{&g};
};

inline bool SameRect(const iplug::igraphics::IRECT& a, const iplug::igraphics::IRECT& b)
{
  return a.L == b.L && a.T == b.T && a.R == b.R && a.B == b.B;
}

inline bool SameColor(const iplug::igraphics::IColor& a, const iplug::igraphics::IColor& b)
{
  return a.A == b.A && a.R == b.R && a.G == b.G && a.B == b.B;
}
