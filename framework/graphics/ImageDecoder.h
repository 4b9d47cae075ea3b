#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/graphics/IBitmap.h"

namespace iplug::igraphics
{
// Decodes a PNG (or another format stb_image reads) into premultiplied ARGB pixels.
// Null on any failure.
std::shared_ptr<APIBitmap> DecodeImageFile(const char* path, float scale = 1.f);
std::shared_ptr<APIBitmap> DecodeImageMemory(const uint8_t* data, size_t size, float scale = 1.f);
} // namespace iplug::igraphics
