#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The editor's platform fonts: a font file beside the plug-in, font bytes held in
// memory, or an installed font found by fontconfig. The drawing layer reads the bytes
// once and keeps its own copy.
enum ETextStyle : int
{
  kTextStyleNormal = 0,
  kTextStyleBold = 1,
  kTextStyleItalic = 2,
};

class PlatformFontLinux
{
public:
  // A file font: `path` is the file; an in-memory font: `path` is its id and `bytes` the copy.
  PlatformFontLinux(std::string path, std::vector<uint8_t> bytes) : mPath(std::move(path)), mBytes(std::move(bytes)) {}

  const std::string& GetPath() const { return mPath; }
  bool IsInMemory() const { return !mBytes.empty(); }
  // The font's bytes: the copy, or the whole file; empty when the file cannot be read.
  std::vector<uint8_t> GetFontData() const;

private:
  std::string mPath;
  std::vector<uint8_t> mBytes;
};

// A font file from the plug-in's resources (type "ttf"), or from the embedded table.
std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromResource(const char* fontId, const char* fileName);
// A copy of `size` bytes (zeros when `data` is null); empty bytes for size <= 0.
std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromMemory(const char* fontId, const void* data, int size);
// An installed font by family and style through fontconfig, asked once per process for
// each family and style.
std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromSystem(const char* fontId, const char* family, ETextStyle style);
// How many fontconfig lookups this process has made so far.
uint64_t FontconfigLookupCount();
// The fontconfig style name asked for: "bold", "italic" or "regular".
const char* FontconfigStyleName(ETextStyle style);
