// The whole editor walked as a user walks it: every page through its button, every
// control that takes the mouse reachable where it is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "presets/ZentarilParamIds.h"
#include "editor/controls/RoutePane.h"
#include "editor/controls/SpaceFallbackAlert.h"
#include "editor/controls/StripModPane.h"
#include "editor/controls/WaveBrowserControls.h"
#include "editor/controls/WaveLibrarySheet.h"
#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/OscPageControls.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilLayoutTags.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "tests/space/FakeSpaceHost.h"
#include "tests/support/WholeEditor.h"

using namespace iplug::igraphics;

namespace
{
struct PageCase
{
  const char* button;
  const char* page;
};
constexpr PageCase kPages[] = {{"M", "M"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"},   {"5", "5"},
                               {"6", "6"}, {"A", "A"}, {"P", "P"}, {"S", "S"}, {"Set", "ST"}};

std::string Describe(const IControl* c)
{
  if (!c) return "nothing";
  std::ostringstream out;
  const IRECT& r = c->GetRECT();
  out << typeid(*c).name() << " of group \"" << c->GetGroup() << "\" at (" << r.L << ", " << r.T << ", " << r.R << ", "
      << r.B << ")";
  if (const auto* alert = dynamic_cast<const SpaceFallbackAlert*>(c))
    out << " saying \"" << alert->Heading() << ": " << alert->Message() << "\"";
  return out.str();
}

class EditorWalk : public edtest::WholeEditor
{
protected:
  PageNavButton* NavButton(const char* label)
  {
    for (IControl* c : Group(kGroupNav))
      if (auto* nav = dynamic_cast<PageNavButton*>(c); nav && std::strcmp(nav->GetLabelStr(), label) == 0) return nav;
    return nullptr;
  }

  static bool IsWaveBrowserControl(const IControl* c)
  {
    return dynamic_cast<const WaveLoadButton*>(c) || dynamic_cast<const WaveLoadTuneToggle*>(c) ||
           dynamic_cast<const WaveTopMenu*>(c) || dynamic_cast<const WaveListMenu*>(c) ||
           dynamic_cast<const WaveQuickButton*>(c) || dynamic_cast<const WaveArrowButton*>(c);
  }
  bool IsOpenOverlay(const IControl* c) const
  {
    const EditorFrame& f = Frame();
    return c && !c->IsHidden() &&
           (c == f.mKnobSetPane || c == f.mSliderSetPane || c == f.mWaveSheetPane || c == f.mFallbackAlert);
  }

  // Every shown control that takes the mouse and is not handed a press at its centre. An
  // open overlay may cover the page, but never the wave browser's own controls.
  std::vector<std::string> CoveredControls()
  {
    std::vector<std::string> covered;
    ui->ForAllControlsFunc([&](IControl* c) {
      if (c->IsHidden() || c->GetIgnoreMouse() || c->IsDisabled()) return;
      const IRECT& r = c->GetRECT();
      IControl* got = ControlAt(r.MW(), r.MH());
      if (got == c || IsOpenOverlay(c) || (IsOpenOverlay(got) && !IsWaveBrowserControl(c))) return;
      covered.push_back(Describe(c) + " is covered by " + Describe(got));
    });
    return covered;
  }

  void CheckNothingCovered(const std::string& shot)
  {
    for (const std::string& problem : CoveredControls()) ADD_FAILURE() << problem;
    EXPECT_FALSE(in.WritePNG(shot).empty());
  }

  // Oscillator osc's page shows its wave view in wave mode `mode`, through the view button.
  void ShowWaveView(int osc, int mode)
  {
    Change(OscParam(osc, kOscWaveMode), mode);
    // Without a wave bank a Space oscillator says so; the user dismisses the alert first.
    if (IControl* alert = Frame().mFallbackAlert; alert && !alert->IsHidden()) in.ClickCentre(alert);
    for (IControl* c : Group(kTabGroup[osc]))
      if (auto* button = dynamic_cast<OscPageViewButton*>(c); button && button->GetView() == 1) in.ClickCentre(button);
  }
};
} // namespace

TEST_F(EditorWalk, EveryPageOpensFromItsButtonAndEveryControlTakesItsOwnClicks)
{
  for (const PageCase& page : kPages)
  {
    SCOPED_TRACE(page.page);
    PageNavButton* button = NavButton(page.button);
    ASSERT_NE(button, nullptr) << "button " << page.button;
    IControl* atButton = ControlAt(button->GetRECT().MW(), button->GetRECT().MH());
    EXPECT_EQ(atButton, button) << "the button is covered by " << Describe(atButton);
    in.ClickCentre(button);
    ASSERT_STREQ(Frame().CurrentPage(), page.page);

    int shown = 0;
    for (IControl* c : Group(page.page)) shown += c->IsHidden() ? 0 : 1;
    EXPECT_GT(shown, 0);

    CheckNothingCovered(std::string("page-") + page.page);
  }
}

// The views a page switches between, each reached the way a user reaches it.
TEST_F(EditorWalk, EveryViewOfEveryPageKeepsItsControlsReachable)
{
  struct View
  {
    const char* page;
    const char* name;
    std::function<void()> reach;
  };
  const View views[] = {
    {"M", "browse",
     [&] {
       // A few presets in two folders, so that the browser shows its menus and quick buttons.
       const std::string root = ZentarilPresetDir();
       for (const char* file : {"Keys/Soft/a.zenp", "Keys/Soft/b.zenp", "Keys/Hard/c.zenp"})
       {
         ZentarilMakeFolders(ZentarilParentDir(root + file));
         ASSERT_TRUE(SaveZentarilPresetJson((root + file).c_str(), ZentarilPreset{}, ""));
       }
       IControl* load = Labelled("M", "Load");
       ASSERT_NE(load, nullptr);
       const float x = load->GetRECT().MW(), y = load->GetRECT().MH();
       ASSERT_EQ(ControlAt(x, y), load) << "Load is covered by " << Describe(ControlAt(x, y));
       in.ClickCentre(load);
       ASSERT_TRUE(plug->PresetBrowse().State().browsing)
         << "first preset " << ZentarilFirstPresetInTree(root.c_str()) << ", current preset "
         << plug->PresetFileStore().CurrentPresetPath();
     }},
    {"1", "keys", [&] { in.ClickCentre(Labelled("1", "KeyS")); }},
    {"1", "table", [&] { ShowWaveView(0, 1); }},
    {"1", "morph", [&] { ShowWaveView(0, 2); }},
    {"1", "space", [&] { ShowWaveView(0, 3); }},
    {"1", "browse",
     [&] {
       ShowWaveView(0, 3);
       in.ClickCentre(Labelled("1", "Load"));
       ASSERT_TRUE(plug->Waves().IsBrowsingWaves(0));
     }},
    {"4", "lfo", [&] { Change(OscParam(3, kOscIsLFO), 1.0); }},
    {"S", "mods", [&] { in.ClickCentre(Labelled("S", "Mods")); }},
    {"ST", "tuning-editor",
     [&] {
       Change(kTuning, 2.0); // the user tuning, which has an editor
       in.ClickCentre(ui->GetControlWithTag(layouttags::kCtrlTagTuningEdit));
     }},
  };
  for (const View& view : views)
  {
    SCOPED_TRACE(std::string(view.page) + " " + view.name);
    // Each view from a closed wave browser: an open one stays open across pages.
    for (int osc = 0; osc < 6; ++osc) plug->Waves().ExitWaveBrowse(osc);
    ShowPage(view.page);
    view.reach();
    CheckNothingCovered(std::string("page-") + view.page + "-" + view.name);
  }
}

TEST_F(EditorWalk, WhileBrowsingWavesTheBrowserRowsStayReachableAndPanesOpenAboveTheSheet)
{
  ShowPage("1");
  ShowWaveView(0, 3);
  in.ClickCentre(Labelled("1", "Load"));
  ASSERT_TRUE(plug->Waves().IsBrowsingWaves(0));
  auto* sheet = dynamic_cast<WaveSheetPane*>(Frame().mWaveSheetPane);
  ASSERT_NE(sheet, nullptr);
  ASSERT_FALSE(sheet->IsHidden());

  int browserControls = 0;
  for (IControl* c : Group("1"))
    if (IsWaveBrowserControl(c) && !c->IsHidden())
    {
      ++browserControls;
      EXPECT_EQ(ControlAt(c->GetRECT().MW(), c->GetRECT().MH()), c) << Describe(c);
    }
  EXPECT_GE(browserControls, 2 + 1 + 1 + 2) << "load, tune, the menus and the arrows at least";
  // A row of the sheet still loads.
  EXPECT_EQ(ControlAt(sheet->BodyRect().MW(), sheet->BodyRect().T + 2.f), sheet);

  // The route and strip panes open above the sheet: wherever a pane takes clicks, it gets
  // them first.
  auto* knobPane = dynamic_cast<KnobSetPane*>(Frame().mKnobSetPane);
  auto* stripPane = dynamic_cast<SliderSetPane*>(Frame().mSliderSetPane);
  ASSERT_TRUE(knobPane && stripPane);
  const std::function<void()> openers[] = {[&] { knobPane->Open(0); }, [&] { stripPane->Open(0); }};
  for (const auto& open : openers)
  {
    open();
    IControl* pane = knobPane->IsHidden() ? static_cast<IControl*>(stripPane) : knobPane;
    ASSERT_FALSE(pane->IsHidden());
    int overSheet = 0;
    for (float y = 0.f; y < 600.f; y += 6.f)
      for (float x = 0.f; x < 800.f; x += 6.f)
        // The corner resizer stays on top of everything, by design.
        if (pane->IsHit(x, y) && sheet->IsHit(x, y) &&
            ControlAt(x, y) != static_cast<IControl*>(ui->GetCornerResizer()))
        {
          ++overSheet;
          EXPECT_EQ(ControlAt(x, y), pane) << x << ", " << y << ": " << Describe(ControlAt(x, y));
        }
    EXPECT_GT(overSheet, 0);
    in.WritePNG(std::string("page-1-browse-") + (pane == knobPane ? "route-pane" : "strip-pane"));
    pane->Hide(true);
  }
}

// A wave list far longer than the editor is tall: its menu scrolls to the last wave,
// which then plays, and opens again on it.
TEST_F(EditorWalk, ALongWaveListReachesItsLastWave)
{
  for (int i = 0; i < 40; ++i)
  {
    SpaceTableKey key;
    key.planet = 0;
    key.mod = 2;
    key.planetExtra = 1000 + i; // asteroids, one wave each
    spctest::SpcLayout table;
    table.period = 1000.0 + i;
    spctest::WriteBankTable(key, table);
  }
  plug->Waves().RefreshWaveCatalog();
  ShowPage("1");
  ShowWaveView(0, 3);
  in.ClickCentre(Labelled("1", "Load"));
  ASSERT_TRUE(plug->Waves().IsBrowsingWaves(0));

  WaveListMenu* list = nullptr;
  for (IControl* c : Group("1"))
    if (auto* menu = dynamic_cast<WaveListMenu*>(c); menu && !c->IsHidden() && menu->Caption() != "" && !list)
      list = menu;
  ASSERT_NE(list, nullptr);
  // The wave list is the lower of the two list menus.
  for (IControl* c : Group("1"))
    if (auto* menu = dynamic_cast<WaveListMenu*>(c); menu && c->GetRECT().T > list->GetRECT().T) list = menu;
  in.ClickCentre(list);
  ASSERT_TRUE(in.MenuOpen());
  const int n = list->Menu().NItems();
  ASSERT_GT(n, 27) << "more entries than 22-pixel rows fit in the editor";
  const std::string last = list->Menu().GetItemText(n - 1);
  ASSERT_TRUE(in.ChooseMenuItem(n - 1));
  EXPECT_EQ(list->Caption(), last);
  in.WritePNG("wave-list-chosen");

  // The quick buttons of the wave row show their ten-character names whole: the text
  // keeps clear of the buttons' edges instead of being cut there.
  in.Paint();
  int buttons = 0;
  for (IControl* c : Group("1"))
  {
    auto* b = dynamic_cast<WaveQuickButton*>(c);
    const IRECT r = c->GetRECT();
    if (!b || c->IsHidden() || r.B > list->GetRECT().T + 1.f || r.T < list->GetRECT().T - 30.f) continue;
    ++buttons;
    const auto inkAt = [&](int x) {
      int ink = 0;
      for (int y = static_cast<int>(r.T) + 3; y < static_cast<int>(r.B) - 3; ++y)
        ink += ui->GetPixel(x, y).R > 200 ? 1 : 0;
      return ink;
    };
    EXPECT_EQ(inkAt(static_cast<int>(r.L) + 2) + inkAt(static_cast<int>(r.R) - 3), 0) << b->Label();
  }
  EXPECT_GT(buttons, 0);

  in.ClickCentre(list);
  EXPECT_EQ(ui->GetPopupMenuControl()->GetCurrentItem(0), n - 1);
  EXPECT_FALSE(ui->GetPopupMenuControl()->GetItemRect(0, n - 1).Empty()) << "opens on the current wave";
  in.WritePNG("wave-list-open");
  in.Key(kVK_ESCAPE);
}
