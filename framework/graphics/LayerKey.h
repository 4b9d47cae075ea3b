#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/graphics/IColor.h"

namespace iplug::igraphics
{
// A fingerprint of everything a cached layer's drawing depends on: when any of it
// changes, so does the key, and the layer is drawn again.
class LayerKey
{
public:
  LayerKey& Add(const void* bytes, size_t size)
  {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
    {
      mHash ^= p[i];
      mHash *= 1099511628211ull;
    }
    return *this;
  }
  LayerKey& Add(float v) { return Add(&v, sizeof v); }
  LayerKey& Add(int v) { return Add(&v, sizeof v); }
  LayerKey& Add(const void* p) { return Add(&p, sizeof p); }
  LayerKey& Add(const std::string& s)
  {
    return Add(s.size() ? static_cast<const void*>(s.data()) : "", s.size()).Add(static_cast<int>(s.size()));
  }
  LayerKey& Add(const IColor& c) { return Add(c.A).Add(c.R).Add(c.G).Add(c.B); }
  uint64_t Value() const { return mHash; }

private:
  uint64_t mHash = 14695981039346656037ull;
};
} // namespace iplug::igraphics
