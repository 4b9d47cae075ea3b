/*
 * Renders an editor's vector paths, glyph masks and bitmaps through cairo into an in-memory ARGB32
 * image that callers can read back or save as PNG. BeginFrame resets the long-lived context and
 * scales it to user units, the drawing calls follow, and EndFrame flushes the pixels. All drawing
 * goes through mContext, which PaintLayer briefly points at a layer so that the same calls fill a
 * cache instead of the image. Cached layers are stored in device pixels, so they are dropped
 * whenever the image is recreated.
 */
#include "framework/graphics/IGraphicsCairo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

namespace iplug::igraphics
{
namespace
{
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Larger images are refused rather than allocated.
constexpr int kMaxImageSide = 16384;

cairo_operator_t ToCairoOperator(EBlend blend)
{
  switch (blend)
  {
    case EBlend::Default: return CAIRO_OPERATOR_OVER;
    case EBlend::Clobber: return CAIRO_OPERATOR_SOURCE;
    case EBlend::SrcIn: return CAIRO_OPERATOR_IN;
    case EBlend::SrcOut: return CAIRO_OPERATOR_OUT;
    case EBlend::SrcAtop: return CAIRO_OPERATOR_ATOP;
    case EBlend::DstOver: return CAIRO_OPERATOR_DEST_OVER;
    case EBlend::DstIn: return CAIRO_OPERATOR_DEST_IN;
    case EBlend::DstOut: return CAIRO_OPERATOR_DEST_OUT;
    case EBlend::DstAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case EBlend::Add: return CAIRO_OPERATOR_ADD;
    case EBlend::XOR: return CAIRO_OPERATOR_XOR;
  }
  // Reached only by a value outside the cases above, which then draws as plain source-over.
  return CAIRO_OPERATOR_OVER;
}

// Out-of-range channels saturate instead of wrapping: 300 gives 1.0, -5 gives 0.0 and 51 gives
// 0.2.
double Channel(int v) { return static_cast<double>(std::clamp(v, 0, 255)) / 255.0; }
} // namespace

IGraphicsCairo::IGraphicsCairo(IEditorDelegate* delegate, int width, int height, int fps, float scale)
  : IGraphics(delegate, width, height, fps, scale)
{
  CreateSurface();
}

IGraphicsCairo::~IGraphicsCairo()
{
  // Controls may still draw nothing while they die, but must never see a dead context.
  RemoveAllControls();
  ReleaseLayers();
  ReleaseSurface();
}

// Expects the previous surface and context to be released already, since it overwrites both
// pointers.
void IGraphicsCairo::CreateSurface()
{
  const float s = GetTotalScale();
  // Rounding up keeps a fractional last pixel: a width of 301 at scale 1.5 is 451.5, so 452
  // pixels. The lower bound of 1 avoids an empty image.
  const int w = std::clamp(static_cast<int>(std::ceil(static_cast<float>(Width()) * s)), 1, kMaxImageSide);
  const int h = std::clamp(static_cast<int>(std::ceil(static_cast<float>(Height()) * s)), 1, kMaxImageSide);
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo_create returns a context in an error state, not null, when the surface failed;
  // BeginFrame tests for that.
  mContext = cairo_create(mSurface);
}

// Accepts null pointers and leaves null behind, so a repeated call does no harm.
void IGraphicsCairo::ReleaseSurface()
{
  if (mContext) cairo_destroy(mContext);
  if (mSurface) cairo_surface_destroy(mSurface);
  mContext = nullptr;
  mSurface = nullptr;
}

void IGraphicsCairo::OnBackingResize()
{
  // Layers go first because their positions, and the size of the shared plane, belong to the old
  // image.
  ReleaseLayers();
  ReleaseSurface();
  CreateSurface();
}

void IGraphicsCairo::ReleaseLayers()
{
  for (auto& [id, layer] : mLayers)
    if (layer.surface) cairo_surface_destroy(layer.surface);
  // Entries and plane must go together: an entry still marked inPlane would count as valid pixels
  // in DrawCachedLayer after its plane was gone.
  mLayers.clear();
  if (mPlane) cairo_surface_destroy(mPlane);
  mPlane = nullptr;
}

// Rectangles are half-open, so touching edges do not overlap: a layer at x 0 with width 10 leaves
// x 10 free.
bool IGraphicsCairo::PlaneIsFree(int x, int y, int w, int h) const
{
  for (const auto& [id, layer] : mLayers)
    if (layer.inPlane && x < layer.x + layer.w && layer.x < x + w && y < layer.y + layer.h && layer.y < y + h)
      return false;
  return true;
}

// Paints draw's output once and replays it while key, device rectangle and transform stay the
// same. The key must therefore change whenever draw would produce something different, because
// nothing else reveals changed content. When caching is not possible, draw runs directly on the
// current target.
void IGraphicsCairo::DrawCachedLayer(const void* owner, int slot, const IRECT& bounds, uint64_t key,
                                     const IBlend* blend, const std::function<void()>& draw)
{
  // Zeroed so the test below reads defined values even without a context.
  cairo_matrix_t m{};
  if (mContext) cairo_get_matrix(mContext, &m);
  // Rotated drawing and other operators go straight to the image.
  if (!mLayerCaching || !mContext || bounds.IsDegenerate() || (blend && blend->mMethod != EBlend::Default) ||
      m.xy != 0.0 || m.yx != 0.0)
  {
    draw();
    return;
  }
  double x0 = bounds.L, y0 = bounds.T, x1 = bounds.R, y1 = bounds.B;
  cairo_user_to_device(mContext, &x0, &y0);
  cairo_user_to_device(mContext, &x1, &y1);
  // Edges round outward and are cut to the image. With a scale of 2, user 10.3 to 20.2 is device
  // 20.6 to 40.4, giving x 20 and width 21. The min and max calls handle mirrored transforms,
  // where the corners swap.
  const int x = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
  const int y = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
  const int w = std::min(GetImageWidth(), static_cast<int>(std::ceil(std::max(x0, x1)))) - x;
  const int h = std::min(GetImageHeight(), static_cast<int>(std::ceil(std::max(y0, y1)))) - y;
  // Nothing of the bounds lies on the image, so there is no rectangle to cache.
  if (w <= 0 || h <= 0)
  {
    draw();
    return;
  }
  const double matrix[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  // A control that went away leaves its layer until the editor closes or resizes; very
  // many owners (controls built again and again) start the cache afresh.
  if (mLayers.size() > 4096) ReleaseLayers();
  const std::pair<const void*, int> id{owner, slot};
  // Inserts a blank entry for a new id; having neither surface nor inPlane, it always fails the
  // test below. The reference is taken only after the possible ReleaseLayers, which would leave it
  // dangling.
  Layer& layer = mLayers[id];
  const bool same = (layer.surface || layer.inPlane) && layer.key == key && layer.x == x && layer.y == y &&
                    layer.w == w && layer.h == h && std::memcmp(layer.matrix, matrix, sizeof matrix) == 0;
  if (!same && !PaintLayer(layer, x, y, w, h, m, draw))
  {
    // Removes the entry so that no record without pixels remains, then draws uncached.
    mLayers.erase(id);
    draw();
    return;
  }
  if (!same)
  {
    // Recorded only after a successful paint, so a failed one can never match later.
    layer.key = key;
    std::memcpy(layer.matrix, matrix, sizeof matrix);
  }
  // Whole device pixels: the layer's pixels land exactly where they were painted.
  cairo_save(mContext);
  // Position and size are already in device pixels; the user transform would apply the scale a
  // second time.
  cairo_identity_matrix(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
  // The plane shares the image's coordinates, hence the source offset of 0, 0. The clip keeps
  // neighbouring layers in the plane from being painted along with this one.
  if (layer.inPlane)
  {
    cairo_new_path(mContext);
    cairo_rectangle(mContext, x, y, w, h);
    cairo_clip(mContext);
    cairo_set_source_surface(mContext, mPlane, 0, 0);
  }
  else
  {
    cairo_set_source_surface(mContext, layer.surface, x, y);
  }
  // The clip in force on the context still applies, so a replayed layer is cut just as direct
  // drawing would be.
  cairo_paint(mContext);
  cairo_restore(mContext);
}

// A layer goes into the shared plane, at its own place on the device, while no other
// layer there overlaps it: drawn under the very transform the image uses, a resampled
// image gets exactly the pixels it gets when drawn directly. Overlapping ones get a
// surface of their own. False when no surface could be made.
bool IGraphicsCairo::PaintLayer(Layer& layer, int x, int y, int w, int h, const cairo_matrix_t& m,
                                const std::function<void()>& draw)
{
  // Erases the old place before the layer moves or repaints, so no stale pixels stay in the plane.
  if (layer.inPlane)
  {
    cairo_t* cr = cairo_create(mPlane);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, layer.x, layer.y, layer.w, layer.h);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Must precede PlaneIsFree, or the layer would collide with its own former rectangle.
    layer.inPlane = false;
  }
  const bool plane = PlaneIsFree(x, y, w, h);
  if (plane && !mPlane)
  {
    mPlane = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, GetImageWidth(), GetImageHeight());
    if (cairo_surface_status(mPlane) != CAIRO_STATUS_SUCCESS)
    {
      cairo_surface_destroy(mPlane);
      mPlane = nullptr;
      return false;
    }
  }
  // An own surface is reused only if the layer still needs one of the same size.
  if (layer.surface && (plane || layer.w != w || layer.h != h))
  {
    cairo_surface_destroy(layer.surface);
    layer.surface = nullptr;
  }
  if (!plane && !layer.surface) layer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* layerContext = cairo_create(plane ? mPlane : layer.surface);
  // A failed surface also shows up here, because cairo passes its error on to the context.
  if (cairo_status(layerContext) != CAIRO_STATUS_SUCCESS)
  {
    cairo_destroy(layerContext);
    if (layer.surface) cairo_surface_destroy(layer.surface);
    layer.surface = nullptr;
    return false;
  }
  // The plane needs no shift, while an own surface starts at the layer's corner. For x 40 and a
  // translation of 50, the shifted translation is 10.
  const int ox = plane ? 0 : x;
  const int oy = plane ? 0 : y;
  // Added while the matrix is still identity, so it is in device pixels. The clip confines both
  // the clearing and the drawing to this layer's rectangle.
  cairo_rectangle(layerContext, x - ox, y - oy, w, h);
  cairo_clip(layerContext);
  cairo_set_operator(layerContext, CAIRO_OPERATOR_CLEAR);
  cairo_paint(layerContext);
  cairo_set_operator(layerContext, CAIRO_OPERATOR_OVER);
  cairo_matrix_t shifted = m;
  shifted.x0 -= ox;
  shifted.y0 -= oy;
  cairo_set_matrix(layerContext, &shifted);
  cairo_t* outer = mContext;
  const IRECT outerClip = mClipRECT;
  // From here the drawing methods called by draw land in the layer, until mContext is put back
  // below.
  mContext = layerContext;
  // The layer's rectangle in user units becomes mClipRECT. PathClipRegion resets cairo's clip and
  // relies on mClipRECT alone, so without this swap a clip change inside draw could spill over
  // neighbouring layers in the plane.
  double ux0 = x, uy0 = y, ux1 = x + w, uy1 = y + h;
  cairo_device_to_user(outer, &ux0, &uy0);
  cairo_device_to_user(outer, &ux1, &uy1);
  mClipRECT = IRECT(static_cast<float>(ux0), static_cast<float>(uy0), static_cast<float>(ux1), static_cast<float>(uy1));
  draw();
  mContext = outer;
  mClipRECT = outerClip;
  cairo_destroy(layerContext);
  cairo_surface_flush(plane ? mPlane : layer.surface);
  layer.inPlane = plane;
  layer.x = x;
  layer.y = y;
  layer.w = w;
  layer.h = h;
  // Counts actual paints; replays from the cache leave it unchanged.
  ++mLayerPaints;
  return true;
}

// Returns false without a usable context; cairo errors are sticky, so a failed context stays
// refused until the surface is recreated. Matrix, clip and path are reset because the context
// outlives the frame.
bool IGraphicsCairo::BeginFrame()
{
  if (!mContext || cairo_status(mContext) != CAIRO_STATUS_SUCCESS) return false;
  cairo_identity_matrix(mContext);
  cairo_reset_clip(mContext);
  cairo_new_path(mContext);
  const double s = GetTotalScale();
  cairo_scale(mContext, s, s);
  // The outer limit that PathClipRegion intersects with and falls back to.
  mClipRECT = GetBounds();
  return true;
}

void IGraphicsCairo::EndFrame()
{
  cairo_reset_clip(mContext);
  cairo_surface_flush(mSurface);
}

// Makes the region fully transparent. Call it with no path under construction: the fill covers and
// consumes the whole current path, which cairo_save does not preserve.
void IGraphicsCairo::ClearRegion(const IRECT& r)
{
  cairo_save(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  cairo_fill(mContext);
  cairo_restore(mContext);
}

// The operator stays set on the context, so callers restore it after drawing.
void IGraphicsCairo::ApplyBlend(const IBlend* blend)
{
  cairo_set_operator(mContext, ToCairoOperator(blend ? blend->mMethod : EBlend::Default));
}

void IGraphicsCairo::SetSourceColor(const IColor& color, const IBlend* blend)
{
  // The blend weight scales alpha only: alpha 51 with weight 0.5 gives 0.2 * 0.5 = 0.1.
  const double weight = std::clamp(static_cast<double>(BlendWeight(blend)), 0.0, 1.0);
  cairo_set_source_rgba(mContext, Channel(color.R), Channel(color.G), Channel(color.B), Channel(color.A) * weight);
}

void IGraphicsCairo::PathClear() { cairo_new_path(mContext); }

void IGraphicsCairo::PathMoveTo(float x, float y) { cairo_move_to(mContext, x, y); }

void IGraphicsCairo::PathLineTo(float x, float y) { cairo_line_to(mContext, x, y); }

void IGraphicsCairo::PathCurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
  cairo_curve_to(mContext, x1, y1, x2, y2, x3, y3);
}

// Angles are in degrees, with 0 pointing up and growing clockwise: 0 becomes -90 for cairo, the
// point above the centre, and 90 becomes 0, the point to its right.
void IGraphicsCairo::PathArc(float cx, float cy, float r, float a1, float a2)
{
  // Written as a negation so that NaN is rejected along with negative radii.
  if (!(r >= 0.f)) return;
  cairo_arc(mContext, cx, cy, r, (a1 - 90.0) * kDegToRad, (a2 - 90.0) * kDegToRad);
}

void IGraphicsCairo::PathClose() { cairo_close_path(mContext); }

void IGraphicsCairo::PathStroke(const IColor& color, float thickness, const IStrokeOptions& options,
                                const IBlend* blend)
{
  // Negative and NaN widths become 0.
  cairo_set_line_width(mContext, thickness > 0.f ? thickness : 0.0);
  switch (options.mCapOption)
  {
    case ELineCap::Butt: cairo_set_line_cap(mContext, CAIRO_LINE_CAP_BUTT); break;
    case ELineCap::Round: cairo_set_line_cap(mContext, CAIRO_LINE_CAP_ROUND); break;
    case ELineCap::Square: cairo_set_line_cap(mContext, CAIRO_LINE_CAP_SQUARE); break;
  }
  switch (options.mJoinOption)
  {
    case ELineJoin::Miter: cairo_set_line_join(mContext, CAIRO_LINE_JOIN_MITER); break;
    case ELineJoin::Round: cairo_set_line_join(mContext, CAIRO_LINE_JOIN_ROUND); break;
    case ELineJoin::Bevel: cairo_set_line_join(mContext, CAIRO_LINE_JOIN_BEVEL); break;
  }
  cairo_set_miter_limit(mContext, options.mMiterLimit);
  if (!options.mDash.empty())
  {
    std::vector<double> dash(options.mDash.begin(), options.mDash.end());
    // cairo puts the context into an error state if a dash is negative or all are zero, and
    // BeginFrame then refuses it.
    cairo_set_dash(mContext, dash.data(), static_cast<int>(dash.size()), options.mDashOffset);
  }
  else
  {
    // Dashes persist on the context, so a solid stroke has to switch off those of an earlier one.
    cairo_set_dash(mContext, nullptr, 0, 0.0);
  }
  ApplyBlend(blend);
  SetSourceColor(color, blend);
  if (options.mPreserve)
    cairo_stroke_preserve(mContext);
  else
    cairo_stroke(mContext);
  // Back to source-over, so the blend does not leak into later drawing.
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
}

void IGraphicsCairo::PathFill(const IColor& color, const IFillOptions& options, const IBlend* blend)
{
  cairo_set_fill_rule(mContext,
                      options.mFillRule == EFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  ApplyBlend(blend);
  SetSourceColor(color, blend);
  // Preserving keeps the path, for instance to stroke the same outline afterwards.
  if (options.mPreserve)
    cairo_fill_preserve(mContext);
  else
    cairo_fill(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
}

// Replaces the previous clip instead of narrowing it: within a limit of 0 to 200, clipping to 0 to
// 50 and then 40 to 100 leaves 40 to 100. An empty rectangle restores the full mClipRECT.
void IGraphicsCairo::PathClipRegion(const IRECT& r)
{
  const IRECT clip = r.Empty() ? mClipRECT : r.Intersect(mClipRECT);
  cairo_reset_clip(mContext);
  // Keep the path being built: clipping would consume it.
  cairo_path_t* path = cairo_copy_path(mContext);
  cairo_new_path(mContext);
  // A negative size becomes 0, and the resulting empty clip shuts out all drawing.
  cairo_rectangle(mContext, clip.L, clip.T, std::max(clip.W(), 0.f), std::max(clip.H(), 0.f));
  cairo_clip(mContext);
  if (path)
  {
    cairo_append_path(mContext, path);
    cairo_path_destroy(path);
  }
}

// Saves the whole cairo state, including clip and operator but not the path. Each save needs its
// matching restore, as a surplus restore puts the context into an error state.
void IGraphicsCairo::PathTransformSave() { cairo_save(mContext); }

void IGraphicsCairo::PathTransformRestore() { cairo_restore(mContext); }

void IGraphicsCairo::PathTransformTranslate(float x, float y) { cairo_translate(mContext, x, y); }

void IGraphicsCairo::PathTransformScale(float sx, float sy)
{
  // A zero factor would make the matrix non-invertible, which cairo treats as an error on the
  // context.
  if (sx != 0.f && sy != 0.f) cairo_scale(mContext, sx, sy);
}

void IGraphicsCairo::PathTransformRotate(float degrees) { cairo_rotate(mContext, degrees * kDegToRad); }

void IGraphicsCairo::DrawGlyphMask(const GlyphBitmap& glyph, float x, float y, float deviceScale, const IColor& color,
                                   const IBlend* blend)
{
  if (glyph.width <= 0 || glyph.height <= 0 || !(deviceScale > 0.f)) return;
  // cairo reads the mask only; the surface borrows the cached bytes.
  auto* data = const_cast<unsigned char*>(glyph.alpha.data());
  cairo_surface_t* mask =
    cairo_image_surface_create_for_data(data, CAIRO_FORMAT_A8, glyph.width, glyph.height, glyph.stride);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(mask);
    return;
  }
  // Glyphs land on whole device pixels so they stay as crisp as they were rasterised.
  double dx = x, dy = y;
  // At scale 2, x 10.3 is device 20.6, rounds to 21 and returns as 10.5 in user units.
  cairo_user_to_device(mContext, &dx, &dy);
  dx = std::round(dx);
  dy = std::round(dy);
  cairo_device_to_user(mContext, &dx, &dy);
  cairo_save(mContext);
  cairo_translate(mContext, dx, dy);
  // Cancels the device scale, so one mask pixel covers one device pixel when deviceScale matches
  // the context. The glyph offsets below are therefore in mask pixels.
  cairo_scale(mContext, 1.0 / deviceScale, 1.0 / deviceScale);
  ApplyBlend(blend);
  SetSourceColor(color, blend);
  cairo_mask_surface(mContext, mask, glyph.xOffset, glyph.yOffset);
  cairo_restore(mContext);
  cairo_surface_destroy(mask);
}

void IGraphicsCairo::DrawAPIBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY, float scaleX,
                                   float scaleY, const IBlend* blend)
{
  if (bitmap.pixels.empty() || dest.IsDegenerate() || !(scaleX > 0.f) || !(scaleY > 0.f)) return;
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels.data()));
  cairo_surface_t* image =
    cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, bitmap.stride);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(image);
    return;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
  cairo_matrix_t m;
  // Maps user space to bitmap pixels, so scaleX is source pixels per user unit. With dest.L 100,
  // scaleX 2 and srcX 10 the offset is -190: user 100 reads pixel 10, and user 101 reads pixel 12.
  cairo_matrix_init(&m, scaleX, 0.0, 0.0, scaleY, srcX - dest.L * scaleX, srcY - dest.T * scaleY);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Repeats the edge pixels, so filtering at the border does not mix in transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_save(mContext);
  // Discards any path the caller was building, so that only the destination rectangle forms the
  // clip.
  cairo_new_path(mContext);
  cairo_rectangle(mContext, dest.L, dest.T, dest.W(), dest.H());
  cairo_clip(mContext);
  ApplyBlend(blend);
  cairo_set_source(mContext, pattern);
  cairo_paint_with_alpha(mContext, std::clamp(static_cast<double>(BlendWeight(blend)), 0.0, 1.0));
  cairo_restore(mContext);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(image);
}

