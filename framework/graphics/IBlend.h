#pragma once
#include "framework/graphics/IGraphicsConstants.h"

namespace iplug::igraphics
{
// How a drawing call is composited: an operator and a weight 0..1 on its alpha.
struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  constexpr IBlend() = default;
  constexpr explicit IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

// The weight of an optional blend: no blend means full weight.
inline float BlendWeight(const IBlend* blend) { return blend ? blend->mWeight : 1.f; }
} // namespace iplug::igraphics
