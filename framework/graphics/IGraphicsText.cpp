// Text layout and bitmap drawing of IGraphics. Glyphs come from the font registry and
// reach the back end as coverage masks.
#include <algorithm>
#include <cstring>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
namespace
{
// Width of one line and the metrics of its primary font, which apply even if some characters come
// from other fonts.
struct LineExtent
{
  float width = 0.f;
  FontMetrics metrics;
};

// Left edge at which text of the given width starts. Centred in 0 to 100, a width of 40 starts at
// 30.
float AlignedX(EAlign align, const IRECT& r, float width)
{
  switch (align)
  {
    case EAlign::Near: return r.L;
    case EAlign::Far: return r.R - width;
    case EAlign::Center: break;
  }
  return r.MW() - 0.5f * width;
}

// Returns the y of the baseline. The descent is negative, so adding it to the bottom edge moves
// up. With ascent 12 and descent -4, the middle of 0 to 20 gives 10 + 4 = 14, and the text spans 2
// to 18.
float Baseline(EVAlign valign, const IRECT& r, const FontMetrics& m)
{
  switch (valign)
  {
    case EVAlign::Top: return r.T + m.ascent;
    case EVAlign::Bottom: return r.B + m.descent;
    case EVAlign::Middle: break;
  }
  return r.MH() + 0.5f * (m.ascent + m.descent);
}

LineExtent MeasureLine(FontRegistry& fonts, const IText& text, const char* str, size_t length)
{
  LineExtent e;
  const FontRegistry::Font* primary = fonts.PrimaryFont(text.mFont.c_str());
  e.metrics = fonts.GetMetrics(primary, text.mSize);
  const char* p = str;
  const char* end = str + length;
  uint32_t prev = 0;
  const FontRegistry::Font* prevFont = nullptr;
  // Stops at the given length or at a terminating zero, whichever comes first; DecodeUTF8 advances
  // p.
  while (p < end && *p)
  {
    const uint32_t cp = DecodeUTF8(p);
    const FontRegistry::Font* font = fonts.ResolveFont(text.mFont.c_str(), cp);
    // Kerning applies only between neighbours from the same font, so the first character and a
    // change of font get none.
    if (font == prevFont && prev) e.width += fonts.GetKerning(font, prev, cp, text.mSize);
    e.width += fonts.GetAdvance(font, cp, text.mSize);
    prev = cp;
    prevFont = font;
  }
  return e;
}
} // namespace

// The bounds are both input and output: the text is aligned inside the rectangle passed in, which
// is then replaced by the box the text occupies.
float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds)
{
  if (!str) str = "";
  const LineExtent e = MeasureLine(mFonts, text, str, std::strlen(str));
  const float x = AlignedX(text.mAlign, bounds, e.width);
  const float top = Baseline(text.mVAlign, bounds, e.metrics) - e.metrics.ascent;
  bounds = IRECT(x, top, x + e.width, top + e.metrics.ascent - e.metrics.descent);
  return e.width;
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!str || !*str || !(text.mSize > 0.f)) return;
  const size_t length = std::strlen(str);
  // Measured first because alignment needs the full width. The loop below must advance the pen by
  // the same rules as MeasureLine, or aligned text would drift.
  const LineExtent e = MeasureLine(mFonts, text, str, length);
  float pen = AlignedX(text.mAlign, bounds, e.width);
  const float baseline = Baseline(text.mVAlign, bounds, e.metrics);
  const float deviceScale = GetTotalScale();
  const bool rotated = text.mAngle != 0.f;
  if (rotated)
  {
    PathTransformSave();
    // Moves the centre of the bounds to the origin, rotates and moves back, so the text turns
    // about that centre.
    PathTransformTranslate(bounds.MW(), bounds.MH());
    PathTransformRotate(text.mAngle);
    PathTransformTranslate(-bounds.MW(), -bounds.MH());
  }
  const char* p = str;
  uint32_t prev = 0;
  const FontRegistry::Font* prevFont = nullptr;
  while (*p)
  {
    const uint32_t cp = DecodeUTF8(p);
    const FontRegistry::Font* font = mFonts.ResolveFont(text.mFont.c_str(), cp);
    // Leaves only the loop, so the transform saved for rotated text is still restored.
    if (!font) break;
    if (font == prevFont && prev) pen += mFonts.GetKerning(font, prev, cp, text.mSize);
    // Glyphs are rasterized at device size while the pen stays in layout units: size 12 at a scale
    // of 2 requests a glyph of size 24. Glyphs without width, such as blanks, just move the pen.
    if (const GlyphBitmap* glyph = mFonts.GetGlyph(font, cp, text.mSize * deviceScale))
      if (glyph->width > 0) DrawGlyphMask(*glyph, pen, baseline, deviceScale, text.mFGColor, blend);
    pen += mFonts.GetAdvance(font, cp, text.mSize);
    prev = cp;
    prevFont = font;
  }
  if (rotated) PathTransformRestore();
}

