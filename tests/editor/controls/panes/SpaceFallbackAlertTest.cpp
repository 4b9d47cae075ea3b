/*
 * Drives a message overlay in an editor and checks both its state and its pixels. The fixture
 * stacks the alert over a press-counting control, so a press the alert swallows leaves that count
 * at zero. Messages go in through ShowMessage, ShowNotice and ShowInfo; a press dismisses the one
 * on show and brings up whatever waits behind it. Tests that read pixels must call Paint first,
 * and they count text lines as bands of near-white rows.
 */
#include <string>

#include "editor/controls/SpaceFallbackAlert.h"
#include "presets/DX7TreeImport.h"
#include "tests/editor/controls/panes/PaneFixture.h"

using namespace iplug::igraphics;

namespace
{
// A control under the alert that counts the presses reaching it.
class PressCounter : public IControl
{
public:
  using IControl::IControl;
  void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
  void Draw(IGraphics&) override {}
  int presses = 0;
};

void ExpectRectNear(const IRECT& got, const IRECT& want)
{
  EXPECT_NEAR(got.L, want.L, 1e-3f);
  EXPECT_NEAR(got.T, want.T, 1e-3f);
  EXPECT_NEAR(got.R, want.R, 1e-3f);
  EXPECT_NEAR(got.B, want.B, 1e-3f);
}

class FallbackAlert : public PaneTest
{
protected:
  FallbackAlert()
  {
    // The counter goes in first because later controls lie on top and get the mouse first; the
    // other way round it would take the presses meant for the alert.
    under = static_cast<PressCounter*>(g.AttachControl(new PressCounter(kEditor)));
    alert = static_cast<SpaceFallbackAlert*>(g.AttachControl(new SpaceFallbackAlert(kEditor)));
  }
  // Rows holding white ink, counted as separate runs: by default those of the box's
  // message area.
  int TextLines() const
  {
    // BoxRect gives the usual box, not a grown one, so a test with a grown box has to pass its own
    // rectangle to InkRuns.
    const IRECT box = alert->BoxRect();
    return InkRuns(box.T + 38.f, box.B - 32.f, box);
  }
  int InkRuns(float top, float bottom, const IRECT& box) const
  {
    int runs = 0;
    bool inRun = false;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    {
      bool ink = false;
      for (int x = static_cast<int>(box.L) + 16; x < static_cast<int>(box.R) - 16 && !ink; ++x)
      {
        const IColor c = g.GetPixel(x, y);
        // All three channels must be high, so the red fill does not count as ink.
        ink = c.R > 200 && c.G > 200 && c.B > 200;
      }
      // Only the step from a blank row to an inked one counts: ink, ink, blank, ink gives 2. Text
      // lines need a blank row between them to be told apart.
      if (ink && !inRun) ++runs;
      inRun = ink;
    }
    return runs;
  }

  PressCounter* under = nullptr;
  SpaceFallbackAlert* alert = nullptr;
};
} // namespace

TEST_F(FallbackAlert, ShowsTheLatestMessageUntilPressed)
{
  EXPECT_TRUE(alert->IsHidden());
  alert->ShowMessage("");
  EXPECT_TRUE(alert->IsHidden());

  alert->ShowMessage("Osc 1: no table\nOsc 4: no table");
  EXPECT_FALSE(alert->IsHidden());
  alert->ShowMessage("Osc 2: no table"); // replaced, not appended
  EXPECT_EQ(alert->Message(), "Osc 2: no table");
  alert->ShowMessage(""); // keeps what it shows
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_EQ(alert->Message(), "Osc 2: no table");

  // Inside the box and on the dimmed area alike; nothing under it sees the press.
  for (const auto& [x, y] : {std::pair{400.f, 300.f}, std::pair{20.f, 580.f}})
  {
    alert->ShowMessage("Osc 3: no table");
    // Painting clears the dirty flag, so the check after the click proves that the dismissal
    // itself asks for a redraw.
    Paint();
    Click(x, y);
    EXPECT_TRUE(alert->IsHidden());
    EXPECT_TRUE(alert->IsDirty());
  }
  EXPECT_EQ(under->presses, 0);
  // Same point as the first press, but the hidden alert now lets it through.
  Click(400.f, 300.f);
  EXPECT_EQ(under->presses, 1);
  EXPECT_EQ(alert->Message(), "Osc 3: no table"); // kept while hidden
}

TEST_F(FallbackAlert, NewsShowsInThePlainBoxAndTroubleAfterItInTheRedOne)
{
  alert->ShowMessage("Osc 1: no table");
  alert->ShowInfo("Preset saved", "\"Mine\"");
  EXPECT_FALSE(alert->IsInfo()) << "the news waits behind the alert";
  Click(400.f, 300.f);
  EXPECT_EQ(alert->Heading(), "Preset saved");
  EXPECT_TRUE(alert->IsInfo());
  Click(400.f, 300.f);
  EXPECT_TRUE(alert->IsHidden());
  // Nothing is on show by now, so the notice appears at once instead of waiting.
  alert->ShowNotice("Preset not saved", "The preset file could not be written there.");
  EXPECT_FALSE(alert->IsInfo());
  EXPECT_EQ(under->presses, 0);
}

