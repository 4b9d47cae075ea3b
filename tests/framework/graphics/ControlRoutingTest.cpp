#include <gtest/gtest.h>

#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/ICaptionControl.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/IVKnobControl.h"
#include "tests/framework/graphics/ProbeControl.h"
#include "tests/framework/graphics/TestDelegate.h"

using namespace iplug::igraphics;

namespace
{
const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);

class Routing : public ::testing::Test
{
protected:
  Routing() : g(&delegate, 200, 100)
  {
    // a and b overlap on (50..100); c stands apart
    a = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(IRECT(0, 0, 100, 100), "a", &log), 1, "P"));
    b = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(IRECT(50, 0, 150, 100), "b", &log), 2, "P"));
    c = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(IRECT(160, 0, 200, 50), "c", &log), kNoTag, "Q"));
    g.PaintAll();
    log.clear();
  }

  TestDelegate delegate;
  IGraphicsCairo g;
  std::string log;
  ProbeControl* a = nullptr;
  ProbeControl* b = nullptr;
  ProbeControl* c = nullptr;
};
} // namespace

TEST_F(Routing, TopmostVisibleEnabledControlIsHit)
{
  g.OnMouseDown(75, 50, kLeft); // the later control wins where they overlap
  g.OnMouseUp(75, 50, kLeft);
  b->Hide(true);
  g.OnMouseDown(75, 50, kLeft);
  g.OnMouseUp(75, 50, kLeft);
  a->SetDisabled(true);
  g.OnMouseDown(75, 50, kLeft); // nothing left under the pointer
  g.OnMouseUp(75, 50, kLeft);
  a->SetMouseEventsWhenDisabled(true);
  g.OnMouseDown(75, 50, kLeft);
  EXPECT_EQ(log, "b.down b.up a.down a.up a.down ");

  log.clear();
  c->SetIgnoreMouse(true);
  g.OnMouseDown(170, 10, kLeft);
  EXPECT_EQ(log, "");
  EXPECT_EQ(g.GetMouseControl(170, 10), nullptr);
}

