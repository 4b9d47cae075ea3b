/*
 * Checks the text of a RatioReadout, first through its static Format alone, then as controls on a
 * page that read their oscillator's parameters when drawn.
 */
#include "editor/controls/RatioReadout.h"
#include "tests/editor/controls/pages1/Pages1Fixture.h"

using namespace iplug::igraphics;

TEST(RatioReadoutFormat, RatiosAndFixedFrequencies)
{
  struct Case
  {
    double coarse, denom, fine, fixed;
    const char* text;
  };
  // In ratio mode Coarse 0 counts as one half, so 0 over 4 is 0.125, and a denominator of 1 is
  // left out. In Fixed mode the frequency is 10 to the power of (Coarse mod 4) + Fine/100: Coarse
  // 2 with Fine 50 gives 10^2.5, about 316 Hz, and Coarse 3 with Fine 99 gives 10^3.99, about
  // 9.77k.
  const Case cases[] = {
    {3, 2, 0, 0, "3/2"},      {5, 1, 0, 0, "5"},      {0, 1, 0, 0, "0.50"},
    {0, 4, 0, 0, "0.12"},                                                  // 0.125 goes to the even neighbour
    {64, 32, 99, 0, "64/32"},                                              // Fine does not count in ratio mode
    {2, 7, 50, 1, "316Hz"},                                                // Denom does not count in Fixed mode
    {3, 1, 0, 1, "1.00k"},    {3, 1, 99, 1, "9.77k"}, {4, 1, 0, 1, "1Hz"}, // only the two lowest bits of Coarse count
    {1, 1, 0, 1, "10Hz"},     {2, 1, 99, 1, "977Hz"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RatioReadout::Format(c.coarse, c.denom, c.fine, c.fixed), c.text);
  }
}

class RatioReadoutOnPage : public EditorTest
{
};

TEST_F(RatioReadoutOnPage, ShowsItsOwnOscillatorAndIgnoresTheMouse)
{
  auto* third = static_cast<RatioReadout*>(
    g.AttachControl(new RatioReadout(IRECT(204.f, 58.5f, 316.f, 79.5f), IText(18.f, COLOR_WHITE), 2, &*plug)));
  auto* first = static_cast<RatioReadout*>(
    g.AttachControl(new RatioReadout(IRECT(204.f, 88.5f, 316.f, 109.5f), IText(18.f, COLOR_WHITE), 0, &*plug)));
  EXPECT_TRUE(third->GetIgnoreMouse());

  plug.Set(OscParam(2, kOscCoarse), 3);
  plug.Set(OscParam(2, kOscDenom), 2);
  Paint();
  EXPECT_STREQ(third->GetStr(), "3/2");
  EXPECT_STREQ(first->GetStr(), "1");

  // Denom is still 2 from the ratio above and must not affect the fixed frequency.
  plug.Set(OscParam(2, kOscFixed), 1);
  plug.Set(OscParam(2, kOscCoarse), 2);
  plug.Set(OscParam(2, kOscFine), 50);
  Paint();
  EXPECT_STREQ(third->GetStr(), "316Hz");
  EXPECT_STREQ(first->GetStr(), "1");

  // A readout without a plug-in or with an oscillator out of range shows nothing.
  auto* stray = static_cast<RatioReadout*>(
    g.AttachControl(new RatioReadout(IRECT(0.f, 0.f, 50.f, 20.f), IText(18.f, COLOR_WHITE), 6, &*plug)));
  auto* orphan = static_cast<RatioReadout*>(
    g.AttachControl(new RatioReadout(IRECT(0.f, 30.f, 50.f, 50.f), IText(18.f, COLOR_WHITE), 0, nullptr)));
  Paint();
  EXPECT_STREQ(stray->GetStr(), "");
  EXPECT_STREQ(orphan->GetStr(), "");
}