TEST_F(FallbackAlert, ANoticeAndFallbackLinesTakeTurns)
{
  alert->ShowMessage("Osc 1: no table");
  alert->ShowNotice("Home folder not used", "HOME is relative");
  EXPECT_EQ(alert->Heading(), "Space wave not found") << "the notice waits for the alert's dismissal";
  Click(400.f, 300.f);
  EXPECT_FALSE(alert->IsHidden());
  EXPECT_EQ(alert->Heading(), "Home folder not used");
  EXPECT_EQ(alert->Message(), "HOME is relative");

  // Fallback lines that come while the notice shows follow it, all of them.
  alert->ShowMessage("Osc 2: no table");
  alert->ShowMessage("Osc 5: no table");
  EXPECT_EQ(alert->Message(), "HOME is relative");
  Click(400.f, 300.f);
  EXPECT_EQ(alert->Heading(), "Space wave not found");
  // Waiting fallback lines are joined with a newline, whereas a fallback message already on show
  // is replaced by the next one.
  EXPECT_EQ(alert->Message(), "Osc 2: no table\nOsc 5: no table");
  Click(400.f, 300.f);
  EXPECT_TRUE(alert->IsHidden());
  EXPECT_EQ(under->presses, 0);
}

TEST_F(FallbackAlert, BoxIsCentredAndNeverEmpty)
{
  ExpectRectNear(alert->BoxRect(), IRECT(160.f, 204.f, 640.f, 396.f));
  struct Case
  {
    IRECT bounds;
    IRECT box;
  };
  // The box takes 60% of the width and 32% of the height about the same centre: 100 x 50 gives 60
  // x 16, so 120..180 and 117..133.
  const Case cases[] = {
    {IRECT(100.f, 100.f, 200.f, 150.f), IRECT(120.f, 117.f, 180.f, 133.f)},
    {IRECT(10.f, 10.f, 10.f, 10.f), IRECT(9.5f, 9.5f, 10.5f, 10.5f)}, // no size: 1 x 1
    {IRECT(0.f, 0.f, 100.f, 0.f), IRECT(20.f, -30.f, 80.f, 30.f)},    // no height: square
  };
  for (const Case& c : cases)
  {
    SpaceFallbackAlert probe(c.bounds);
    ExpectRectNear(probe.BoxRect(), c.box);
  }
}

TEST_F(FallbackAlert, DrawsShadeBoxAndOneLinePerMessage)
{
  alert->ShowMessage("Osc 1: no table for Mars");
  Paint();
  const IColor shade = g.GetPixel(50, 50);
  EXPECT_NEAR(shade.A, 210, 3);
  EXPECT_LT(shade.R + shade.G + shade.B, 10);
  // x 164 is 4 pixels inside the box's left edge at 160, while the text scan starts at 176.
  const IColor box = g.GetPixel(164, 300); // inside the box, clear of the text
  EXPECT_GT(box.R, box.G + 40);            // red
  EXPECT_GT(box.A, 230);
  EXPECT_EQ(TextLines(), 1);

  alert->ShowMessage("Osc 1: no table for Mars\nOsc 5: no table for Venus");
  Paint();
  EXPECT_EQ(TextLines(), 2);

  alert->OnMouseDown(0.f, 0.f, IMouseMod());
  Paint();
  EXPECT_EQ(g.GetPixel(50, 50).A, 0); // hidden: nothing drawn
}

TEST_F(FallbackAlert, ABoxGrowsToHoldLinesThatWouldNotFit)
{
  // Short: the box keeps its size.
  alert->ShowMessage("Osc 1: no table");
  Paint();
  ExpectRectNear(alert->BoxRectFor(g), alert->BoxRect());

  // Six reasons of the table reader, each too wide for the usual box.
  std::string message;
  for (int osc = 1; osc <= 6; ++osc)
  {
    if (osc > 1) message += '\n';
    message.append("Osc ")
      .append(std::to_string(osc))
      .append(": Venus: space table version 14 is not 15, switching to: Sine mode");
  }
  alert->OnMouseDown(0.f, 0.f, IMouseMod());
  alert->ShowMessage(message);
  Paint();
  const IRECT box = alert->BoxRectFor(g);
  EXPECT_GT(box.W(), alert->BoxRect().W());
  EXPECT_TRUE(kEditor.Contains(box));
  // The box grows evenly about the editor's centre.
  EXPECT_NEAR(box.MW(), 400.f, 0.5f);
  EXPECT_NEAR(box.MH(), 300.f, 0.5f);
  EXPECT_EQ(InkRuns(box.T + 38.f, box.B - 32.f, box), 6) << "one line each, between heading and hint";
  // Zero holds only while heading and hint are drawn below the near-white threshold, since they
  // lie in these two bands.
  EXPECT_EQ(InkRuns(box.T, box.T + 38.f, box), 0) << "no message ink over the heading";
  EXPECT_EQ(InkRuns(box.B - 32.f, box.B, box), 0) << "nor over the hint";
  // Four pixels in from the grown edge; the near-black shade alone would leave red close to 0.
  EXPECT_GT(g.GetPixel(static_cast<int>(box.L) + 4, static_cast<int>(box.MH())).R, 60)
    << "the red box is drawn that wide";
}

TEST_F(FallbackAlert, AnImportFailureShowsUnderItsOwnHeading)
{
  alert->ShowMessage("Osc 1: no table");
  EXPECT_EQ(alert->Heading(), "Space wave not found");
  // Dismissed first, or the notice would wait and the old heading would still show.
  alert->OnMouseDown(1, 1, {});
  alert->ShowNotice("Bank not imported", DX7ImportFailureMessage({"/home/u/Presets/My Bank.syx"}));
  EXPECT_EQ(alert->Heading(), "Bank not imported");
  EXPECT_NE(alert->Message().find("My Bank.syx"), std::string::npos);
  Paint();
  EXPECT_GE(TextLines(), 2) << "the message wraps inside the box";
}