TEST_F(Routing, MouseDownCapturesUntilMouseUp)
{
  g.OnMouseDown(10, 10, kLeft);
  g.OnMouseDrag(120, 10, 110, 0, kLeft); // over b now, still a's drag
  g.OnMouseDrag(190, 90, 70, 80, kLeft); // outside everything
  g.OnMouseUp(190, 90, kLeft);
  g.OnMouseDrag(120, 10, 1, 0, kLeft); // no capture: goes nowhere
  g.OnMouseUp(120, 10, kLeft);
  EXPECT_EQ(log, "a.down a.drag a.drag a.up ");
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(Routing, DoubleClick)
{
  g.OnMouseDown(10, 10, kLeft);
  g.OnMouseUp(10, 10, kLeft);
  EXPECT_TRUE(g.OnMouseDblClick(10, 10, kLeft));
  g.OnMouseUp(10, 10, kLeft); // a double click does not capture
  c->SetDblAsSingleClick(true);
  g.OnMouseDblClick(170, 10, kLeft);
  g.OnMouseUp(170, 10, kLeft);
  EXPECT_FALSE(g.OnMouseDblClick(155, 90, kLeft));
  EXPECT_EQ(log, "a.down a.up a.dbl c.down c.up ");
}

TEST_F(Routing, RightClickContextFlow)
{
  // An empty context menu: the click goes to the control, as a right click.
  g.OnMouseDown(10, 10, kRight);
  g.OnMouseUp(10, 10, kRight);
  EXPECT_EQ(log, "a.rdown a.up ");

  // Without an in-window menu the platform has none: the selection is -1 at once.
  log.clear();
  a->contextItems = {"Copy", "Paste"};
  g.OnMouseDown(10, 10, kRight);
  EXPECT_EQ(log, "a.ctx-1 ");

  // With the in-window menu: open, then a click on the second item.
  log.clear();
  g.AttachPopupMenuControl();
  g.OnMouseDown(10, 10, kRight);
  EXPECT_EQ(log, "");
  ASSERT_TRUE(g.GetPopupMenuControl()->IsActive());
  const IRECT item = g.GetPopupMenuControl()->GetItemRect(0, 1);
  g.OnMouseDown(item.MW(), item.MH(), kLeft);
  g.OnMouseUp(item.MW(), item.MH(), kLeft);
  EXPECT_EQ(log, "a.ctx1 ");
  EXPECT_FALSE(g.GetPopupMenuControl()->IsActive());

  // A click outside the menu dismisses it.
  log.clear();
  g.OnMouseDown(10, 10, kRight);
  g.OnMouseDown(199, 99, kLeft);
  EXPECT_EQ(log, "a.ctx-1 ");
  EXPECT_FALSE(g.IsInPopupMenu());
}

TEST_F(Routing, HoverWheelAndKeys)
{
  g.EnableMouseOver(true);
  g.OnMouseOver(10, 10, IMouseMod());
  g.OnMouseOver(20, 10, IMouseMod());
  g.OnMouseOver(120, 10, IMouseMod());
  b->Hide(true); // a hidden control loses the hover at the next move
  g.OnMouseOver(120, 10, IMouseMod());
  g.OnMouseOver(75, 10, IMouseMod());
  g.OnMouseOut();
  EXPECT_EQ(log, "a.over a.out b.over b.out a.over a.out ");

  log.clear();
  g.OnMouseWheel(10, 10, IMouseMod(), 2.f);
  EXPECT_EQ(log, "a.wheel2 ");

  log.clear();
  std::string handled;
  g.SetKeyHandlerFunc([&](const IKeyPress& key, bool isUp) {
    handled += std::to_string(key.VK) + (isUp ? "u " : "d ");
    return key.VK == kVK_LEFT;
  });
  a->takeKeys = true;
  EXPECT_TRUE(g.OnKeyDown(10, 10, IKeyPress("x", kVK_X)));    // taken by the control
  EXPECT_TRUE(g.OnKeyDown(170, 10, IKeyPress("", kVK_LEFT))); // c declines: the handler
  EXPECT_FALSE(g.OnKeyDown(170, 10, IKeyPress("", kVK_UP)));
  EXPECT_FALSE(g.OnKeyUp(10, 10, IKeyPress("", kVK_UP)));
  EXPECT_EQ(log, "a.keyx ");
  EXPECT_EQ(handled, "37d 38d 38u ");
}

TEST_F(Routing, TagsGroupsAndMessages)
{
  EXPECT_EQ(g.GetControlWithTag(2), b);
  EXPECT_EQ(g.GetControlWithTag(7), nullptr);
  EXPECT_EQ(g.GetControlWithTag(kNoTag), nullptr);
  int inP = 0;
  g.ForControlInGroup("P", [&](IControl*) { ++inP; });
  EXPECT_EQ(inP, 2);
  g.ShowGroup("P", false);
  EXPECT_TRUE(a->IsHidden());
  EXPECT_TRUE(b->IsHidden());
  EXPECT_FALSE(c->IsHidden());
  g.HideControl(1, false);
  EXPECT_FALSE(a->IsHidden());

  const float meters[3] = {0.f, 0.f, 0.f};
  g.SendControlMsgFromDelegate(2, 7, sizeof(meters), meters);
  g.SendControlMsgFromDelegate(9, 7, 0, nullptr); // unknown tag: nothing
  EXPECT_EQ(log, "b.msg7:12 ");
}

TEST_F(Routing, DirtyTrackingAndDrawOrder)
{
  std::vector<IRECT> rects;
  EXPECT_FALSE(g.IsDirty(rects));
  EXPECT_FALSE(g.PaintDirty());

  c->SetDirty(false);
  ASSERT_TRUE(g.IsDirty(rects));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], c->GetRECT());
  EXPECT_TRUE(g.PaintDirty());
  EXPECT_EQ(log, "c.draw "); // a and b lie outside the dirty area

  log.clear();
  a->SetDirty(false);
  g.PaintDirty(); // b overlaps a's area, so it is drawn again, above a
  EXPECT_EQ(log, "a.draw b.draw ");

  log.clear();
  b->Hide(true);
  g.PaintDirty();
  EXPECT_EQ(log, "a.draw ");

  log.clear();
  g.SetAllControlsDirty();
  g.PaintDirty();
  EXPECT_EQ(log, "a.draw c.draw ");
}

