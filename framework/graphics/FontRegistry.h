#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace iplug::igraphics
{
// One rasterised glyph: an 8-bit coverage mask whose rows are padded to 4 bytes,
// placed relative to the pen position on the baseline, in device pixels.
struct GlyphBitmap
{
  int width = 0;
  int height = 0;
  int stride = 0;
  int xOffset = 0;
  int yOffset = 0;
  std::vector<uint8_t> alpha;
};

// Vertical metrics of a font at a size, in the units the size was given in.
struct FontMetrics
{
  float ascent = 0.f;
  float descent = 0.f; // negative: below the baseline
  float lineGap = 0.f;
};

// The fonts of one editor, registered under ids, with a fallback for the glyphs a
// font lacks and a cache of rasterised glyphs.
class FontRegistry
{
public:
  static constexpr const char* kDefaultFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  FontRegistry();
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // Loads a TrueType file under an id; false when it cannot be read or parsed.
  // Loading an id again replaces it. A file is read and parsed once per process; every
  // registry that loads it again shares the face.
  bool LoadFont(const char* fontId, const char* path);
  // How many font files this process has read so far.
  static uint64_t FileReadCount();
  bool LoadFont(const char* fontId, const uint8_t* data, size_t size);
  bool HasFont(const char* fontId) const;
  // The font used for glyphs missing from the requested font, and for unknown ids.
  bool SetFallbackFont(const char* path);

  struct Font;
  // Which font draws a code point: the requested one when it has the glyph, else the
  // fallback, else the requested one (which draws its missing-glyph box). Null when
  // no font is available at all.
  const Font* ResolveFont(const char* fontId, uint32_t codepoint) const;
  const Font* PrimaryFont(const char* fontId) const;
  const Font* FallbackFont() const { return mFallback.get(); }
  bool HasGlyph(const Font* font, uint32_t codepoint) const;

  FontMetrics GetMetrics(const Font* font, float size) const;
  // Horizontal advance of a code point in `font`, in size units.
  float GetAdvance(const Font* font, uint32_t codepoint, float size) const;
  float GetKerning(const Font* font, uint32_t left, uint32_t right, float size) const;
  // The glyph rasterised at `pixelSize` device pixels per em; cached.
  const GlyphBitmap* GetGlyph(const Font* font, uint32_t codepoint, float pixelSize);

  void ClearGlyphCache() { mGlyphCache.clear(); }

private:
  std::map<std::string, std::shared_ptr<const Font>> mFonts;
  std::shared_ptr<const Font> mFallback;
  std::map<std::tuple<const Font*, uint32_t, int>, GlyphBitmap> mGlyphCache;
};

// Decodes one code point from UTF-8 at `s`, advancing it; malformed bytes give U+FFFD.
uint32_t DecodeUTF8(const char*& s);
} // namespace iplug::igraphics
