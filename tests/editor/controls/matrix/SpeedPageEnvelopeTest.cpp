/*
 * Checks that the three envelope stage editors and the plug-in's stored values follow one another.
 * The fixture stores known curves, an attack point and a decay-low value before attaching the
 * page, because the first test expects the editors to open on them. The other tests drive the
 * editors with mouse events or a call on the view, then compare the editors' fields with the live
 * state and parameters.
 */
#include <algorithm>
#include <iterator>

#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/layout/SpeedPage.h"
#include "tests/editor/controls/matrix/PageFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// Handles well inside the square (y 0.4 to 0.6), clear of the markers at the top edge;
// each stage shifted so the stages differ.
void StoreHandles(float (&block)[3][8])
{
  // Floats alternate x, y and the shift touches x alone: the first handle's x is 0.20, 0.23 and
  // 0.26 for stages 0, 1 and 2.
  const float base[8] = {0.2f, 0.5f, 0.4f, 0.6f, 0.6f, 0.4f, 0.8f, 0.5f};
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 8; ++i) block[s][i] = base[i] + (i % 2 == 0 ? 0.03f * static_cast<float>(s) : 0.f);
}

class SpeedPageEnvelopeTest : public PageTest
{
protected:
  SpeedPageEnvelopeTest()
  {
    StoreHandles(ZentarilTestAccess::Live(*plug).monoEnvHandles);
    ZentarilTestAccess::Live(*plug).spdAttackHiVel = 0.3f;
    plug.Set(kSpdDecayLo, 60.0);
    AttachSpeedPage(g, *plug, styles, view, nullptr);
    view.RefreshVisibility();
  }
  CubicBezierLUTControl& Editor(int stage) { return *view.Controls().monoEnvEditors[stage]; }
  // Grabs the marker at its present x, four pixels below the top edge, so the press misses the
  // curve handles; the target is a fraction of the editor's width.
  void DragMarker(int stage, float to)
  {
    CubicBezierLUTControl& e = Editor(stage);
    const IRECT& r = e.GetRECT();
    const float x0 = r.L + e.mMarkerX * r.W();
    const float x1 = r.L + to * r.W();
    g.OnMouseDown(x0, r.T + 4.f, kLeft);
    g.OnMouseDrag(x1, r.T + 4.f, x1 - x0, 0.f, kLeft);
    g.OnMouseUp(x1, r.T + 4.f, kLeft);
  }

  SpeedPageView view{[] { return true; }};
};

TEST_F(SpeedPageEnvelopeTest, EditorsOpenOnTheStoredCurvesAndMarkers)
{
  for (int s = 0; s < 3; ++s)
  {
    float shown[8];
    Editor(s).GetHandles(shown);
    for (int i = 0; i < 8; ++i)
      EXPECT_FLOAT_EQ(shown[i], ZentarilTestAccess::Live(*plug).monoEnvHandles[s][i])
        << "stage " << s << " float " << i;
  }
  EXPECT_FLOAT_EQ(Editor(0).mMarkerX, 0.3f);
  // The parameter is in percent, the marker a fraction of the width: 60 becomes 0.6.
  EXPECT_FLOAT_EQ(Editor(1).mMarkerX, 0.6f);
}

TEST_F(SpeedPageEnvelopeTest, ACurveEditWritesOnlyItsOwnStageBack)
{
  for (int s = 0; s < 3; ++s)
  {
    SCOPED_TRACE(s);
    float before[3][8];
    // Taken afresh for each stage, so edits from earlier passes count as the expected values; 24
    // is 3 stages of 8 floats.
    std::copy(&ZentarilTestAccess::Live(*plug).monoEnvHandles[0][0],
              &ZentarilTestAccess::Live(*plug).monoEnvHandles[0][0] + 24, &before[0][0]);
    const IRECT& r = Editor(s).GetRECT();
    g.OnMouseDblClick(r.L + 0.5f * r.W(), r.B - 3.f, kLeft);

    float shown[8];
    Editor(s).GetHandles(shown);
    // Without a real change here, the write-back comparison below would pass even if the
    // double-click did nothing.
    EXPECT_FALSE(std::equal(std::begin(shown), std::end(shown), std::begin(before[s])));
    for (int o = 0; o < 3; ++o)
      for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(*plug).monoEnvHandles[o][i], o == s ? shown[i] : before[o][i])
          << "stage " << o;
  }
}

TEST_F(SpeedPageEnvelopeTest, AttackMarkerSetsTheHighVelocityPointEverywhere)
{
  DragMarker(0, 0.4f);
  EXPECT_NEAR(ZentarilTestAccess::Live(*plug).spdAttackHiVel, 0.4f, 1e-5f);
  EXPECT_NEAR(plug.Shared().spdAttackHiVel.Get(), 0.4, 1e-5);
  EXPECT_EQ(Value(kSpdDecayLo), 60.0);
}

TEST_F(SpeedPageEnvelopeTest, DecayMarkerSetsDecayLowInPercent)
{
  DragMarker(1, 0.4f);
  EXPECT_NEAR(Value(kSpdDecayLo), 40.0, 1e-4);
  EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(*plug).spdAttackHiVel, 0.3f);
}

TEST_F(SpeedPageEnvelopeTest, DecayMarkerFollowsTheParameterWithinTheSquare)
{
  const struct
  {
    // Percent beyond the square is clamped to its edge: 150 gives 1, -5 gives 0.
    double percent;
    float marker;
  } cases[] = {{75.0, 0.75f}, {150.0, 1.f}, {-5.0, 0.f}};
  for (const auto& c : cases)
  {
    view.ShowDecayLoMarker(c.percent);
    EXPECT_FLOAT_EQ(Editor(1).mMarkerX, c.marker) << c.percent;
  }
  EXPECT_FLOAT_EQ(Editor(0).mMarkerX, 0.3f);
}
} // namespace
