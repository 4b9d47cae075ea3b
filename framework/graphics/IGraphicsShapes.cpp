// Shapes of IGraphics, all built from the back end's path primitives.
#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
namespace
{
constexpr float kDegToRad = 3.14159265358979f / 180.f;
} // namespace

// Adds to the current path without clearing it; callers clear first and then stroke or fill.
void IGraphics::PathRect(const IRECT& r)
{
  PathMoveTo(r.L, r.T);
  PathLineTo(r.R, r.T);
  PathLineTo(r.R, r.B);
  PathLineTo(r.L, r.B);
  PathClose();
}

void IGraphics::PathRoundRect(const IRECT& r, float rtl, float rtr, float rbr, float rbl)
{
  // Limits each radius to half the shorter side so that neighbouring corners cannot overlap: in a
  // 100 x 20 rectangle a radius of 15 becomes 10. The outer max keeps the limit from going
  // negative for an inverted rectangle, where std::clamp would be undefined.
  const float maxR = std::max(0.f, 0.5f * std::min(r.W(), r.H()));
  rtl = std::clamp(rtl, 0.f, maxR);
  rtr = std::clamp(rtr, 0.f, maxR);
  rbr = std::clamp(rbr, 0.f, maxR);
  rbl = std::clamp(rbl, 0.f, maxR);
  if (rtl == 0.f && rtr == 0.f && rbr == 0.f && rbl == 0.f)
  {
    PathRect(r);
    return;
  }
  PathMoveTo(r.L, r.T + rtl);
  // Angles are in degrees, with 0 pointing up and increasing clockwise, so 270 to 360 runs from
  // the left edge to the top edge. The straight sides are not added explicitly: they come from
  // PathArc joining the current point to the start of the next arc.
  PathArc(r.L + rtl, r.T + rtl, rtl, 270.f, 360.f);
  PathArc(r.R - rtr, r.T + rtr, rtr, 0.f, 90.f);
  PathArc(r.R - rbr, r.B - rbr, rbr, 90.f, 180.f);
  PathArc(r.L + rbl, r.B - rbl, rbl, 180.f, 270.f);
  PathClose();
}

void IGraphics::PathEllipse(float cx, float cy, float rx, float ry)
{
  // Written as negated comparisons so that NaN is rejected too. A zero radius would make the scale
  // below non-invertible; here it just adds nothing to the path.
  if (!(rx > 0.f) || !(ry > 0.f)) return;
  // Builds the ellipse as a unit circle under a scaled transform. The transform is restored before
  // the caller strokes, so the line thickness is not stretched with the shape.
  PathTransformSave();
  PathTransformTranslate(cx, cy);
  PathTransformScale(rx, ry);
  PathArc(0.f, 0.f, 1.f, 0.f, 360.f);
  PathClose();
  PathTransformRestore();
}

void IGraphics::PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathLineTo(x3, y3);
  PathClose();
}

