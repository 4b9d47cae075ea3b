#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/controls/RoutePane.h"
#include "editor/layout/EditorFrame.h"
#include "editor/style/HouseStyles.h"
#include "editor/layout/OscPageControls.h"
#include "editor/layout/OscPageViews.h"
#include "editor/layout/OscPagesRegistration.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilLayout.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/WholeEditor.h"

// The module's whole editor, opened off screen by each test once it has set its state,
// read through the six oscillator pages.
class OscPagesEditor : public edtest::WholeEditor
{
protected:
  OscPagesEditor() : WholeEditor(false) {}

  void OpenEditor() { Open(); }
  void CloseEditor() { Close(); }

  static int P(int osc, int offset) { return OscParam(osc, offset); }
  OscPageViews& Views() { return *Frame().FindPageState<OscPagesLink>()->views; }
  OscPageControls& Page(int osc) { return Views().Controls(osc); }
  void Show(int osc) { ShowPage(kTabGroup[osc]); }
  // Stores a parameter without the editor's reactions, as a restore does.
  void SetParam(int index, double value) { plug->GetParam(index)->Set(value); }

  void Click(float x, float y, bool right = false) { in.Click(x, y, right ? edtest::kRight : edtest::kLeft); }
  void ClickControl(const iplug::igraphics::IControl* c, bool right = false)
  {
    in.ClickCentre(c, right ? edtest::kRight : edtest::kLeft);
  }
  iplug::igraphics::IPopupMenuControl& Popup() { return *ui->GetPopupMenuControl(); }
  void ChooseItem(int item) { ASSERT_TRUE(in.ChooseMenuItem(item)) << "item " << item; }

  // The controls of a group bound to a parameter.
  std::vector<iplug::igraphics::IControl*> BoundTo(int osc, int param)
  {
    std::vector<iplug::igraphics::IControl*> found;
    ui->ForControlInGroup(kTabGroup[osc], [&](iplug::igraphics::IControl* c) {
      if (c->GetParamIdx() == param) found.push_back(c);
    });
    return found;
  }
};
