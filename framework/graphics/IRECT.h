#pragma once
#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphicsConstants.h"

namespace iplug::igraphics
{
// An axis-aligned rectangle in logical pixels: left, top, right, bottom.
struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  static constexpr IRECT MakeXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
  static constexpr IRECT MakeMidXYWH(float x, float y, float w, float h)
  {
    return {x - w * 0.5f, y - h * 0.5f, x + w * 0.5f, y + h * 0.5f};
  }

  constexpr bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr float Area() const { return W() * H(); }
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  // No area to draw into (includes inverted rectangles).
  constexpr bool IsDegenerate() const { return !(R > L) || !(B > T); }

  // Half-open on the right and bottom, so neighbouring cells never share a point.
  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  constexpr bool Contains(const IRECT& o) const { return o.L >= L && o.R <= R && o.T >= T && o.B <= B; }
  constexpr bool Intersects(const IRECT& o) const
  {
    return !IsDegenerate() && !o.IsDegenerate() && o.L < R && o.R > L && o.T < B && o.B > T;
  }
  // The overlap, or an empty rectangle when there is none.
  constexpr IRECT Intersect(const IRECT& o) const
  {
    if (!Intersects(o)) return {};
    return {std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
  }
  // The bounding box of both; an empty rectangle does not count.
  constexpr IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
  }

  // Positive padding grows the rectangle, negative shrinks it.
  constexpr IRECT GetPadded(float p) const { return {L - p, T - p, R + p, B + p}; }
  constexpr IRECT GetPadded(float l, float t, float r, float b) const { return {L + l, T + t, R + r, B + b}; }
  constexpr IRECT GetHPadded(float p) const { return {L - p, T, R + p, B}; }
  constexpr IRECT GetVPadded(float p) const { return {L, T - p, R, B + p}; }
  void Pad(float p) { *this = GetPadded(p); }

  constexpr IRECT GetCentredInside(float w, float h) const
  {
    return {MW() - w * 0.5f, MH() - h * 0.5f, MW() + w * 0.5f, MH() + h * 0.5f};
  }
  constexpr IRECT GetCentredInside(float size) const { return GetCentredInside(size, size); }
  constexpr IRECT GetCentredInside(const IRECT& sized) const { return GetCentredInside(sized.W(), sized.H()); }

  constexpr IRECT GetFromTop(float h) const { return {L, T, R, T + h}; }
  constexpr IRECT GetFromBottom(float h) const { return {L, B - h, R, B}; }
  constexpr IRECT GetFromLeft(float w) const { return {L, T, L + w, B}; }
  constexpr IRECT GetFromRight(float w) const { return {R - w, T, R, B}; }
  constexpr IRECT GetReducedFromTop(float h) const { return {L, T + h, R, B}; }
  constexpr IRECT GetReducedFromBottom(float h) const { return {L, T, R, B - h}; }
  constexpr IRECT GetReducedFromLeft(float w) const { return {L + w, T, R, B}; }
  constexpr IRECT GetReducedFromRight(float w) const { return {L, T, R - w, B}; }

  constexpr IRECT GetHShifted(float x) const { return {L + x, T, R + x, B}; }
  constexpr IRECT GetVShifted(float y) const { return {L, T + y, R, B + y}; }
  constexpr IRECT GetTranslated(float x, float y) const { return {L + x, T + y, R + x, B + y}; }
  constexpr IRECT GetScaled(float s) const { return {L * s, T * s, R * s, B * s}; }
  // Scaled about the centre.
  constexpr IRECT GetScaledAboutCentre(float s) const { return GetCentredInside(W() * s, H() * s); }

  // A strip of height (width) 0 through the middle.
  constexpr IRECT GetMidHPadded(float p) const { return {MW() - p, T, MW() + p, B}; }
  constexpr IRECT GetMidVPadded(float p) const { return {L, MH() - p, R, MH() + p}; }

  // Part i of n equal horizontal bands, from the top.
  constexpr IRECT SubRectVertical(int n, int i) const
  {
    const float h = H() / static_cast<float>(n);
    return {L, T + h * static_cast<float>(i), R, T + h * static_cast<float>(i + 1)};
  }
  // Part i of n equal vertical bands, from the left.
  constexpr IRECT SubRectHorizontal(int n, int i) const
  {
    const float w = W() / static_cast<float>(n);
    return {L + w * static_cast<float>(i), T, L + w * static_cast<float>(i + 1), B};
  }
  constexpr IRECT SubRect(EDirection dir, int n, int i) const
  {
    return dir == EDirection::Vertical ? SubRectVertical(n, i) : SubRectHorizontal(n, i);
  }
  constexpr IRECT GetGridCell(int row, int col, int nRows, int nCols) const
  {
    return SubRectVertical(nRows, row).SubRectHorizontal(nCols, col);
  }
  // Cells counted row by row.
  constexpr IRECT GetGridCell(int cellIndex, int nRows, int nCols) const
  {
    return GetGridCell(cellIndex / nCols, cellIndex % nCols, nRows, nCols);
  }
  constexpr IRECT FracRectHorizontal(float frac, bool fromRight = false) const
  {
    const float w = W() * frac;
    return fromRight ? IRECT(R - w, T, R, B) : IRECT(L, T, L + w, B);
  }
  constexpr IRECT FracRectVertical(float frac, bool fromTop = false) const
  {
    const float h = H() * frac;
    return fromTop ? IRECT(L, T, R, T + h) : IRECT(L, B - h, R, B);
  }

  // Snapped outwards to whole pixels.
  IRECT GetPixelAligned() const { return {std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)}; }
  // Snapped outwards to whole pixels of a surface with `scale` pixels per unit.
  IRECT GetPixelAligned(float scale) const
  {
    if (!(scale > 0.f)) return *this;
    return {std::floor(L * scale) / scale, std::floor(T * scale) / scale, std::ceil(R * scale) / scale,
            std::ceil(B * scale) / scale};
  }
  // Keeps x and y inside the rectangle.
  void Constrain(float& x, float& y) const
  {
    x = std::clamp(x, L, R);
    y = std::clamp(y, T, B);
  }
};
} // namespace iplug::igraphics
