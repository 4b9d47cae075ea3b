/*
 * Checks the path a parameter value takes: from normalized to real through a shape, through
 * rounding and clamping when set, and out to display text and back. Tables and loops run the same
 * checks over several parameter kinds, with the name or text in the failure message.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "framework/plug/IParam.h"

using iplug::IParam;

TEST(IParam, ShapesMapBoundsAndRoundTrip)
{
  IParam lin, expo, pow3;
  lin.InitDouble("lin", 0., -100., 100., 1.);
  expo.InitDouble("exp", 100., 25., 400., 1., "", 0, "", iplug::ShapeExp());
  pow3.InitDouble("pow", 16., 0., 1024., 1., "per", 0, "", iplug::ShapePowCurve(3.));

  for (const IParam* p : {&lin, &expo, &pow3})
  {
    EXPECT_DOUBLE_EQ(p->FromNormalized(0.), p->GetMin()) << p->GetName();
    EXPECT_DOUBLE_EQ(p->FromNormalized(1.), p->GetMax()) << p->GetName();
    for (double n : {0.1, 0.37, 0.5, 0.9}) EXPECT_NEAR(p->ToNormalized(p->FromNormalized(n)), n, 1e-9) << p->GetName();
  }
  // 25 * (400 / 25)^0.5 = 25 * 4 = 100.
  EXPECT_NEAR(expo.FromNormalized(0.5), 100., 1e-9);       // geometric middle of 25..400
  EXPECT_NEAR(pow3.FromNormalized(0.5), 1024. / 8., 1e-9); // 0.5^3 of the range
}

TEST(IParam, ConstrainRoundsWholeKindsAndClamps)
{
  IParam i, d;
  i.InitInt("i", 0, -2, 2);
  d.InitDouble("d", 0., -48., 0., 0.1);
  // Rounded to the nearest whole number, not cut to 1; the 9 below is clamped to the maximum.
  i.Set(1.6);
  EXPECT_EQ(i.Value(), 2.);
  i.Set(9.);
  EXPECT_EQ(i.Value(), 2.);
  d.Set(-12.345);
  EXPECT_DOUBLE_EQ(d.Value(), -12.345); // continuous values are not snapped
  d.Set(std::nan(""));
  EXPECT_EQ(d.Value(), 0.); // NaN falls back to the default
}

TEST(IParam, DisplayTextsAndNumbers)
{
  IParam thresh, enm, boolean, ms;
  thresh.InitDouble("C.Thresh", -20., -60., 0., 0.1, "dB");
  thresh.SetDisplayText(0., "Off");
  enm.InitEnum("Spd Type", 0, {"Speed", "Eco", "SVF"});
  boolean.InitBool("Osc1 Fixed", false, "", 0, "", "Ratio", "Fixed");
  ms.InitMilliseconds("Glide", 0., 0., 666.);

  struct Case
  {
    const IParam* p;
    double value;
    const char* display;
    const char* withLabel;
  };
  const Case cases[] = {
    {&thresh, 0., "Off", "Off"}, {&thresh, -0.1, "-0.1", "-0.1 dB"}, {&thresh, -20., "-20.0", "-20.0 dB"},
    {&enm, 2., "SVF", "SVF"},    {&boolean, 1., "Fixed", "Fixed"},   {&ms, 12., "12", "12 ms"},
  };
  for (const auto& c : cases)
  {
    std::string text, labelled;
    c.p->GetDisplay(c.value, false, text);
    c.p->GetDisplayWithLabel(c.value, false, labelled);
    EXPECT_EQ(text, c.display) << c.p->GetName();
    EXPECT_EQ(labelled, c.withLabel) << c.p->GetName();
    // Matches no case, so a parse that reports success without writing a value fails the check.
    double back = -1e9;
    // Text must parse back with its label: "12 ms" gives 12, and the display text "Off" gives 0.
    ASSERT_TRUE(c.p->StringToValue(labelled.c_str(), &back)) << labelled;
    EXPECT_NEAR(back, c.value, 1e-9) << labelled;
  }
}

TEST(IParam, ParsingIgnoresProcessLocale)
{
  IParam p;
  p.InitDouble("Tune A", 440., 420., 460., 0.01, "Hz");
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string behind the pointer.
  const std::string saved = old ? old : "C";
  // German number format uses a decimal comma, so a parser that followed the locale could stop at
  // the point and return 441.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may not exist; the parse must not care
  double v = 0.;
  EXPECT_TRUE(p.StringToValue("441.25 Hz", &v));
  EXPECT_DOUBLE_EQ(v, 441.25);
  EXPECT_FALSE(p.StringToValue("loud", &v));
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, saved.c_str());
}
