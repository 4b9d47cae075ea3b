/*
 * Compares the editor's palette, the style set from MakeHouseStyles and the Tinted helper with
 * literal values, then paints one accent outline and reads its pixels back. The first three tests
 * are plain value checks and need no graphics context. The last wraps the accent drawing in a
 * small control, attaches it to an 800 by 600 Cairo surface and must call PaintAll before it
 * samples any pixel. Colours are written alpha first throughout, and no test depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include "editor/style/HouseStyles.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphicsCairo.h"

using namespace iplug::igraphics;

namespace
{
// Prints the channels in the order the IColor constructor takes them, so a failure text such as
// "102,83,120,110" can be held directly against the kClrAmpLat row.
std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}
} // namespace

TEST(ZentarilColors, PaletteValues)
{
  using namespace ZentarilColors;
  struct Case
  {
    const char* name;
    const IColor& got;
    IColor expected;
  };
  // Several role colours repeat a hue: kClrDyn has the numbers of kGold, kClrAM those of kCyan,
  // kClrAlert and kClrSelf those of kRed. Each is spelled out again, so changing a hue means
  // updating every row that shares it.
  const Case cases[] = {
    {"kGold", kGold, {63, 191, 155, 63}},
    {"kGreen", kGreen, {63, 99, 191, 63}},
    {"kCyan", kCyan, {63, 63, 191, 155}},
    {"kBlue", kBlue, {63, 63, 99, 191}},
    {"kMagenta", kMagenta, {63, 155, 63, 191}},
    {"kRed", kRed, {63, 191, 63, 99}},
    {"kClrDyn", kClrDyn, {63, 191, 155, 63}},
    {"kClrAM", kClrAM, {63, 63, 191, 155}},
    {"kClrFM", kClrFM, {63, 155, 63, 191}},
    {"kClrSpeed", kClrSpeed, {63, 99, 191, 63}},
    {"kClrTime", kClrTime, {63, 63, 99, 191}},
    {"kClrAlert", kClrAlert, {63, 191, 63, 99}},
    {"kClrSelf", kClrSelf, {63, 191, 63, 99}},
    {"kClrAmpNoLat", kClrAmpNoLat, {63, 63, 191, 155}},
    {"kClrAmpLat", kClrAmpLat, {102, 83, 120, 110}},
    {"kClrPhaseNoLat", kClrPhaseNoLat, {63, 155, 63, 191}},
    {"kClrPhaseLat", kClrPhaseLat, {102, 110, 83, 120}},
    {"kAccentBorder", kAccentBorder, {125, 211, 187, 124}},
    {"kAccentBorderSolid", kAccentBorderSolid, {255, 211, 187, 124}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name << " is " << Str(c.got);
}

TEST(ZentarilColors, HouseStyleAndVariants)
{
  const HouseStyles h = MakeHouseStyles();
  // The three golds share the red, green and blue of kAccentBorder and differ only in alpha: 224,
  // 127 and 191.
  EXPECT_EQ(h.labelGold, IColor(224, 211, 187, 124));
  EXPECT_EQ(h.frameGold, IColor(127, 211, 187, 124));
  EXPECT_EQ(h.arcGold, IColor(191, 211, 187, 124));

  const IVStyle& s = h.kHouseStyle;
  EXPECT_TRUE(s.hideCursor && s.showLabel && s.showValue && s.drawFrame);
  EXPECT_FALSE(s.drawShadows || s.emboss);
  EXPECT_FLOAT_EQ(s.roundness, 0.2f);
  EXPECT_FLOAT_EQ(s.shadowOffset, 0.5f);
  // Alpha 0 makes this colour fully transparent, yet its blue of 3 still counts, since the
  // comparison covers all four channels.
  EXPECT_EQ(s.colorSpec[kFG], IColor(0, 0, 0, 3));
  EXPECT_EQ(s.colorSpec[kPR], IColor(40, 0, 0, 0));
  EXPECT_EQ(s.colorSpec[kFR], h.frameGold);
  EXPECT_EQ(s.colorSpec[kX1], h.arcGold);
  EXPECT_EQ(s.labelText.mFont, "Roboto-Regular");
  EXPECT_FLOAT_EQ(s.labelText.mSize, 10.f);
  EXPECT_EQ(s.labelText.mFGColor, h.labelGold);
  EXPECT_EQ(s.labelText.mVAlign, EVAlign::Top);
  EXPECT_EQ(s.valueText.mFGColor, COLOR_WHITE);
  // The value text is white, so the entry box needs a foreground of its own: white typed on this
  // white background could not be read.
  EXPECT_EQ(s.valueText.mTextEntryBGColor, COLOR_WHITE);
  EXPECT_EQ(s.valueText.mTextEntryFGColor, COLOR_BLACK);

  // The variants are checked only where they matter: a label in the middle instead of at the top,
  // or label sizes of 11 and 9 against the house 10.
  EXPECT_EQ(h.kButtonStyle.labelText.mVAlign, EVAlign::Middle);
  EXPECT_FLOAT_EQ(h.kViewButtonStyle.labelText.mSize, 11.f);
  EXPECT_FLOAT_EQ(h.kSmallButtonStyle.labelText.mSize, 9.f);
  EXPECT_FLOAT_EQ(h.kMenuStyle.valueText.mSize, 12.f);
  EXPECT_FLOAT_EQ(h.kTabStyle.valueText.mSize, 11.f);
  EXPECT_FALSE(h.kSliderStyle.showLabel || h.kSliderStyle.showValue);
  EXPECT_FALSE(h.kToggleValueStyle.showLabel);
  EXPECT_EQ(h.kToggleValueStyle.valueText.mFGColor, h.labelGold);
  EXPECT_FLOAT_EQ(h.kReadoutStyle18.labelText.mSize, 18.f);
  EXPECT_FLOAT_EQ(h.kReadoutStyle12.valueText.mSize, 12.f);
  EXPECT_EQ(h.kTitleText.mFont, "Roboto-Bold");
  EXPECT_FLOAT_EQ(h.kTitleText.mSize, 20.f);
}

TEST(ZentarilColors, TintedChangesOnlyFgAndFrame)
{
  const HouseStyles h = MakeHouseStyles();
  // A reference into h, so h has to outlive every comparison below.
  const IVStyle& base = h.kToggleValueStyle;
  const IVStyle t = ZentarilColors::Tinted(base, ZentarilColors::kClrFM);
  // Walking all the slots, not just the two tinted ones, catches a tint that leaks into a
  // neighbouring colour.
  for (int slot = 0; slot < kNumVColors; ++slot)
  {
    const auto c = static_cast<EVColor>(slot);
    if (c == kFG || c == kFR)
      EXPECT_EQ(t.colorSpec[c], ZentarilColors::kClrFM);
    else
      EXPECT_EQ(t.colorSpec[c], base.colorSpec[c]) << "slot " << slot;
  }
  EXPECT_EQ(t.showLabel, base.showLabel);
  EXPECT_EQ(t.showValue, base.showValue);
  EXPECT_FLOAT_EQ(t.roundness, base.roundness);
  EXPECT_FLOAT_EQ(t.valueText.mSize, base.valueText.mSize);
  EXPECT_EQ(t.valueText.mFGColor, base.valueText.mFGColor);
  EXPECT_EQ(t.labelText.mFont, base.labelText.mFont);
}

namespace
{
// Gives DrawActivePageAccent a paint pass to run in. The control's own rectangle is larger than
// the button, with 43 pixels to spare on the left and 15 on the right, so ink that strays outside
// the button can still show up in the samples.
class AccentControl : public IControl
{
public:
  explicit AccentControl(const IRECT& button) : IControl(IRECT(700, 40, 800, 100)), mButton(button) {}
  void Draw(IGraphics& g) override { DrawActivePageAccent(g, mButton); }

private:
  IRECT mButton;
};
} // namespace

// On the navigation button (743, 58.5, 785, 79.5) the outlines are (744, 59.5, 784,
// 78.5) and (745, 60.5, 783, 77.5): their horizontal edges fill pixel rows 59, 60, 77
// and 78 exactly; their vertical edges straddle pixel columns.
TEST(ZentarilColors, ActivePageAccentOutlines)
{
  IGraphicsCairo g(nullptr, 800, 600);
  g.AttachControl(new AccentControl(IRECT(743, 58.5f, 785, 79.5f)));
  g.PaintAll();
  const IColor solid = ZentarilColors::kAccentBorderSolid;
  EXPECT_EQ(g.GetPixel(764, 59), solid);
  EXPECT_EQ(g.GetPixel(764, 60), solid);
  EXPECT_EQ(g.GetPixel(764, 77), solid);
  EXPECT_EQ(g.GetPixel(764, 78), solid);
  // Row 61 lies just inside the accent, rows 58 and 79 just outside, which limits the ink to two
  // rows at the top and two at the bottom.
  EXPECT_EQ(g.GetPixel(764, 61), COLOR_TRANSPARENT);
  EXPECT_EQ(g.GetPixel(764, 58), COLOR_TRANSPARENT);
  EXPECT_EQ(g.GetPixel(764, 79), COLOR_TRANSPARENT);
  // Vertical edges at x 744 and 745 (left), 783 and 784 (right): half a column each
  // side, so columns 743..745 and 782..784 carry ink.
  EXPECT_EQ(g.GetPixel(742, 69), COLOR_TRANSPARENT);
  // Column 744 gets half its width from the edge at 744 and half from the one at 745. The blended
  // colour depends on antialiasing, so only the presence of ink is checked.
  EXPECT_GT(g.GetPixel(744, 69).A, 0);
  EXPECT_GT(g.GetPixel(783, 69).A, 0);
  EXPECT_EQ(g.GetPixel(760, 69), COLOR_TRANSPARENT);
  EXPECT_EQ(g.GetPixel(786, 69), COLOR_TRANSPARENT);
}
