#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "framework/graphics/IGraphics.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace iplug::igraphics
{
// IGraphics drawing with cairo into a CPU image of (size x draw scale x screen scale)
// pixels. On its own it is the off-screen editor: events are injected by coordinates
// and the image is read back by pixel or written as PNG; a window host presents the
// same image (GetImageData) as a texture.
class IGraphicsCairo : public IGraphics
{
public:
  IGraphicsCairo(IEditorDelegate* delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGraphicsCairo() override;

  void PathClear() override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathCurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override;
  void PathArc(float cx, float cy, float r, float a1, float a2) override;
  void PathClose() override;
  void PathStroke(const IColor& color, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* blend = nullptr) override;
  void PathFill(const IColor& color, const IFillOptions& options = IFillOptions(),
                const IBlend* blend = nullptr) override;
  void PathClipRegion(const IRECT& r = IRECT()) override;
  void PathTransformSave() override;
  void PathTransformRestore() override;
  void PathTransformTranslate(float x, float y) override;
  void PathTransformScale(float sx, float sy) override;
  void PathTransformRotate(float degrees) override;
  void DrawGlyphMask(const GlyphBitmap& glyph, float x, float y, float deviceScale, const IColor& color,
                     const IBlend* blend) override;
  void DrawAPIBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY, float scaleX, float scaleY,
                     const IBlend* blend) override;
  void DrawCachedLayer(const void* owner, int slot, const IRECT& bounds, uint64_t key, const IBlend* blend,
                       const std::function<void()>& draw) override;
  // How many layers were painted (not composited from cache) so far.
  uint64_t LayerPaintCount() const { return mLayerPaints; }

  // The image: premultiplied native-endian ARGB, rows of GetImageStride() bytes.
  const uint8_t* GetImageData() const;
  int GetImageWidth() const;
  int GetImageHeight() const;
  int GetImageStride() const;
  // One pixel of the image in image pixels, alpha not premultiplied; transparent
  // outside the image.
  IColor GetPixel(int x, int y) const;
  // False when the file cannot be written.
  bool WritePNG(const char* path) const;

protected:
  bool BeginFrame() override;
  void EndFrame() override;
  void ClearRegion(const IRECT& r) override;
  void OnBackingResize() override;

private:
  void CreateSurface();
  void ReleaseSurface();
  void ApplyBlend(const IBlend* blend);
  void SetSourceColor(const IColor& color, const IBlend* blend);

  void ReleaseLayers();

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;

  struct Layer
  {
    cairo_surface_t* surface = nullptr; // its own surface, or null when it lies in the plane
    bool inPlane = false;
    uint64_t key = 0;
    double matrix[6] = {};          // the transform it was painted under
    int x = 0, y = 0, w = 0, h = 0; // device pixels
  };
  bool PlaneIsFree(int x, int y, int w, int h) const;
  bool PaintLayer(Layer& layer, int x, int y, int w, int h, const cairo_matrix_t& m, const std::function<void()>& draw);
  std::map<std::pair<const void*, int>, Layer> mLayers;
  // Image-sized: layers that overlap no other sit here at their own place.
  cairo_surface_t* mPlane = nullptr;
  uint64_t mLayerPaints = 0;
};
} // namespace iplug::igraphics
