/*
 * Drives the curve editors with pointer gestures on a real plug-in instance and follows each edit
 * to the places that must agree: the live state, the active slot, the shared values or lookup
 * tables, and a second instance restored from the saved state. The editors are loaded from the
 * live state first and then given their edit functions, so loading is not itself an edit. Other
 * tests cover the opposite direction, from restored state to open editors, and edit functions made
 * for indexes that do not exist.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/controls/DecayCurveEditor.h"
#include "editor/controls/DecayCurveEditorActions.h"
#include "editor/controls/EnvStageCurveEditor.h"
#include "editor/controls/EnvStageCurveEditorActions.h"
#include "editor/controls/EnvStageCurveEditorRestore.h"
#include "framework/plug/IByteChunk.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/editor/controls/curves/CurveEditorTestSupport.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace curvetest;

namespace
{
// Edits through the editors, bound the way the pages bind them, on a real plug-in.
class CurveActions : public ::testing::Test
{
protected:
  // The flags depend on the stage: stage 0 is drawn upright and the later ones inverted, and
  // stages 0 and 1 show a marker while stage 2 has none.
  CubicBezierLUTControl* AttachStageEditor(bool mono, int osc, int stage)
  {
    auto* editor = new CubicBezierLUTControl(kEditorRect, 1024, true, 5.f, stage != 0, stage <= 1);
    editor->SetHandlesNoCallback(mono ? ZentarilTestAccess::Live(*plug).monoEnvHandles[stage]
                                      : ZentarilTestAccess::Live(*plug).oscEnvHandles[osc][stage]);
    editor->SetActionFunction(mono ? MakeMonoCurveEditFunc(*plug, stage) : MakeOscCurveEditFunc(*plug, osc, stage));
    // Attaching hands the editor to the graphics object, which deletes it in RemoveAllControls.
    // The returned pointer is valid until then.
    screen.g.AttachControl(editor);
    return editor;
  }

  DecayCurveControl* AttachDecayEditor(int osc)
  {
    auto* editor = new DecayCurveControl(kEditorRect);
    editor->SetShapeNoCallback(ZentarilTestAccess::Live(*plug).oscDecayHandles[osc]);
    editor->SetActionFunction(MakeOscDecayEditFunc(*plug, osc));
    screen.g.AttachControl(editor);
    return editor;
  }

  // The same sound in a second instance, through the state chunk a host keeps.
  void RestoreInto(ZentarilInstance& other)
  {
    // ASSERT macros return from this helper alone, so a failed save or load is reported but the
    // calling test goes on to its own comparisons.
    iplug::IByteChunk chunk;
    ASSERT_TRUE(plug->SerializeState(chunk));
    ASSERT_GT(other->UnserializeState(chunk, 0), 0);
  }

  ZentarilInstance plug;
  Screen screen;
};

// Compares bytes, not values within a tolerance: a table built by an edit and one built by a
// restore must come from the same calculation on the same floats.
bool SameTable(const double* a, const double* b) { return std::memcmp(a, b, sizeof(double) * zlut::kEnvLUTSize) == 0; }
} // namespace

TEST_F(CurveActions, StageEditRebuildsTheTableAsARestoreWould)
{
  struct Case
  {
    bool mono;
    int osc;
    int stage;
  };
  // Oscillators appear with stages 0 and 2 only, because their stage 1 table is built from the
  // decay shape and has its own editor. The mono envelope has a handle curve for all three stages.
  const Case cases[] = {{false, 3, 0}, {false, 5, 2}, {true, 0, 0}, {true, 0, 1}, {true, 0, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.mono ? "mono" : "osc ") << c.osc << " stage " << c.stage);
    // The editor of the previous case covers the same rectangle, so it has to go before the next
    // one is attached. The plug-in keeps its edits from case to case.
    screen.g.RemoveAllControls();
    CubicBezierLUTControl* editor = AttachStageEditor(c.mono, c.osc, c.stage);
    const double* table = c.mono ? ZentarilTestAccess::TableDraft(*plug).mono[c.stage]
                                 : ZentarilTestAccess::TableDraft(*plug).osc[c.osc][c.stage];
    // The pointer above looks into the plug-in's own table, which the edit rewrites in place.
    // Without this copy there would be nothing old to compare with.
    const std::vector<double> before(table, table + zlut::kEnvLUTSize);

    // A bend from the empty area moves all four handles.
    const float x = kEditorRect.L + 0.8f * kEditorRect.W();
    // The empty corner depends on the orientation. Upright curves rise to the top right, so the
    // press is 20 pixels above the bottom; inverted ones run to the bottom right, so it is 20
    // pixels below the top. There the drag ends 40 pixels above the editor and still counts.
    const float y = c.stage == 0 ? kEditorRect.B - 20.f : kEditorRect.T + 20.f;
    screen.Drag(x, y, x, y - 60.f);

    float shown[8];
    editor->GetHandles(shown);
    const float* stored = c.mono ? ZentarilTestAccess::Live(*plug).monoEnvHandles[c.stage]
                                 : ZentarilTestAccess::Live(*plug).oscEnvHandles[c.osc][c.stage];
    const float* slot = c.mono ? plug->Slots().Slot(plug->ActiveSlot()).monoEnvHandles[c.stage]
                               : plug->Slots().Slot(plug->ActiveSlot()).oscEnvHandles[c.osc][c.stage];
    // The handles are passed on as the same floats, so an exact comparison is right here. Live
    // state and slot are checked apart because an edit has to reach both: one is heard now, the
    // other is kept with the slot.
    EXPECT_EQ(std::memcmp(stored, shown, sizeof shown), 0);
    EXPECT_EQ(std::memcmp(slot, shown, sizeof shown), 0);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), table));

    double built[zlut::kEnvLUTSize];
    zlut::BuildDoubleEasingLUT(shown, built);
    EXPECT_TRUE(SameTable(table, built));
    // The editor draws from its own float table, so this ties the picture to the plug-in's
    // doubles. With 1024 entries, steps of 31 land on both ends, as 33 x 31 = 1023.
    for (int i = 0; i < zlut::kEnvLUTSize; i += 31) EXPECT_FLOAT_EQ(editor->mLut[i], static_cast<float>(table[i])) << i;

    ZentarilInstance other;
    RestoreInto(other);
    const double* restored = c.mono ? ZentarilTestAccess::TableDraft(*other).mono[c.stage]
                                    : ZentarilTestAccess::TableDraft(*other).osc[c.osc][c.stage];
    EXPECT_TRUE(SameTable(table, restored));
  }
}

TEST_F(CurveActions, DecayEditRebuildsBothDecayTablesAsARestoreWould)
{
  const int osc = 4;
  DecayCurveControl* editor = AttachDecayEditor(osc);
  // Entries 1 and 2 of the shape are the time and level of the middle point. LevelY is used for
  // the height because levels do not span the full editor height, while times span the full width.
  const float mx = kEditorRect.L + editor->mShape[1] * kEditorRect.W();
  const float my = editor->LevelY(editor->mShape[2]);
  screen.Drag(mx, my, kEditorRect.L + 0.3f * kEditorRect.W(), editor->LevelY(0.8f));
  // Stops the test if the press missed the middle point; the comparisons below would then say
  // nothing about an edit.
  ASSERT_NEAR(editor->mShape[1], 0.3f, 1e-5);

  EXPECT_EQ(std::memcmp(ZentarilTestAccess::Live(*plug).oscDecayHandles[osc], editor->mShape, sizeof editor->mShape),
            0);
  EXPECT_EQ(
    std::memcmp(plug->Slots().Slot(plug->ActiveSlot()).oscDecayHandles[osc], editor->mShape, sizeof editor->mShape), 0);
  double decay[zlut::kEnvLUTSize];
  double decay2[zlut::kEnvLUTSize];
  // One shape yields two tables, and an edit must refresh both: the first is stored as stage 1 of
  // the oscillator, the second in a separate array.
  zlut::BuildDecayLUTs(editor->mShape, decay, decay2);
  EXPECT_TRUE(SameTable(ZentarilTestAccess::TableDraft(*plug).osc[osc][1], decay));
  EXPECT_TRUE(SameTable(ZentarilTestAccess::TableDraft(*plug).decay2[osc], decay2));

  ZentarilInstance other;
  RestoreInto(other);
  EXPECT_TRUE(SameTable(ZentarilTestAccess::TableDraft(*other).osc[osc][1], decay));
  EXPECT_TRUE(SameTable(ZentarilTestAccess::TableDraft(*other).decay2[osc], decay2));
}

TEST_F(CurveActions, AttackMarkersReachTheEngineAndTheSlot)
{
  struct Case
  {
    bool mono;
    int osc;
  };
  for (const Case c : {Case{false, 0}, Case{false, 5}, Case{true, 0}})
  {
    SCOPED_TRACE(testing::Message() << (c.mono ? "mono" : "osc ") << c.osc);
    screen.g.RemoveAllControls();
    CubicBezierLUTControl* editor = AttachStageEditor(c.mono, c.osc, 0);
    // Limits the marker to a strip at the top. The press at 10 pixels lies inside it, and the drag
    // may leave it, ending at 100 pixels, without letting go of the marker.
    editor->mMarkerHeight = 28.f;
    editor->mMarkerAction = c.mono ? MakeMonoAttackMarkerFunc(*plug) : MakeOscAttackMarkerFunc(*plug, c.osc);
    editor->SetMarkerNoCallback(c.mono ? ZentarilTestAccess::Live(*plug).spdAttackHiVel
                                       : ZentarilTestAccess::Live(*plug).oscAttackHiVel[c.osc]);
    // The press has to start where the marker stands now, which comes from the live state loaded
    // just above.
    const float x = kEditorRect.L + editor->mMarkerX * kEditorRect.W();
    screen.Drag(x, kEditorRect.T + 10.f, kEditorRect.L + 0.25f * kEditorRect.W(), kEditorRect.T + 100.f);

    const auto& slot = plug->Slots().Slot(plug->ActiveSlot());
    if (c.mono)
    {
      EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(*plug).spdAttackHiVel, 0.25f);
      EXPECT_DOUBLE_EQ(plug.Shared().spdAttackHiVel.Get(), ZentarilTestAccess::Live(*plug).spdAttackHiVel);
      EXPECT_EQ(slot.spdAttackHiVel, ZentarilTestAccess::Live(*plug).spdAttackHiVel);
    }
    else
    {
      EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(*plug).oscAttackHiVel[c.osc], 0.25f);
      EXPECT_DOUBLE_EQ(plug.Shared().osc[c.osc].attackHiVel.Get(),
                       ZentarilTestAccess::Live(*plug).oscAttackHiVel[c.osc]);
      EXPECT_EQ(slot.oscAttackHiVel[c.osc], ZentarilTestAccess::Live(*plug).oscAttackHiVel[c.osc]);
    }
  }
  // Each marker wrote only its own point.
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscAttackHiVel[1], 0.f);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].attackHiVel.Get(), 0.25);
}

TEST_F(CurveActions, DecayLowMarkersSetTheirParameterInPercent)
{
  struct Case
  {
    bool monoEditor;
    int param;
  };
  for (const Case c : {Case{false, OscParam(2, kOscDecayLo)}, Case{true, kSpdDecayLo}})
  {
    SCOPED_TRACE(c.param);
    screen.g.RemoveAllControls();
    if (c.monoEditor)
      AttachStageEditor(true, 0, 1)->mMarkerAction = MakeParamMarkerFunc(*plug, c.param);
    else
      AttachDecayEditor(2)->mMarkerAction = MakeParamMarkerFunc(*plug, c.param);
    // Two pixels off the marker is within its reach. The gesture is split into press, steps and
    // release so that the value can be read in the middle of the drag.
    const float x0 = kEditorRect.L + 2.f; // both markers start at 0
    const float y = kEditorRect.T + 60.f;
    screen.Press(x0, y);
    screen.DragTo(kEditorRect.L + 0.4f * kEditorRect.W(), y);
    // The marker works in 0 to 1 and the parameter in percent, so 0.4 of the width becomes 40. The
    // slot follows during the drag, not just on release.
    EXPECT_NEAR(plug.Value(c.param), 40.0, 1e-4);
    EXPECT_NEAR(plug->Slots().Slot(plug->ActiveSlot()).params[c.param], 40.0, 1e-4);
    screen.DragTo(kEditorRect.R + 30.f, y);
    screen.Release(kEditorRect.R + 30.f, y);
    // The pointer is 30 pixels past the right edge, so the marker stops at 1 and the parameter at
    // exactly 100.
    EXPECT_EQ(plug.Value(c.param), 100.0);
  }
}

TEST_F(CurveActions, FunctionsForMissingStagesChangeNothing)
{
  // A full copy, not a reference: the comparisons at the end need the state as it was before the
  // calls.
  const ZentarilLiveState before = ZentarilTestAccess::Live(*plug);
  CubicBezierLUTControl stage(kEditorRect, 1024, true, 5.f, false, true);
  // These handles differ from the defaults, so a function that wrote them to a wrong place would
  // change the state.
  const float bent[8] = {0.6f, 0.1f, 0.3f, 0.95f, 0.5f, 0.5f, 0.45f, 0.2f};
  stage.SetHandlesNoCallback(bent);
  DecayCurveControl decay(kEditorRect);

  // Oscillators run from 0 to 5 and mono stages from 0 to 2, so 6, -1 and 3 are out of range;
  // stage 1 of an oscillator is in range but has no handle curve. A braced list needs one element
  // type, so all these makers must return the same function type.
  for (auto f : {MakeOscCurveEditFunc(*plug, 6, 0), MakeOscCurveEditFunc(*plug, -1, 2),
                 MakeOscCurveEditFunc(*plug, 0, 1), MakeMonoCurveEditFunc(*plug, 3), MakeOscDecayEditFunc(*plug, 6)})
  {
    f(&stage);
    f(&decay);
    f(nullptr);
  }
  // A stage function handed the wrong editor ignores it.
  MakeOscDecayEditFunc(*plug, 0)(&stage);
  MakeOscCurveEditFunc(*plug, 0, 0)(&decay);
  MakeOscAttackMarkerFunc(*plug, 6)(0.5f);
  MakeParamMarkerFunc(*plug, 9999)(0.5f);

  EXPECT_EQ(
    std::memcmp(before.oscEnvHandles, ZentarilTestAccess::Live(*plug).oscEnvHandles, sizeof before.oscEnvHandles), 0);
  EXPECT_EQ(
    std::memcmp(before.monoEnvHandles, ZentarilTestAccess::Live(*plug).monoEnvHandles, sizeof before.monoEnvHandles),
    0);
  EXPECT_EQ(
    std::memcmp(before.oscDecayHandles, ZentarilTestAccess::Live(*plug).oscDecayHandles, sizeof before.oscDecayHandles),
    0);
  EXPECT_EQ(
    std::memcmp(before.oscAttackHiVel, ZentarilTestAccess::Live(*plug).oscAttackHiVel, sizeof before.oscAttackHiVel),
    0);
}

TEST_F(CurveActions, RestoredCurvesReachOpenEditorsWithoutActions)
{
  int actions = 0;
  // Replaces the edit functions the helpers installed. A push that ran an action would send the
  // restored values back as if the user had edited them.
  auto count = [&actions](IControl*) { ++actions; };
  // Five editors are entered; the push has to cope with the others being absent.
  CurveEditorSet set;
  set.oscEnv[1][0] = AttachStageEditor(false, 1, 0);
  set.oscEnv[1][2] = AttachStageEditor(false, 1, 2);
  set.oscDecay[1] = AttachDecayEditor(1);
  set.mono[0] = AttachStageEditor(true, 0, 0);
  set.mono[2] = AttachStageEditor(true, 0, 2);
  for (IControl* c : {static_cast<IControl*>(set.oscEnv[1][0]), static_cast<IControl*>(set.oscEnv[1][2]),
                      static_cast<IControl*>(set.oscDecay[1]), static_cast<IControl*>(set.mono[0]),
                      static_cast<IControl*>(set.mono[2])})
    c->SetActionFunction(count);

  // What a restore leaves in the plug-in.
  const float attack[8] = {0.7f, 0.2f, 0.9f, 0.6f, 0.3f, 0.1f, 0.8f, 0.95f};
  const float release[8] = {0.1f, 0.9f, 0.2f, 0.8f, 0.4f, 0.4f, 0.6f, 0.6f};
  const float shape[12] = {0.9f, 0.99f, 1.4f, -0.05f, 0.3f, 0.02f, -0.3f, 0.3f, -0.1f, -0.1f, 0.1f, 0.f};
  // Written straight into the live state, past the edit functions, so the open editors still show
  // the old curves until the push.
  std::copy(std::begin(attack), std::end(attack), ZentarilTestAccess::Live(*plug).oscEnvHandles[1][0]);
  std::copy(std::begin(release), std::end(release), ZentarilTestAccess::Live(*plug).oscEnvHandles[1][2]);
  std::copy(std::begin(attack), std::end(attack), ZentarilTestAccess::Live(*plug).monoEnvHandles[0]);
  std::copy(std::begin(release), std::end(release), ZentarilTestAccess::Live(*plug).monoEnvHandles[2]);
  std::copy(std::begin(shape), std::end(shape), ZentarilTestAccess::Live(*plug).oscDecayHandles[1]);
  ZentarilTestAccess::Live(*plug).oscAttackHiVel[1] = 1.5f;
  ZentarilTestAccess::Live(*plug).spdAttackHiVel = 0.35f;

  PushRestoredCurvesToEditors(*plug, set);
  EXPECT_EQ(actions, 0);
  float shown[8];
  // Pairing turns the arrays into plain pointers, so the byte count below has to come from the
  // local array, 8 floats, and not from the pointer.
  for (auto [editor, want] : {std::pair{set.oscEnv[1][0], attack}, std::pair{set.oscEnv[1][2], release},
                              std::pair{set.mono[0], attack}, std::pair{set.mono[2], release}})
  {
    editor->GetHandles(shown);
    EXPECT_EQ(std::memcmp(shown, want, sizeof shown), 0);
    EXPECT_TRUE(editor->IsDirty());
  }
  // The stored 1.5 lies beyond the right edge, and the marker takes the nearest position, exactly
  // 1.
  EXPECT_EQ(set.oscEnv[1][0]->mMarkerX, 1.f);
  EXPECT_FLOAT_EQ(set.mono[0]->mMarkerX, 0.35f);
  // Three entries are pulled into range: middle time 0.99 to 0.95, middle level 1.4 to 1 and end
  // level 0 to 0.01. The tangent offsets pass unchanged.
  const float wantShape[12] = {0.9f, 0.95f, 1.f, -0.05f, 0.3f, 0.02f, -0.3f, 0.3f, -0.1f, -0.1f, 0.1f, 0.01f};
  EXPECT_EQ(std::memcmp(set.oscDecay[1]->mShape, wantShape, sizeof wantShape), 0);
  // The editors hold copies: the plug-in's block keeps what was restored.
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscDecayHandles[1][1], 0.99f);
}
