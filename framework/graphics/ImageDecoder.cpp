/*
 * Turns encoded image bytes, from a file or from memory, into a bitmap of premultiplied pixels,
 * returning null on failure. The file path only collects the bytes and hands them to the memory
 * path, which does the checks and the decoding.
 */
#include "framework/graphics/ImageDecoder.h"

#include <climits>
#include <cstdio>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace iplug::igraphics
{
namespace
{
uint32_t Premultiply(const uint8_t* rgba)
{
  const uint32_t a = rgba[3];
  // Adding 127 rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 = 100.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
}
} // namespace

std::shared_ptr<APIBitmap> DecodeImageMemory(const uint8_t* data, size_t size, float scale)
{
  // stb takes the length as an int, hence the INT_MAX limit. The negated comparison also rejects a
  // NaN scale.
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX) || !(scale > 0.f)) return nullptr;
  int w = 0, h = 0, channels = 0;
  // The final 4 forces four bytes per pixel whatever the source holds, which the i * 4 indexing
  // below relies on.
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!rgba) return nullptr;
  auto bitmap = std::make_shared<APIBitmap>();
  bitmap->width = w;
  bitmap->height = h;
  bitmap->stride = w * 4;
  bitmap->scale = scale;
  bitmap->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t i = 0; i < bitmap->pixels.size(); ++i) bitmap->pixels[i] = Premultiply(rgba + i * 4);
  stbi_image_free(rgba);
  return bitmap;
}

std::shared_ptr<APIBitmap> DecodeImageFile(const char* path, float scale)
{
  if (!path || !*path) return nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return DecodeImageMemory(bytes.data(), bytes.size(), scale);
}
} // namespace iplug::igraphics
