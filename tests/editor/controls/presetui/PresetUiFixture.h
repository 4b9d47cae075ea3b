#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Zentaril.h"
#include "editor/style/HouseStyles.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/ITextEntryControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/EditorInput.h"

// A real instance under its own temporary home with its editor open off screen: the
// tests attach the controls, click them by coordinates and read the plug-in's state.
class PresetUiEditor : public ::testing::Test
{
protected:
  PresetUiEditor()
  {
    ResetSharedTuning();
    Zentaril* p = &*plug;
    plug->SetMakeGraphicsFunc([p] { return new iplug::igraphics::IGraphicsCairo(p, 800, 600); });
    plug->OpenWindow(nullptr);
    ui = static_cast<iplug::igraphics::IGraphicsCairo*>(plug->GetUI());
    in.Bind(ui);
    ui->AttachPopupMenuControl(styles.kText12);
    ui->AttachTextEntryControl();
  }
  ~PresetUiEditor() override { plug->CloseWindow(); }

  void Click(float x, float y, bool right = false) { in.Click(x, y, right ? edtest::kRight : edtest::kLeft); }
  void ClickTag(int tag, bool right = false)
  {
    iplug::igraphics::IControl* c = ui->GetControlWithTag(tag);
    ASSERT_NE(c, nullptr) << "tag " << tag;
    Click(c->GetRECT().MW(), c->GetRECT().MH(), right);
  }
  iplug::igraphics::IPopupMenuControl& Popup() { return *ui->GetPopupMenuControl(); }
  void ChooseItem(int item) { ASSERT_TRUE(in.ChooseMenuItem(item)) << "item " << item; }
  void Type(int vk, const char* text = "") { ui->OnKeyDown(0, 0, iplug::igraphics::IKeyPress(text, vk)); }

  bool Hidden(int tag) const
  {
    const iplug::igraphics::IControl* c = ui->GetControlWithTag(tag);
    return !c || c->IsHidden();
  }

  // Whether the double accent shows: its inner line lies two pixels inside the
  // control's left edge, clear of the button's own frame.
  bool AccentShown(int tag)
  {
    const iplug::igraphics::IControl* c = ui->GetControlWithTag(tag);
    if (!c) return false;
    ui->PaintAll();
    const iplug::igraphics::IRECT& r = c->GetRECT();
    const iplug::igraphics::IColor px =
      ui->GetPixel(static_cast<int>(std::floor(r.L + 2.f)), static_cast<int>(std::floor(r.MH())));
    return px.A > 0 && px.R > px.B;
  }

  spctest::TempHome home;
  ZentarilInstance plug;
  // Held for the whole test, as the editor's task holds it; released before the
  // instance goes.
  IPlugTaskThread::ScopeLock lock;
  HouseStyles styles = MakeHouseStyles();
  iplug::igraphics::IGraphicsCairo* ui = nullptr;
  edtest::EditorInput in;
};
