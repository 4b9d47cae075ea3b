#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/Zentaril.h"
#include "core/ZentarilParamIds.h"
#include "editor/controls/MatrixCellKnob.h"
#include "editor/controls/RoutePane.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/HouseStyles.h"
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

// A stand-in strip slider: draws nothing.
class StripStandIn : public iplug::igraphics::IControl
{
public:
  explicit StripStandIn(const iplug::igraphics::IRECT& r) : IControl(r) {}
  void Draw(iplug::igraphics::IGraphics&) override {}
};

// A real instance with its editor open off screen, laid out by the editor frame with
// the six oscillator pages, the route pane overlay, stand-in strip sliders and a few
// amplitude and phase matrix cells (row 3 and column 3 of each grid, plus the master
// column of row 0). The test holds the task lock, as every editor entry does.
class OscPagesEditor : public ::testing::Test
{
protected:
  OscPagesEditor()
  {
    ResetSharedTuning();
    RegisterOscPages(frame);
    frame.SetOverlayBuilder(EOverlay::KnobSetPane, [](const iplug::igraphics::IRECT& bounds, Zentaril& p) {
      return new KnobSetPane(bounds, p);
    });
    frame.SetPageBuilder(kGroupBottom, [this](PageBuildContext& ctx) {
      for (int s = 0; s < EditorFrame::kNumStrips; ++s)
        frame.mStripSliders[s] = ctx.Attach(new StripStandIn(iplug::igraphics::IRECT(10.f * s, 590, 10.f * s + 5, 595)));
    });
    for (bool amplitude : {true, false})
      frame.SetPageBuilder(amplitude ? kPageAmpMatrix : kPagePhaseMatrix, [amplitude](PageBuildContext& ctx) {
        const auto cell = [&](int row, int col) {
          const int param = (amplitude ? kAmpMatrixBase : kPhaseMatrixBase) + 7 * row + col;
          ctx.Attach(new MatrixKnobControl(iplug::igraphics::IRECT(0, 0, 10, 10), param, ctx.styles.kHouseStyle, row,
                                           col, amplitude, &ctx.plug));
        };
        for (int i = 0; i < 7; ++i)
          cell(3, i);
        for (int r = 0; r < 6; ++r)
          if (r != 3)
            cell(r, 3);
        cell(0, 6);
      });
    Zentaril* p = &*plug;
    plug->SetMakeGraphicsFunc([p] { return new iplug::igraphics::IGraphicsCairo(p, 800, 600); });
    InstallZentarilLayout(*plug, frame);
  }
  ~OscPagesEditor() override
  {
    CloseEditor();
    plug->SetLayoutFunc(nullptr);
  }

  void OpenEditor()
  {
    plug->OpenWindow(nullptr);
    ui = static_cast<iplug::igraphics::IGraphicsCairo*>(plug->GetUI());
    plug->LayoutUI(ui);
  }
  void CloseEditor()
  {
    if (!ui)
      return;
    frame.OnUIClose();
    plug->CloseWindow();
    ui = nullptr;
  }

  static int P(int osc, int offset) { return OscParam(osc, offset); }
  OscPageViews& Views() { return *frame.FindPageState<OscPagesLink>()->views; }
  OscPageControls& Page(int osc) { return Views().Controls(osc); }
  void Show(int osc) { ShowPageGroup(ui, kTabGroup[osc], &frame); }
  // Stores a parameter without the editor's reactions, as a restore does.
  void SetParam(int index, double value) { plug->GetParam(index)->Set(value); }

  void Click(float x, float y, bool right = false)
  {
    const iplug::igraphics::IMouseMod mod(!right, right);
    ui->OnMouseDown(x, y, mod);
    ui->OnMouseUp(x, y, mod);
  }
  void ClickControl(const iplug::igraphics::IControl* c, bool right = false)
  {
    Click(c->GetRECT().MW(), c->GetRECT().MH(), right);
  }
  iplug::igraphics::IPopupMenuControl& Popup() { return *ui->GetPopupMenuControl(); }
  void ChooseItem(int item)
  {
    const iplug::igraphics::IRECT r = Popup().GetItemRect(0, item);
    ASSERT_FALSE(r.Empty()) << "item " << item;
    Click(r.MW(), r.MH());
  }

  // The controls of a group bound to a parameter.
  std::vector<iplug::igraphics::IControl*> BoundTo(int osc, int param)
  {
    std::vector<iplug::igraphics::IControl*> found;
    ui->ForControlInGroup(kTabGroup[osc], [&](iplug::igraphics::IControl* c) {
      if (c->GetParamIdx() == param)
        found.push_back(c);
    });
    return found;
  }

  spctest::TempHome home;
  ZentarilInstance plug;
  std::unique_lock<std::recursive_mutex> lock{IPlugTaskThread::Mutex};
  EditorFrame frame{*plug};
  iplug::igraphics::IGraphicsCairo* ui = nullptr;
};
