/*
 * Renders small scenes into an off-screen Cairo surface and checks the result by reading single
 * pixels or counting bright ones in a box. SceneControl lets a test pass its drawing code as a
 * function, which runs when the graphics object paints; probes therefore come after PaintAll or
 * PaintDirty. Shapes are probed by colour, while text is checked only by where its ink falls,
 * since exact glyph pixels depend on the font. The last test draws a real knob to pin down the
 * angle convention.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/ImageDecoder.h"
#include "framework/graphics/controls/IBitmapControl.h"
#include "framework/graphics/controls/IVKnobControl.h"

using namespace iplug::igraphics;

namespace
{
// Draws whatever the test gives it.
class SceneControl : public IControl
{
public:
  SceneControl(const IRECT& r, std::function<void(IGraphics&)> draw) : IControl(r), mDraw(std::move(draw)) {}
  void Draw(IGraphics& g) override { mDraw(g); }

private:
  std::function<void(IGraphics&)> mDraw;
};

std::string TempPath(const char* name)
{
  // The process id keeps test processes running at the same time from overwriting each other's
  // files.
  return testing::TempDir() + "zen_graphics_" + std::to_string(getpid()) + "_" + name;
}

bool Near(const IColor& got, const IColor& want, int tolerance = 3)
{
  // Each channel, alpha included, must be within the tolerance by itself; differences are not
  // summed.
  return std::abs(got.A - want.A) <= tolerance && std::abs(got.R - want.R) <= tolerance &&
         std::abs(got.G - want.G) <= tolerance && std::abs(got.B - want.B) <= tolerance;
}

::testing::AssertionResult PixelIs(const IGraphicsCairo& g, int x, int y, const IColor& want, int tolerance = 3)
{
  const IColor got = g.GetPixel(x, y);
  if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.A << "," << got.R << ","
                                       << got.G << "," << got.B << ", want " << want.A << "," << want.R << "," << want.G
                                       << "," << want.B;
}

// Bright pixels in a box, and their mean y.
struct Ink
{
  int count = 0;
  float meanY = 0.f;
};

// The box is half-open, so its right and bottom edges are not counted. Only the red channel is
// tested: white ink counts, pure blue does not. An empty box gives a mean of 0, which says
// something only beside a nonzero count.
Ink InkIn(const IGraphicsCairo& g, const IRECT& r)
{
  Ink ink;
  float sumY = 0.f;
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
    for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
      if (g.GetPixel(x, y).R > 128)
      {
        ++ink.count;
        sumY += static_cast<float>(y);
      }
  ink.meanY = ink.count ? sumY / static_cast<float>(ink.count) : 0.f;
  return ink;
}

// A 4 x 2 PNG: left half opaque red, right half opaque blue.
std::string WriteTwoColourPng()
{
  // The caller removes the file.
  const std::string path = TempPath("two.png");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 2, 0, 2, 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}

constexpr IColor kRed(255, 255, 0, 0);
constexpr IColor kBlue(255, 0, 0, 255);
} // namespace

TEST(Render, FixtureSceneByPixelProbes)
{
  IGraphicsCairo g(nullptr, 200, 120);
  g.AttachPanelBackground(COLOR_BLACK);
  const std::string png = WriteTwoColourPng();
  const IBitmap bitmap = g.LoadBitmap(png.c_str());
  ASSERT_TRUE(bitmap.IsValid());
  EXPECT_FLOAT_EQ(bitmap.W(), 4.f);

  // The lambda holds the bitmap by reference and runs again on the repaint at scale 2, so the
  // bitmap must live until the last paint.
  g.AttachControl(new SceneControl(g.GetBounds(), [&](IGraphics& gr) {
    gr.FillRect(kRed, IRECT(10, 10, 30, 30));
    gr.FillCircle(COLOR_GREEN, 60, 20, 10);
    // White at half weight over black gives about 128 per channel, which the grey probe expects.
    const IBlend half(EBlend::Default, 0.5f);
    gr.FillRect(COLOR_WHITE, IRECT(80, 10, 100, 30), &half);
    // The blue rectangle is wider than the clip, so x 115 is painted and x 125 is not. The call
    // without a rectangle lifts the clip for the shapes that follow.
    gr.PathClipRegion(IRECT(110, 10, 120, 30));
    gr.FillRect(kBlue, IRECT(110, 10, 130, 30));
    gr.PathClipRegion();
    // Four pixels thick and centred on y 50, the line covers y 48 to 52: row 49 is white and row
    // 53 is black.
    gr.DrawLine(COLOR_WHITE, 10, 50, 100, 50, nullptr, 4.f);
    gr.DrawRect(kRed, IRECT(140.5f, 10.5f, 170.5f, 40.5f));
    gr.FillTriangle(kBlue, 150, 60, 190, 60, 170, 100);
    // The 4 x 2 image is stretched tenfold to 40 x 20, so red fills x 10 to 30 and blue x 30 to
    // 50. The probes at 15 and 45 stay clear of the seam, where scaling may blend the two.
    gr.DrawFittedBitmap(bitmap, IRECT(10, 70, 50, 90));
    gr.FillArc(COLOR_WHITE, 100, 100, 15, 0, 90); // the quarter to the upper right
  }));
  // A control outside the editor and a hidden control draw nothing.
  g.AttachControl(
     new SceneControl(IRECT(0, 0, 200, 120), [](IGraphics& gr) { gr.FillRect(COLOR_YELLOW, IRECT(0, 0, 200, 120)); }))
    ->Hide(true);
  // The hidden yellow fill spans the whole editor, so it would show at the probes if it were
  // painted.
  g.PaintAll();

  EXPECT_TRUE(PixelIs(g, 20, 20, kRed));
  EXPECT_TRUE(PixelIs(g, 5, 5, COLOR_BLACK));
  EXPECT_TRUE(PixelIs(g, 60, 20, COLOR_GREEN));
  // The distance to the centre is sqrt(8 * 8 + 8 * 8), about 11.3, against a radius of 10.
  EXPECT_TRUE(PixelIs(g, 52, 12, COLOR_BLACK)); // outside the circle, inside its box
  EXPECT_TRUE(PixelIs(g, 90, 20, IColor(255, 128, 128, 128), 2));
  EXPECT_TRUE(PixelIs(g, 115, 20, kBlue));
  EXPECT_TRUE(PixelIs(g, 125, 20, COLOR_BLACK)); // clipped away
  EXPECT_TRUE(PixelIs(g, 50, 49, COLOR_WHITE));
  EXPECT_TRUE(PixelIs(g, 50, 53, COLOR_BLACK));
  EXPECT_TRUE(PixelIs(g, 140, 25, kRed)); // a one-pixel outline on a half-pixel edge is crisp
  EXPECT_TRUE(PixelIs(g, 155, 25, COLOR_BLACK));
  EXPECT_TRUE(PixelIs(g, 170, 70, kBlue));
  // At y 90 the triangle's left edge has moved in to x 165, so this point is inside its bounding
  // box but outside the shape.
  EXPECT_TRUE(PixelIs(g, 152, 90, COLOR_BLACK));
  EXPECT_TRUE(PixelIs(g, 15, 80, kRed));
  EXPECT_TRUE(PixelIs(g, 45, 80, kBlue));
  // About 7 pixels from the centre, within the radius of 15. The next two probes are equally far
  // out, in the upper left and lower right quarters, and catch a wrong start angle or direction.
  EXPECT_TRUE(PixelIs(g, 105, 95, COLOR_WHITE));
  EXPECT_TRUE(PixelIs(g, 95, 95, COLOR_BLACK));
  EXPECT_TRUE(PixelIs(g, 105, 105, COLOR_BLACK));

  // The same scene at draw scale 2 fills twice the pixels.
  g.Resize(200, 120, 2.f);
  // The test marks nothing dirty itself, so the probes also show that a resize is enough to get
  // the scene repainted.
  g.PaintDirty();
  // Probes count device pixels: the red square from 10 to 30 now covers 20 to 60, so 58 is inside
  // and 62 outside.
  EXPECT_TRUE(PixelIs(g, 40, 40, kRed));
  EXPECT_TRUE(PixelIs(g, 58, 58, kRed));
  EXPECT_TRUE(PixelIs(g, 62, 62, COLOR_BLACK));

  const std::string out = TempPath("scene.png");
  ASSERT_TRUE(g.WritePNG(out.c_str()));
  const auto decoded = DecodeImageFile(out.c_str());
  ASSERT_TRUE(decoded);
  // The file has the size in device pixels, 200 x 120 times 2.
  EXPECT_EQ(decoded->width, 400);
  EXPECT_EQ(decoded->height, 240);
  std::remove(out.c_str());
  std::remove(png.c_str());
}

TEST(Render, SpecialGlyphsPutInkWhereExpected)
{
  IGraphicsCairo g(nullptr, 240, 40);
  g.AttachPanelBackground(COLOR_BLACK);
  // "Roboto-Regular" is not loaded: the fallback draws every glyph.
  const char* glyphs[] = {"\xC3\x97",     "\xC2\xB7",     "\xE2\x80\x94", "\xC2\xB0",
                          "\xE2\x88\x92", "\xE2\x96\xBE", "\xE2\x96\xB4"};
  const int n = static_cast<int>(sizeof(glyphs) / sizeof(glyphs[0]));
  g.AttachControl(new SceneControl(g.GetBounds(), [&](IGraphics& gr) {
    // Glyph i gets a box 24 wide starting at 10 + 30 * i, which leaves a gap of 6 before the next.
    // The fixed boxes further down follow from this: index 3 starts at x 100 and index 5 at x 160.
    for (int i = 0; i < n; ++i)
      gr.DrawText(IText(24.f, COLOR_WHITE), glyphs[i], IRECT(10.f + 30.f * i, 5, 34.f + 30.f * i, 35));
  }));
  g.PaintAll();

  for (int i = 0; i < n; ++i)
  {
    const IRECT box(10.f + 30.f * i, 5, 34.f + 30.f * i, 35);
    const Ink ink = InkIn(g, box);
    EXPECT_GT(ink.count, 2) << "glyph " << i << " left no ink";
    // This strip lies inside the gap, so any ink in it came over the edge of a box.
    EXPECT_EQ(InkIn(g, IRECT(box.R + 1, 0, box.R + 5, 40)).count, 0) << "glyph " << i << " spilled";
  }
  // The degree sign sits high, the middle dot and the minus sit mid-height.
  EXPECT_LT(InkIn(g, IRECT(100, 5, 124, 35)).meanY, 18.f);
  // The boxes run from y 5 to 35, so mid-height is y 20.
  EXPECT_NEAR(InkIn(g, IRECT(40, 5, 64, 35)).meanY, 20.f, 5.f);
  // The down triangle has more ink in its top half, the up triangle in its bottom half.
  EXPECT_GT(InkIn(g, IRECT(160, 5, 184, 20)).count, InkIn(g, IRECT(160, 20, 184, 35)).count);
  EXPECT_LT(InkIn(g, IRECT(190, 5, 214, 20)).count, InkIn(g, IRECT(190, 20, 214, 35)).count);
}

TEST(Render, TextAlignmentMeasureAndMultiLine)
{
  IGraphicsCairo g(nullptr, 200, 100);
  g.AttachPanelBackground(COLOR_BLACK);
  const IText left(14.f, COLOR_WHITE, nullptr, EAlign::Near, EVAlign::Top);
  const IText right = left.WithAlign(EAlign::Far).WithVAlign(EVAlign::Bottom);
  g.AttachControl(new SceneControl(g.GetBounds(), [&](IGraphics& gr) {
    gr.DrawText(left, "Hi", IRECT(0, 0, 100, 50));
    gr.DrawText(right, "Hi", IRECT(100, 0, 200, 50));
    gr.DrawMultiLineText(left, "one two three four five six", IRECT(0, 50, 60, 100));
  }));
  g.PaintAll();

  IRECT measured(0, 0, 100, 50);
  // Measured with the same text style as the drawing, so w can place the boxes for the ink checks
  // below.
  const float w = g.MeasureText(left, "Hi", measured);
  EXPECT_GT(w, 5.f);
  EXPECT_FLOAT_EQ(measured.L, 0.f);
  EXPECT_FLOAT_EQ(measured.T, 0.f);
  EXPECT_GT(InkIn(g, IRECT(0, 0, w + 1, 20)).count, 0);
  EXPECT_EQ(InkIn(g, IRECT(w + 2, 0, 100, 50)).count, 0);
  // Far-aligned text ends at x 200 and so starts near 200 - w; the box begins one pixel earlier.
  // The empty check below keeps a margin of ten pixels.
  EXPECT_GT(InkIn(g, IRECT(199 - w, 30, 200, 50)).count, 0);
  EXPECT_EQ(InkIn(g, IRECT(100, 0, 190 - w, 50)).count, 0);

  const auto lines = g.LayoutMultiLineText(left, "one two three four five six", 60.f);
  EXPECT_GE(lines.size(), 2u);
  for (const std::string& line : lines)
  {
    IRECT r;
    EXPECT_LE(g.MeasureText(left, line.c_str(), r), 60.f) << line;
  }
  // Explicit line breaks are kept, and two in a row give an empty line.
  EXPECT_EQ(g.LayoutMultiLineText(left, "a\n\nb", 100.f), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_GT(InkIn(g, IRECT(0, 80, 60, 100)).count, 0); // later lines go lower
}

TEST(Render, FallbackFontAndBadInput)
{
  IGraphicsCairo g(nullptr, 50, 50);
  FontRegistry& fonts = g.GetFonts();
  ASSERT_NE(fonts.FallbackFont(), nullptr);
  EXPECT_FALSE(g.LoadFont("Missing", "/nonexistent/font.ttf"));
  EXPECT_FALSE(fonts.HasFont("Missing"));
  // The test needs this font file on the machine and stops here without it.
  ASSERT_TRUE(g.LoadFont("Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  const auto* mono = fonts.PrimaryFont("Mono");
  EXPECT_EQ(fonts.ResolveFont("Mono", 'A'), mono);
  // A code point the font lacks is drawn by the fallback when the fallback has it.
  const uint32_t probe = 0x2713; // check mark
  // Depends on the fonts present: the check is skipped if the loaded font has the glyph or the
  // fallback lacks it.
  if (!fonts.HasGlyph(mono, probe) && fonts.HasGlyph(fonts.FallbackFont(), probe))
  {
    EXPECT_EQ(fonts.ResolveFont("Mono", probe), fonts.FallbackFont());
  }

  // Malformed UTF-8, empty strings, missing bitmaps and degenerate shapes are harmless.
  g.AttachControl(new SceneControl(g.GetBounds(), [](IGraphics& gr) {
    gr.DrawText(IText(), "\xFF\xC3", IRECT(0, 0, 50, 50));
    gr.DrawText(IText(), "", IRECT(0, 0, 50, 50));
    gr.DrawText(IText(), nullptr, IRECT(0, 0, 50, 50));
    gr.DrawFittedBitmap(IBitmap(), IRECT(0, 0, 10, 10));
    gr.FillEllipse(COLOR_RED, IRECT(5, 5, 5, 5));
    gr.DrawData(COLOR_RED, IRECT(0, 0, 50, 50), nullptr, 10);
  }));
  g.PaintAll();
  EXPECT_FALSE(g.LoadBitmap("/nonexistent.png").IsValid());
  const char* p = "\xE2\x82";
  // The string ends in the middle of a sequence, which must give the Unicode replacement
  // character.
  EXPECT_EQ(DecodeUTF8(p), 0xFFFDu);
  EXPECT_FALSE(g.WritePNG("/nonexistent/dir/x.png"));
  // Reading outside the surface gives transparent.
  EXPECT_EQ(g.GetPixel(-1, 0), COLOR_TRANSPARENT);
}

// Angles are degrees from the top, clockwise: the value arc of a knob from -135 shows
// on the left at half value and reaches the right only near the top of the range.
TEST(Render, KnobArcFollowsTheAngleConvention)
{
  IVStyle style = DEFAULT_STYLE.WithShowLabel(false).WithShowValue(false).WithDrawFrame(false).WithDrawShadows(false);
  // Only the value arc keeps a visible colour, so a high red channel at a probe can come from
  // nothing else.
  style.colorSpec[kX1] = kRed;
  style.colorSpec[kFG] = COLOR_TRANSPARENT;
  style.colorSpec[kFR] = COLOR_TRANSPARENT;
  IGraphicsCairo g(nullptr, 100, 100);
  g.AttachPanelBackground(COLOR_BLACK);
  IControl* knob = g.AttachControl(new IVKnobControl(IRECT(0, 0, 100, 100), kNoParameter, "", style, false, false,
                                                     -135.f, 135.f, -135.f, EDirection::Vertical, 4.0, 6.f));
  struct Case
  {
    double value;
    bool left, top, right;
  };
  // The arc spans 270 degrees. At 0.5 it ends at -135 + 0.5 * 270 = 0: it covers the left at -90
  // but stops just short of the top probe, whose pixel lies right of the centre line. At 1.0 it
  // ends at 135, past the top and the right at 90.
  const Case cases[] = {{0.0, false, false, false}, {0.5, true, false, false}, {1.0, true, true, true}};
  for (const Case& c : cases)
  {
    knob->SetValue(c.value);
    g.PaintAll();
    EXPECT_EQ(g.GetPixel(2, 50).R > 128, c.left) << "value " << c.value;
    EXPECT_EQ(g.GetPixel(50, 2).R > 128, c.top) << "value " << c.value;
    EXPECT_EQ(g.GetPixel(97, 50).R > 128, c.right) << "value " << c.value;
    EXPECT_EQ(g.GetPixel(50, 97).R > 128, false) << "value " << c.value; // the gap at the bottom
  }
}
