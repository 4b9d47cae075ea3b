#pragma once
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/plug/IParam.h"
#include "tests/framework/graphics/RecordingDelegate.h"

namespace knobtest
{
using namespace iplug::igraphics;

const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);
inline IMouseMod Fine()
{
  IMouseMod mod(true);
  mod.C = true;
  return mod;
}

// A plug-in stand-in with the kinds of parameters the knobs meet.
class KnobDelegate : public RecordingDelegate
{
public:
  enum
  {
    kOwn,
    kDyn,
    kBipolar,
    kDynStepped,
    kMode,
    kTime,
    kLevel,
    kNumParams
  };

  KnobDelegate() : RecordingDelegate(kNumParams)
  {
    Param(kOwn)->InitDouble("Own", 100.0, 0.0, 200.0, 0.01, "%");
    Param(kDyn)->InitDouble("Own Dyn", 0.0, -100.0, 100.0, 0.01);
    Param(kBipolar)->InitDouble("Phase", 0.0, -180.0, 180.0, 0.01, "deg");
    Param(kDynStepped)->InitInt("Steps Dyn", 0, -4, 4);
    Param(kMode)->InitEnum("Mode", 0, {"Sine", "Table", "Morph", "Space"});
    Param(kTime)->InitDouble("Attack", 5.0, 1.0, 3000.0, 0.1, "ms");
    Param(kLevel)->InitDouble("Level", 50.0, 0.0, 100.0, 1.0);
  }
};

// The off-screen editor that also keeps what was stroked, which glyphs were drawn and
// where images went, so a test can check the geometry a control asked for.
class RecordingGraphics : public IGraphicsCairo
{
public:
  struct Piece
  {
    bool isArc = false;
    float cx = 0.f, cy = 0.f, r = 0.f, a1 = 0.f, a2 = 0.f; // arcs
    float x1 = 0.f, y1 = 0.f, x2 = 0.f, y2 = 0.f;          // lines
  };
  struct Stroke
  {
    Piece piece;
    IColor color;
    float thickness = 0.f;
  };
  struct Glyph
  {
    float x = 0.f, y = 0.f;
    IColor color;
  };

  // Every repaint draws everything, cached layers included, so that all of it is recorded.
  RecordingGraphics(IEditorDelegate* delegate, int w, int h) : IGraphicsCairo(delegate, w, h)
  {
    SetLayerCaching(false);
  }

  void PathClear() override
  {
    mPath.clear();
    IGraphicsCairo::PathClear();
  }
  void PathMoveTo(float x, float y) override
  {
    mLastX = x;
    mLastY = y;
    IGraphicsCairo::PathMoveTo(x, y);
  }
  void PathLineTo(float x, float y) override
  {
    Piece p;
    p.x1 = mLastX;
    p.y1 = mLastY;
    p.x2 = x;
    p.y2 = y;
    mPath.push_back(p);
    mLastX = x;
    mLastY = y;
    IGraphicsCairo::PathLineTo(x, y);
  }
  void PathArc(float cx, float cy, float r, float a1, float a2) override
  {
    Piece p;
    p.isArc = true;
    p.cx = cx;
    p.cy = cy;
    p.r = r;
    p.a1 = a1;
    p.a2 = a2;
    mPath.push_back(p);
    IGraphicsCairo::PathArc(cx, cy, r, a1, a2);
  }
  void PathStroke(const IColor& color, float thickness, const IStrokeOptions& options, const IBlend* blend) override
  {
    for (const Piece& p : mPath) strokes.push_back({p, color, thickness});
    IGraphicsCairo::PathStroke(color, thickness, options, blend);
  }
  void DrawGlyphMask(const GlyphBitmap& glyph, float x, float y, float deviceScale, const IColor& color,
                     const IBlend* blend) override
  {
    glyphs.push_back({x, y, color});
    IGraphicsCairo::DrawGlyphMask(glyph, x, y, deviceScale, color, blend);
  }
  void DrawAPIBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY, float scaleX, float scaleY,
                     const IBlend* blend) override
  {
    images.push_back(dest);
    IGraphicsCairo::DrawAPIBitmap(bitmap, dest, srcX, srcY, scaleX, scaleY, blend);
  }

  // Redraws everything and keeps only what this pass drew.
  void Repaint()
  {
    strokes.clear();
    glyphs.clear();
    images.clear();
    PaintAll();
  }

  // Real arcs (not the unit circles of ellipses) stroked in a colour.
  std::vector<Stroke> ArcsIn(const IColor& c) const
  {
    std::vector<Stroke> out;
    for (const Stroke& s : strokes)
      if (s.piece.isArc && s.piece.r > 1.f && s.color == c) out.push_back(s);
    return out;
  }
  std::vector<Stroke> LinesIn(const IColor& c) const
  {
    std::vector<Stroke> out;
    for (const Stroke& s : strokes)
      if (!s.piece.isArc && s.color == c) out.push_back(s);
    return out;
  }
  // Glyphs of a colour whose pen position lies in r.
  int GlyphsIn(const IRECT& r, const IColor& c) const
  {
    int n = 0;
    for (const Glyph& g : glyphs)
      if (g.color == c && g.x >= r.L && g.x <= r.R && g.y >= r.T && g.y <= r.B) ++n;
    return n;
  }
  int GlyphsOf(const IColor& c) const { return GlyphsIn(IRECT(-1e6f, -1e6f, 1e6f, 1e6f), c); }

  std::vector<Stroke> strokes;
  std::vector<Glyph> glyphs;
  std::vector<IRECT> images;

private:
  std::vector<Piece> mPath;
  float mLastX = 0.f;
  float mLastY = 0.f;
};

// A small opaque PNG written for the test; removed with the object.
class TempPng
{
public:
  TempPng()
    : mPath(testing::TempDir() + "zen_knobs_" + std::to_string(getpid()) + "_" +
            std::to_string(reinterpret_cast<uintptr_t>(this)) + ".png")
  {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, mPath.c_str());
    cairo_surface_destroy(s);
  }
  ~TempPng() { std::remove(mPath.c_str()); }
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

inline bool AngleNear(float a, float b) { return std::fabs(a - b) < 1e-3f; }
} // namespace knobtest