// The pointer belongs to the surface and dies with it, so it must not be kept across
// OnBackingResize.
const uint8_t* IGraphicsCairo::GetImageData() const
{
  if (!mSurface) return nullptr;
  cairo_surface_flush(mSurface);
  return cairo_image_surface_get_data(mSurface);
}

int IGraphicsCairo::GetImageWidth() const { return mSurface ? cairo_image_surface_get_width(mSurface) : 0; }

int IGraphicsCairo::GetImageHeight() const { return mSurface ? cairo_image_surface_get_height(mSurface) : 0; }

int IGraphicsCairo::GetImageStride() const { return mSurface ? cairo_image_surface_get_stride(mSurface) : 0; }

// Takes device pixels, not user units, and returns straight alpha although the image stores
// premultiplied colour.
IColor IGraphicsCairo::GetPixel(int x, int y) const
{
  const uint8_t* data = GetImageData();
  if (!data || x < 0 || y < 0 || x >= GetImageWidth() || y >= GetImageHeight()) return COLOR_TRANSPARENT;
  uint32_t p = 0;
  // Rows are stride bytes apart, which may exceed width * 4.
  std::memcpy(&p, data + static_cast<size_t>(y) * static_cast<size_t>(GetImageStride()) + static_cast<size_t>(x) * 4,
              4);
  const int a = static_cast<int>(p >> 24);
  // Also protects the division below from a zero alpha.
  if (a == 0) return COLOR_TRANSPARENT;
  auto unpremultiply = [a](uint32_t c) {
    // Adding half the alpha rounds to nearest: c 64 with alpha 128 gives (16320 + 64) / 128 = 128.
    return static_cast<int>((c * 255 + static_cast<uint32_t>(a) / 2) / static_cast<uint32_t>(a));
  };
  return IColor(a, unpremultiply((p >> 16) & 0xFF), unpremultiply((p >> 8) & 0xFF), unpremultiply(p & 0xFF));
}

bool IGraphicsCairo::WritePNG(const char* path) const
{
  if (!mSurface || !path || !*path) return false;
  cairo_surface_flush(mSurface);
  return cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}
} // namespace iplug::igraphics