void IGraphics::DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* blend, float thickness)
{
  // Drops anything left in the path, which would otherwise be stroked along with this line.
  PathClear();
  PathMoveTo(x1, y1);
  PathLineTo(x2, y2);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::DrawRect(const IColor& c, const IRECT& r, const IBlend* blend, float thickness)
{
  PathClear();
  PathRect(r);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillRect(const IColor& c, const IRECT& r, const IBlend* blend)
{
  PathClear();
  PathRect(r);
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawRoundRect(const IColor& c, const IRECT& r, float cornerRadius, const IBlend* blend, float thickness)
{
  DrawRoundRect(c, r, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend, thickness);
}

void IGraphics::FillRoundRect(const IColor& c, const IRECT& r, float cornerRadius, const IBlend* blend)
{
  FillRoundRect(c, r, cornerRadius, cornerRadius, cornerRadius, cornerRadius, blend);
}

void IGraphics::DrawRoundRect(const IColor& c, const IRECT& r, float rtl, float rtr, float rbr, float rbl,
                              const IBlend* blend, float thickness)
{
  PathClear();
  PathRoundRect(r, rtl, rtr, rbr, rbl);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillRoundRect(const IColor& c, const IRECT& r, float rtl, float rtr, float rbr, float rbl,
                              const IBlend* blend)
{
  PathClear();
  PathRoundRect(r, rtl, rtr, rbr, rbl);
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend, float thickness)
{
  PathClear();
  PathCircle(cx, cy, r);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend)
{
  PathClear();
  PathCircle(cx, cy, r);
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawEllipse(const IColor& c, const IRECT& bounds, const IBlend* blend, float thickness)
{
  PathClear();
  // The ellipse touches all four sides of the bounds; bounds without positive width and height add
  // no shape.
  PathEllipse(bounds.MW(), bounds.MH(), bounds.W() * 0.5f, bounds.H() * 0.5f);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillEllipse(const IColor& c, const IRECT& bounds, const IBlend* blend)
{
  PathClear();
  PathEllipse(bounds.MW(), bounds.MH(), bounds.W() * 0.5f, bounds.H() * 0.5f);
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend, float thickness)
{
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  PathClear();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  PathFill(c, IFillOptions(), blend);
}

// Reads the first point unconditionally, so callers must reject null arrays and empty counts
// beforehand. The path is left open: the polygon methods close it, DrawPolyline does not.
void IGraphics::PathPoints(const float* x, const float* y, int n)
{
  PathClear();
  PathMoveTo(x[0], y[0]);
  for (int i = 1; i < n; ++i) PathLineTo(x[i], y[i]);
}

void IGraphics::DrawConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend,
                                  float thickness)
{
  if (!x || !y || n < 2) return;
  PathPoints(x, y, n);
  PathClose();
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend)
{
  // Fewer than three points enclose no area, whereas the outline version accepts two.
  if (!x || !y || n < 3) return;
  PathPoints(x, y, n);
  PathClose();
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend,
                        float thickness)
{
  // Puts the angles in ascending order, so 90 to 0 draws the same arc as 0 to 90.
  if (a2 < a1) std::swap(a1, a2);
  PathClear();
  PathArc(cx, cy, r, a1, a2);
  PathStroke(c, thickness, IStrokeOptions(), blend);
}

void IGraphics::FillArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend)
{
  if (a2 < a1) std::swap(a1, a2);
  PathClear();
  // Starting at the centre turns the arc into a pie slice: one straight edge leads out to the
  // arc's start and PathClose adds the one back.
  PathMoveTo(cx, cy);
  PathArc(cx, cy, r, a1, a2);
  PathClose();
  PathFill(c, IFillOptions(), blend);
}

void IGraphics::DrawRadialLine(const IColor& c, float cx, float cy, float angle, float rMin, float rMax,
                               const IBlend* blend, float thickness)
{
  // Angle 0 points up and angles grow clockwise; the cosine is negated because y grows downwards.
  // At 90 degrees dx is 1 and dy about 0, so the line runs from cx + rMin to cx + rMax.
  const float dx = std::sin(angle * kDegToRad);
  const float dy = -std::cos(angle * kDegToRad);
  DrawLine(c, cx + rMin * dx, cy + rMin * dy, cx + rMax * dx, cy + rMax * dy, blend, thickness);
}

void IGraphics::DrawPolyline(const IColor& c, const float* x, const float* y, int n, const IBlend* blend,
                             float thickness)
{
  if (!x || !y || n < 2) return;
  PathPoints(x, y, n);
  IStrokeOptions options;
  // Round joins avoid the long spikes that mitred corners form where the line turns sharply.
  options.mJoinOption = ELineJoin::Round;
  PathStroke(c, thickness, options, blend);
}

void IGraphics::DrawData(const IColor& c, const IRECT& bounds, const float* normYPoints, int nPoints,
                         const float* normXPoints, const IBlend* blend, float thickness)
{
  if (!normYPoints || nPoints < 2) return;
  PathClear();
  // Dividing by the number of gaps puts the last point at exactly the right edge: 5 points give a
  // step of 0.25. The check for two points above also prevents a division by zero.
  const float step = 1.f / static_cast<float>(nPoints - 1);
  for (int i = 0; i < nPoints; ++i)
  {
    // Explicit x values are fractions of the width too; without them the points are evenly spaced.
    const float nx = normXPoints ? normXPoints[i] : static_cast<float>(i) * step;
    const float x = bounds.L + bounds.W() * nx;
    // Flips the axis, so 0 lies on the bottom edge and 1 on the top. Values are not clamped, and
    // those outside 0 to 1 are drawn beyond the bounds.
    const float y = bounds.B - bounds.H() * normYPoints[i];
    if (i == 0)
      PathMoveTo(x, y);
    else
      PathLineTo(x, y);
  }
  IStrokeOptions options;
  options.mJoinOption = ELineJoin::Round;
  PathStroke(c, thickness, options, blend);
}

void IGraphics::DrawGrid(const IColor& c, const IRECT& bounds, float gridSizeH, float gridSizeV, const IBlend* blend,
                         float thickness)
{
  // A zero or negative step would keep the loops below from ever reaching their end.
  if (!(gridSizeH > 0.f) || !(gridSizeV > 0.f)) return;
  PathClear();
  // Draws inner lines only: bounds from 0 to 100 with a step of 25 give lines at 25, 50 and 75,
  // none on the border.
  for (float x = bounds.L + gridSizeH; x < bounds.R; x += gridSizeH)
  {
    PathMoveTo(x, bounds.T);
    PathLineTo(x, bounds.B);
  }
  for (float y = bounds.T + gridSizeV; y < bounds.B; y += gridSizeV)
  {
    PathMoveTo(bounds.L, y);
    PathLineTo(bounds.R, y);
  }
  // The whole grid is one path stroked once, so a translucent colour does not build up where lines
  // cross.
  PathStroke(c, thickness, IStrokeOptions(), blend);
}
} // namespace iplug::igraphics
