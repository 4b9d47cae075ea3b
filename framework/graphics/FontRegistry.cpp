/*
 * Loads TrueType faces through stb_truetype, picks the face that draws a code point, and measures
 * and rasterises its glyphs. Text goes through DecodeUTF8 to code points, ResolveFont turns an id
 * and a code point into a Font pointer, and the metric and glyph calls take that pointer. Faces
 * loaded from a path sit in a process-wide table behind a mutex, while the id map, the fallback
 * and the glyph cache belong to one registry and have no lock.
 */
#include "framework/graphics/FontRegistry.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace iplug::igraphics
{
struct FontRegistry::Font
{
  // stbtt_fontinfo points into these bytes instead of copying them, so they must stay unchanged
  // for as long as info is used.
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
};

namespace
{
// The bytes move into the Font before stbtt_InitFont runs, so info refers to the buffer that the
// Font keeps. Null for empty or unrecognised data.
std::unique_ptr<FontRegistry::Font> ParseFont(std::vector<uint8_t> bytes)
{
  if (bytes.empty()) return nullptr;
  auto font = std::make_unique<FontRegistry::Font>();
  font->data = std::move(bytes);
  const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  // stb_truetype reports unrecognised data as a negative offset.
  if (offset < 0 || static_cast<size_t>(offset) >= font->data.size()) return nullptr;
  if (!stbtt_InitFont(&font->info, font->data.data(), offset)) return nullptr;
  return font;
}

std::atomic<uint64_t> sFontFileReads{0};

std::vector<uint8_t> ReadFile(const char* path)
{
  std::vector<uint8_t> bytes;
  if (!path || !*path) return bytes;
  FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  sFontFileReads.fetch_add(1, std::memory_order_relaxed);
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// Font files are read and parsed once per process: every editor of every instance
// shares the parsed faces, which never change once loaded.
std::shared_ptr<const FontRegistry::Font> LoadFontFile(const char* path)
{
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const FontRegistry::Font>> loaded;
  if (!path || !*path) return nullptr;
  // Held through reading and parsing too, so two threads asking for the same new path cannot both
  // load it.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = loaded.find(path);
  if (it != loaded.end()) return it->second;
  std::shared_ptr<const FontRegistry::Font> font = ParseFont(ReadFile(path));
  // A file that is missing or broken now may be installed later: only faces are kept.
  if (font) loaded.emplace(path, font);
  return font;
}

constexpr size_t kMaxCachedGlyphs = 4096;

// Factor from font units to the unit of size, where size is the em and not ascent to descent. With
// 2048 units per em and size 16 it is 1/128, so an advance of 1024 units becomes 8.
float EmScale(const FontRegistry::Font* font, float size) { return stbtt_ScaleForMappingEmToPixels(&font->info, size); }
} // namespace

// The lead byte gives the length and the top bits, and each following byte adds six more: E2 82 AC
// gives 2, then 0x82, then 0x20AC. A terminating zero is returned as 0 and stepped over as well,
// so callers must stop there.
uint32_t DecodeUTF8(const char*& s)
{
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  const uint32_t c0 = p[0];
  int len = 0;
  uint32_t cp = 0;
  if (c0 < 0x80)
  {
    s += 1;
    return c0;
  }
  if ((c0 & 0xE0) == 0xC0)
  {
    len = 2;
    cp = c0 & 0x1F;
  }
  else if ((c0 & 0xF0) == 0xE0)
  {
    len = 3;
    cp = c0 & 0x0F;
  }
  else if ((c0 & 0xF8) == 0xF0)
  {
    len = 4;
    cp = c0 & 0x07;
  }
  else
  {
    s += 1;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i)
  {
    if ((p[i] & 0xC0) != 0x80) // also stops at the terminating zero
    {
      // Stops on the offending byte so that the next call decodes it: E2 82 41 gives U+FFFD, then
      // 'A'.
      s += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  s += len;
  return cp;
}

// A failed load is tolerated here: mFallback stays null, and unknown ids then resolve to no font.
FontRegistry::FontRegistry() { SetFallbackFont(kDefaultFallbackPath); }

FontRegistry::~FontRegistry() = default;

uint64_t FontRegistry::FileReadCount() { return sFontFileReads.load(std::memory_order_relaxed); }

bool FontRegistry::LoadFont(const char* fontId, const char* path)
{
  if (!fontId) return false;
  auto font = LoadFontFile(path);
  if (!font) return false;
  mGlyphCache.clear(); // a replaced font may leave stale keys behind
  mFonts[fontId] = std::move(font);
  return true;
}

// Parses a private copy of the data, so the caller may free its buffer afterwards. On failure the
// font already under this id stays.
bool FontRegistry::LoadFont(const char* fontId, const uint8_t* data, size_t size)
{
  if (!fontId || !data || size == 0) return false;
  auto font = ParseFont(std::vector<uint8_t>(data, data + size));
  if (!font) return false;
  // Cache keys hold raw Font pointers. Replacing a face can free it, and a later face could reuse
  // the address and match old glyphs.
  mGlyphCache.clear();
  mFonts[fontId] = std::move(font);
  return true;
}

bool FontRegistry::HasFont(const char* fontId) const { return fontId && mFonts.count(fontId) > 0; }

bool FontRegistry::SetFallbackFont(const char* path)
{
  auto font = LoadFontFile(path);
  if (!font) return false;
  mGlyphCache.clear();
  mFallback = std::move(font);
  return true;
}

const FontRegistry::Font* FontRegistry::PrimaryFont(const char* fontId) const
{
  if (fontId)
  {
    auto it = mFonts.find(fontId);
    if (it != mFonts.end()) return it->second.get();
  }
  return mFallback.get();
}

const FontRegistry::Font* FontRegistry::ResolveFont(const char* fontId, uint32_t codepoint) const
{
  const Font* primary = PrimaryFont(fontId);
  // Glyph index 0 is the missing-glyph entry, so any other index means the font covers the code
  // point.
  if (primary && stbtt_FindGlyphIndex(&primary->info, static_cast<int>(codepoint)) != 0) return primary;
  if (mFallback && stbtt_FindGlyphIndex(&mFallback->info, static_cast<int>(codepoint)) != 0) return mFallback.get();
  return primary;
}

bool FontRegistry::HasGlyph(const Font* font, uint32_t codepoint) const
{
  return font && stbtt_FindGlyphIndex(&font->info, static_cast<int>(codepoint)) != 0;
}

FontMetrics FontRegistry::GetMetrics(const Font* font, float size) const
{
  FontMetrics m;
  if (!font) return m;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
  const float s = EmScale(font, size);
  m.ascent = static_cast<float>(ascent) * s;
  m.descent = static_cast<float>(descent) * s;
  m.lineGap = static_cast<float>(gap) * s;
  return m;
}

float FontRegistry::GetAdvance(const Font* font, uint32_t codepoint, float size) const
{
  if (!font) return 0.f;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&font->info, static_cast<int>(codepoint), &advance, &bearing);
  return static_cast<float>(advance) * EmScale(font, size);
}

// Added to the left glyph's advance; both code points are looked up in the same font.
float FontRegistry::GetKerning(const Font* font, uint32_t left, uint32_t right, float size) const
{
  if (!font) return 0.f;
  const int k = stbtt_GetCodepointKernAdvance(&font->info, static_cast<int>(left), static_cast<int>(right));
  return static_cast<float>(k) * EmScale(font, size);
}

const GlyphBitmap* FontRegistry::GetGlyph(const Font* font, uint32_t codepoint, float pixelSize)
{
  // Written as a negated comparison so that NaN is rejected too.
  if (!font || !(pixelSize > 0.f) || pixelSize > 2048.f) return nullptr;
  // Sizes are cached in quarter pixels: close enough to look identical.
  const int sizeKey = static_cast<int>(std::lround(pixelSize * 4.f));
  const auto key = std::make_tuple(font, codepoint, sizeKey);
  auto it = mGlyphCache.find(key);
  if (it != mGlyphCache.end()) return &it->second;

  // Many sizes (a drag of the resizer) could grow the cache without end.
  if (mGlyphCache.size() >= kMaxCachedGlyphs) mGlyphCache.clear();
  GlyphBitmap glyph;
  // Uses the rounded size, so the bitmap does not depend on which request came first: 12.1 and
  // 12.0 share key 48 and are both drawn at 12.
  const float scale = EmScale(font, static_cast<float>(sizeKey) / 4.f);
  const int index = stbtt_FindGlyphIndex(&font->info, static_cast<int>(codepoint));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The box has y pointing down, so yOffset is negative for a glyph that rises above the baseline.
  stbtt_GetGlyphBitmapBox(&font->info, index, scale, scale, &x0, &y0, &x1, &y1);
  glyph.width = x1 - x0;
  glyph.height = y1 - y0;
  glyph.xOffset = x0;
  glyph.yOffset = y0;
  if (glyph.width > 0 && glyph.height > 0)
  {
    // Rounds up to a multiple of 4: a width of 13 gives 16.
    glyph.stride = (glyph.width + 3) & ~3;
    glyph.alpha.assign(static_cast<size_t>(glyph.stride) * static_cast<size_t>(glyph.height), 0);
    stbtt_MakeGlyphBitmap(&font->info, glyph.alpha.data(), glyph.width, glyph.height, glyph.stride, scale, scale,
                          index);
  }
  else
  {
    // A glyph without ink, such as a space, is cached as well: callers get a non-null bitmap with
    // zero size and no pixels.
    glyph.width = glyph.height = 0;
  }
  // Map nodes do not move on insertion, so the pointer holds until the cache is cleared, by a font
  // load or by a later miss that finds it full.
  return &mGlyphCache.emplace(key, std::move(glyph)).first->second;
}
} // namespace iplug::igraphics