// After a quiet look only the controls that poll are asked; a SetDirty anywhere brings
// every control back into the next look.
TEST_F(Routing, QuietTicksAskOnlyPollingControlsUntilSomethingIsMarked)
{
  struct Counted : ProbeControl
  {
    Counted(const IRECT& r, std::string* log, bool polls) : ProbeControl(r, polls ? "p" : "n", log), polls(polls) {}
    bool IsDirty() override
    {
      ++asked;
      return ProbeControl::IsDirty() || changed;
    }
    bool PollsDirty() const override { return polls; }
    bool polls;
    bool changed = false;
    int asked = 0;
  };
  auto* polled = static_cast<Counted*>(g.AttachControl(new Counted(IRECT(160, 60, 175, 80), &log, true)));
  auto* plain = static_cast<Counted*>(g.AttachControl(new Counted(IRECT(180, 60, 195, 80), &log, false)));
  g.PaintAll();
  std::vector<IRECT> rects;
  EXPECT_FALSE(g.IsDirty(rects)); // the look after a paint: everything asked once more
  polled->asked = plain->asked = 0;
  for (int tick = 0; tick < 10; ++tick) EXPECT_FALSE(g.IsDirty(rects));
  EXPECT_EQ(polled->asked, 10);
  EXPECT_EQ(plain->asked, 0);

  polled->changed = true; // its state moved without a SetDirty
  log.clear();
  EXPECT_TRUE(g.PaintDirty());
  EXPECT_EQ(log, "p.draw ");
  polled->changed = false;

  c->SetDirty(false);
  log.clear();
  EXPECT_TRUE(g.PaintDirty());
  EXPECT_EQ(log, "c.draw ");
  EXPECT_GT(plain->asked, 0);

  // An animation keeps every tick looking until it ends.
  log.clear();
  a->SetAnimation([](IControl*) {}, 0);
  EXPECT_TRUE(g.PaintDirty());
  EXPECT_FALSE(a->GetAnimationRunning());
  EXPECT_FALSE(g.PaintDirty());
}

TEST_F(Routing, ParameterBindingBothWays)
{
  auto* knob =
    static_cast<IVKnobControl*>(g.AttachControl(new IVKnobControl(IRECT(0, 0, 100, 100), TestDelegate::kGain, "Gain")));
  auto* caption =
    static_cast<ICaptionControl*>(g.AttachControl(new ICaptionControl(IRECT(100, 50, 200, 100), TestDelegate::kGain)));
  // attached controls start from the parameter's value
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  int actions = 0;
  knob->SetActionFunction([&](IControl*) { ++actions; });

  // A drag up by a tenth of the drag height at gearing 4 adds 1/40.
  const float dragHeight = knob->GetTargetRECT().H();
  g.OnMouseDown(50, 50, kLeft);
  g.OnMouseDrag(50, 50 - dragHeight / 10.f, 0, -dragHeight / 10.f, kLeft);
  g.OnMouseUp(50, 40, kLeft);
  EXPECT_NEAR(knob->GetValue(), 0.525, 1e-6);
  ASSERT_EQ(delegate.sent.size(), 1u);
  EXPECT_EQ(delegate.sent[0].paramIdx, TestDelegate::kGain);
  EXPECT_NEAR(delegate.sent[0].normalized, 0.525, 1e-6);
  EXPECT_EQ(delegate.log, "B0 E0 ");
  EXPECT_EQ(actions, 1);
  EXPECT_NEAR(caption->GetValue(), 0.525, 1e-6); // the peer follows
  EXPECT_FALSE(g.GetMouseCursorHidden());        // shown again after the drag

  // From the plug-in: every bound control follows, nothing goes back out.
  delegate.sent.clear();
  g.SetControlValueFromDelegate(TestDelegate::kGain, 0.25);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(caption->GetValue(), 0.25);
  EXPECT_TRUE(delegate.sent.empty());
  EXPECT_EQ(actions, 1);

  // A double click resets to the default inside one gesture.
  delegate.log.clear();
  g.OnMouseDblClick(50, 50, kLeft);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.5);
  EXPECT_EQ(delegate.log, "B0 E0 ");

  // Fine control: Ctrl makes the same drag ten times smaller.
  g.OnMouseDown(50, 50, kLeft);
  g.OnMouseDrag(50, 50 - dragHeight / 10.f, 0, -dragHeight / 10.f, IMouseMod(true, false, false, true));
  g.OnMouseUp(50, 50, kLeft);
  EXPECT_NEAR(knob->GetValue(), 0.5025, 1e-6);

  // The wheel steps by 0.01 and clamps at the ends.
  g.OnMouseWheel(50, 50, IMouseMod(), -100.f);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.0);
}

TEST_F(Routing, ResizeAndScale)
{
  g.Resize(200, 100, 2.f);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 2.f);
  EXPECT_EQ(g.GetImageWidth(), 400);
  EXPECT_EQ(g.GetImageHeight(), 200);
  EXPECT_EQ(g.WindowWidth(), 400);
  g.PaintDirty();

  // The corner resizer follows the pointer: (150, 75) logical at scale 2 is window
  // pixel (300, 150), 1.5 times the 200 x 100 editor.
  g.AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, 20.f);
  const IRECT corner = g.GetCornerResizer()->GetRECT();
  EXPECT_EQ(corner, IRECT(180, 80, 200, 100));
  g.OnMouseDown(190, 90, kLeft);
  g.OnMouseDrag(150, 75, -40, -15, kLeft);
  g.OnMouseUp(150, 75, kLeft);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.5f);
  g.OnMouseDblClick(190, 90, kLeft);
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.f);
  EXPECT_EQ(g.GetImageWidth(), 200);
}