void IGraphics::DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend)
{
  // With an empty rectangle the alignment works relative to the point itself: centred text is
  // centred on x.
  DrawText(text, str, IRECT(x, y, x, y), blend);
}

// Greedy word wrap within each newline-separated paragraph. An empty paragraph yields an empty
// line, so "a\n" gives two lines; a null string gives none.
std::vector<std::string> IGraphics::LayoutMultiLineText(const IText& text, const char* str, float width)
{
  std::vector<std::string> lines;
  if (!str) return lines;
  auto widthOf = [&](const std::string& s) { return MeasureLine(mFonts, text, s.c_str(), s.size()).width; };
  const char* p = str;
  while (true)
  {
    const char* nl = std::strchr(p, '\n');
    const std::string paragraph(p, nl ? static_cast<size_t>(nl - p) : std::strlen(p));
    std::string line;
    size_t pos = 0;
    while (pos <= paragraph.size())
    {
      size_t next = paragraph.find(' ', pos);
      if (next == std::string::npos) next = paragraph.size();
      const std::string word = paragraph.substr(pos, next - pos);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // The first word on a line is accepted without a width check, so a word wider than the limit
      // stays whole and overflows.
      if (!line.empty() && widthOf(candidate) > width)
      {
        lines.push_back(line);
        line = word;
      }
      else
      {
        line = candidate;
      }
      // After the last word this passes the paragraph's size and ends the loop.
      pos = next + 1;
    }
    lines.push_back(line);
    if (!nl) break;
    p = nl + 1;
  }
  return lines;
}

void IGraphics::DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  if (!str || !*str) return;
  const std::vector<std::string> lines = LayoutMultiLineText(text, str, bounds.W());
  const FontMetrics m = mFonts.GetMetrics(mFonts.PrimaryFont(text.mFont.c_str()), text.mSize);
  const float lineHeight = m.ascent - m.descent + m.lineGap;
  // There is no gap after the last line. With ascent 12, descent -4 and gap 2, a line takes 18 and
  // three lines take 52.
  const float blockHeight = lineHeight * static_cast<float>(lines.size()) - m.lineGap;
  float top = bounds.T;
  if (text.mVAlign == EVAlign::Middle)
    top = bounds.MH() - 0.5f * blockHeight;
  else if (text.mVAlign == EVAlign::Bottom)
    top = bounds.B - blockHeight;
  // The block is already placed vertically, so each line is drawn from its own top. The angle is
  // reset because each line would otherwise turn about its own centre.
  const IText lineText = text.WithVAlign(EVAlign::Top).WithAngle(0.f);
  for (const std::string& line : lines)
  {
    DrawText(lineText, line.c_str(), IRECT(bounds.L, top, bounds.R, top + lineHeight), blend);
    top += lineHeight;
  }
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* blend)
{
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!bitmap.IsValid() || bounds.IsDegenerate()) return;
  // Source offsets are converted to bitmap pixels: at a bitmap scale of 2, srcX 10 becomes pixel
  // 20.
  DrawAPIBitmap(*api, bounds, static_cast<float>(srcX) * api->scale, static_cast<float>(srcY) * api->scale, api->scale,
                api->scale, blend);
}

void IGraphics::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  if (!bitmap.IsValid()) return;
  // Frames count from 1, and out-of-range numbers are clamped to the first or last. With
  // horizontal frames 32 wide, frame 3 starts at 64.
  const int index = std::clamp(frame, 1, bitmap.N()) - 1;
  const int srcX = bitmap.GetFramesAreHorizontal() ? static_cast<int>(bitmap.FW() * static_cast<float>(index)) : 0;
  const int srcY = bitmap.GetFramesAreHorizontal() ? 0 : static_cast<int>(bitmap.FH() * static_cast<float>(index));
  DrawBitmap(bitmap, bounds, srcX, srcY, blend);
}

void IGraphics::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend)
{
  const APIBitmap* api = bitmap.GetAPIBitmap();
  if (!bitmap.IsValid() || bounds.IsDegenerate()) return;
  // Bitmap pixels per unit of the target, separately per axis: 200 pixels across a width of 50
  // give 4. The image fills the bounds without keeping its aspect ratio.
  DrawAPIBitmap(*api, bounds, 0.f, 0.f, static_cast<float>(api->width) / bounds.W(),
                static_cast<float>(api->height) / bounds.H(), blend);
}
} // namespace iplug::igraphics
