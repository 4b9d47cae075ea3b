/*
 * Checks the matrix and Speed pages as the editor layout builds them, not attached by hand. The
 * fixture registers the pages with a frame; Build then creates the graphics and lays the pages out
 * hidden, Show reveals one group, and Close tears the graphics down while the frame lives on. A
 * test must call Build before Show or Click, and may close and build again to see what outlasts
 * the window.
 */
#include <algorithm>
#include <memory>

#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/RoutePane.h"
#include "editor/layout/MatrixPagesRegistration.h"
#include "editor/layout/SpeedPageRegistration.h"
#include "editor/layout/ZentarilLayout.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/EditorInput.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// The pages as the layout builds them: registered with a frame, built by SetupUILayout,
// shown with ShowPageGroup, closed and built again.
class PageRegistrationTest : public ::testing::Test
{
protected:
  // Registration comes before any Build and happens once; later builds reuse it from the frame.
  PageRegistrationTest()
  {
    RegisterMatrixPages(frame);
    RegisterSpeedPage(frame);
    frame.SetOverlayBuilder(EOverlay::KnobSetPane,
                            [](const IRECT& bounds, Zentaril& p) { return new KnobSetPane(bounds, p); });
  }
  ~PageRegistrationTest() override { Close(); }

  void Build()
  {
    g = std::make_unique<IGraphicsCairo>(&*plug, 800, 600);
    // Each Build makes new graphics, so the input helper has to be pointed at them again.
    in.Bind(g.get());
    SetupUILayout(g.get(), frame);
  }
  void Close()
  {
    // The frame lets go of its controls while they still exist; resetting the graphics first would
    // leave it with dangling pointers.
    frame.OnUIClose();
    g.reset();
  }
  void Show(const char* page) { ShowPageGroup(g.get(), page, &frame); }
  void Click(float x, float y, bool right = false) { in.Click(x, y, right ? edtest::kRight : edtest::kLeft); }
  // With shownOnly false, hidden controls count as well.
  int Count(const char* group, bool shownOnly)
  {
    int n = 0;
    g->ForControlInGroup(group, [&n, shownOnly](IControl* c) { n += !shownOnly || !c->IsHidden(); });
    return n;
  }
  // Shown controls of the Speed page's views.
  int ShownAdsr() { return Shown(FindSpeedPageView(frame)->Controls().adsr); }
  int ShownMods() { return Shown(FindSpeedPageView(frame)->Controls().mods); }
  static int Shown(const std::vector<IControl*>& list)
  {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](IControl* c) { return !c->IsHidden(); }));
  }

  // Members are destroyed in reverse order: the graphics go before the frame, and the lock is
  // released before the instance goes.
  ZentarilInstance plug;
  IPlugTaskThread::ScopeLock lock;
  EditorFrame frame{*plug};
  std::unique_ptr<IGraphicsCairo> g;
  edtest::EditorInput in;
};

TEST_F(PageRegistrationTest, PagesAreBuiltHiddenAndShownByTheirGroup)
{
  Build();
  for (const char* group : {"A", "P"})
  {
    EXPECT_EQ(Count(group, false), 45) << group;
    EXPECT_EQ(Count(group, true), 0) << group;
  }
  // The Speed group's 45 are 12 common controls, 8 of the ADSR view and 25 of the Mods view.
  EXPECT_EQ(Count("S", false), 45);
  EXPECT_EQ(Count("S", true), 0);

  Show("A");
  EXPECT_EQ(Count("A", true), 45);
  EXPECT_EQ(Count("P", true), 0);
  Show("S");
  EXPECT_EQ(Count("A", true), 0);
  // 12 common controls plus the 8 of the ADSR view, which is the one shown at first.
  EXPECT_EQ(Count("S", true), 12 + 8);
  EXPECT_EQ(ShownAdsr(), 8);
  EXPECT_EQ(ShownMods(), 0);
}

TEST_F(PageRegistrationTest, ChosenViewOutlivesTheEditorAndOtherPagesHideBoth)
{
  Build();
  Show("S");
  Click(428.f, 168.f); // "Mods", above its value strip
  EXPECT_EQ(ShownMods(), 25);
  EXPECT_EQ(ShownAdsr(), 0);
  Show("M");
  EXPECT_EQ(ShownMods(), 0);
  EXPECT_EQ(ShownAdsr(), 0);

  // Destroys the controls, so the chosen view has to be remembered outside them to come back after
  // the next Build.
  Close();
  EXPECT_EQ(FindSpeedPageView(frame), nullptr);
  Build();
  Show("S");
  EXPECT_EQ(ShownMods(), 25);
  EXPECT_EQ(ShownAdsr(), 0);
}

TEST_F(PageRegistrationTest, ResonatorFeedbackOpensTheRoutePaneOnRoute47)
{
  Build();
  Show("S");
  // Switches to the Mods view, as the feedback control is not shown in the ADSR view.
  Click(428.f, 168.f);
  auto* pane = dynamic_cast<KnobSetPane*>(frame.mKnobSetPane);
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsHidden());
  Click(400.f, 357.f, true);
  EXPECT_FALSE(pane->IsHidden());
  EXPECT_EQ(pane->Route(), 47);
}

TEST_F(PageRegistrationTest, RestoredCurvesReachTheMonoEditors)
{
  Build();
  // Stage 0 gets 0.1, 0.15, 0.2, 0.25 twice over and stage 2 starts at 0.3, so an editor showing
  // another stage's curve fails.
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 8; ++i)
      ZentarilTestAccess::Live(*plug).monoEnvHandles[s][i] =
        0.1f * static_cast<float>(s + 1) + 0.05f * static_cast<float>(i % 4);
  ZentarilTestAccess::Live(*plug).spdAttackHiVel = 0.7f;
  // Values were written straight into the live state, so the editors learn of them through this
  // hook. It must be set before it is called.
  ASSERT_TRUE(plug->Hooks().curvesRestored);
  plug->Hooks().curvesRestored();

  const SpeedPageControls& controls = FindSpeedPageView(frame)->Controls();
  for (int s = 0; s < 3; ++s)
  {
    float shown[8];
    controls.monoEnvEditors[s]->GetHandles(shown);
    for (int i = 0; i < 8; ++i)
      EXPECT_FLOAT_EQ(shown[i], ZentarilTestAccess::Live(*plug).monoEnvHandles[s][i]) << "stage " << s;
  }
  // The attack value written above must arrive as the marker of the first stage's editor.
  EXPECT_FLOAT_EQ(controls.monoEnvEditors[0]->mMarkerX, 0.7f);
}
} // namespace
