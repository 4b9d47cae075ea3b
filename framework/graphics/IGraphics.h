#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/FontRegistry.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IBlend.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphicsConstants.h"
#include "framework/graphics/IKeyPress.h"
#include "framework/graphics/IMouse.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

namespace iplug::igraphics
{
class IPopupMenuControl;
class ITextEntryControl;
class ICornerResizerControl;

enum class ELineCap
{
  Butt,
  Round,
  Square
};
enum class ELineJoin
{
  Miter,
  Round,
  Bevel
};
enum class EFillRule
{
  Winding,
  EvenOdd
};

struct IStrokeOptions
{
  ELineCap mCapOption = ELineCap::Butt;
  ELineJoin mJoinOption = ELineJoin::Miter;
  float mMiterLimit = 10.f;
  bool mPreserve = false; // keep the path after stroking
  std::vector<float> mDash;
  float mDashOffset = 0.f;
};

struct IFillOptions
{
  EFillRule mFillRule = EFillRule::Winding;
  bool mPreserve = false; // keep the path after filling
};

using IKeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;
using IControlFunction = std::function<void(IControl* control)>;
// Turns a resource name ("Zentaril.png") into a file path; empty when not found.
using IResourceLocator = std::function<std::string(const char* name)>;

// The root of an editor: draws its controls and routes events to them. Drawing is
// expressed as paths; a back end (IGraphicsCairo) supplies the path primitives, glyph
// masks and images. Coordinates are logical pixels; the back end scales them by the
// draw scale times the screen scale.
class IGraphics
{
public:
  IGraphics(IEditorDelegate* delegate, int width, int height, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Back end: paths, clipping, transforms, masks, images --------------------
  virtual void PathClear() = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathCurveTo(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
  // Angles in degrees, 0 pointing up, growing clockwise; a1 to a2 clockwise.
  virtual void PathArc(float cx, float cy, float r, float a1, float a2) = 0;
  virtual void PathClose() = 0;
  virtual void PathStroke(const IColor& color, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                          const IBlend* blend = nullptr) = 0;
  virtual void PathFill(const IColor& color, const IFillOptions& options = IFillOptions(),
                        const IBlend* blend = nullptr) = 0;
  // Restricts drawing to r within the region being drawn (the control's bounds while
  // a control draws); an empty rectangle restores the whole region.
  virtual void PathClipRegion(const IRECT& r = IRECT()) = 0;
  virtual void PathTransformSave() = 0;
  virtual void PathTransformRestore() = 0;
  virtual void PathTransformTranslate(float x, float y) = 0;
  virtual void PathTransformScale(float sx, float sy) = 0;
  virtual void PathTransformRotate(float degrees) = 0;
  // A coverage mask in `color`; (x, y) is the pen position on the baseline and the
  // mask was rasterised at `deviceScale` pixels per logical pixel.
  virtual void DrawGlyphMask(const GlyphBitmap& glyph, float x, float y, float deviceScale, const IColor& color,
                             const IBlend* blend) = 0;
  // The part of `bitmap` starting at (srcX, srcY) bitmap pixels, drawn into `dest`
  // with `scale` bitmap pixels per logical pixel.
  virtual void DrawAPIBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY, float scaleX,
                             float scaleY, const IBlend* blend) = 0;

  // ---- Cached layers ----------------------------------------------------------
  // Draws what `draw` paints through a surface kept for (owner, slot): it is painted
  // again only when `key` (everything the drawing depends on), the bounds or the
  // transform changed, and composited otherwise. `bounds` must hold all that `draw`
  // paints; `blend` is the drawing's (only the default operator is cached). The back end
  // decides: without layers, or with caching off, `draw` simply runs.
  virtual void DrawCachedLayer(const void* owner, int slot, const IRECT& bounds, uint64_t key, const IBlend* blend,
                               const std::function<void()>& draw)
  {
    (void)owner, (void)slot, (void)bounds, (void)key, (void)blend;
    draw();
  }
  // On by default; off draws everything directly (to compare the two).
  void SetLayerCaching(bool enable) { mLayerCaching = enable; }
  bool GetLayerCaching() const { return mLayerCaching; }

  // ---- Shapes -----------------------------------------------------------------
  void DrawLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void DrawRect(const IColor& c, const IRECT& r, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRect(const IColor& c, const IRECT& r, const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& c, const IRECT& r, float cornerRadius = 5.f, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  void FillRoundRect(const IColor& c, const IRECT& r, float cornerRadius = 5.f, const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& c, const IRECT& r, float rtl, float rtr, float rbr, float rbl,
                     const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& c, const IRECT& r, float rtl, float rtr, float rbr, float rbl,
                     const IBlend* blend = nullptr);
  void DrawCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillCircle(const IColor& c, float cx, float cy, float r, const IBlend* blend = nullptr);
  void DrawEllipse(const IColor& c, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillEllipse(const IColor& c, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr, float thickness = 1.f);
  void FillTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void DrawConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend = nullptr,
                         float thickness = 1.f);
  void FillConvexPolygon(const IColor& c, const float* x, const float* y, int n, const IBlend* blend = nullptr);
  // Angles as for PathArc.
  void DrawArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr,
               float thickness = 1.f);
  void FillArc(const IColor& c, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr);
  // A segment along the ray at `angle` from rMin to rMax.
  void DrawRadialLine(const IColor& c, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.f);
  // A polyline of n points with normalised values 0..1 mapped into bounds (x from left,
  // y from bottom).
  void DrawData(const IColor& c, const IRECT& bounds, const float* normYPoints, int nPoints,
                const float* normXPoints = nullptr, const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawPolyline(const IColor& c, const float* x, const float* y, int n, const IBlend* blend = nullptr,
                    float thickness = 1.f);
  void DrawGrid(const IColor& c, const IRECT& bounds, float gridSizeH, float gridSizeV, const IBlend* blend = nullptr,
                float thickness = 1.f);
  // Path helpers.
  void PathRect(const IRECT& r);
  void PathRoundRect(const IRECT& r, float rtl, float rtr, float rbr, float rbl);
  void PathRoundRect(const IRECT& r, float radius) { PathRoundRect(r, radius, radius, radius, radius); }
  void PathEllipse(float cx, float cy, float rx, float ry);
  void PathCircle(float cx, float cy, float r) { PathEllipse(cx, cy, r, r); }
  void PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

  // ---- Text -------------------------------------------------------------------
  // Registers a font file under an id; a relative name goes through the resource
  // locator. False when the font cannot be loaded.
  bool LoadFont(const char* fontId, const char* fileNameOrPath);
  FontRegistry& GetFonts() { return mFonts; }
  // Width of one line of text; `bounds` becomes the text's box aligned as the style
  // asks inside the rectangle it held.
  float MeasureText(const IText& text, const char* str, IRECT& bounds);
  // One line (line breaks are not interpreted), aligned inside bounds.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // One line anchored at a point, aligned around it.
  void DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend = nullptr);
  // Lines broken at "\n" and wrapped at word boundaries to the width of bounds; the
  // block is aligned as a whole.
  void DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // The lines DrawMultiLineText would draw.
  std::vector<std::string> LayoutMultiLineText(const IText& text, const char* str, float width);

  // ---- Bitmaps ----------------------------------------------------------------
  // Loads (and caches) an image by resource name or path; an invalid bitmap on failure.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // The part of the bitmap at (srcX, srcY) logical pixels, unscaled, into bounds.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX = 0, int srcY = 0,
                  const IBlend* blend = nullptr);
  // Frame `frame` (1-based) of a multi-frame bitmap into bounds, unscaled.
  void DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend = nullptr);
  // The whole bitmap stretched to bounds.
  void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);
  void SetResourceLocator(IResourceLocator locator) { mResourceLocator = std::move(locator); }
  // The path of a resource: the locator's answer, else the name itself.
  std::string LocateResource(const char* name) const;

  // ---- Controls ---------------------------------------------------------------
  // Takes ownership. Controls draw in attach order and are hit in reverse order.
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");
  // A bitmap filling the editor, drawn under every control.
  void AttachBackground(const char* fileName);
  void AttachPanelBackground(const IColor& color);
  void AttachCornerResizer(EUIResizerMode mode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT, const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  // The in-window menu; empty bounds mean the whole editor.
  void AttachPopupMenuControl(const IText& text = DEFAULT_TEXT, const IRECT& bounds = IRECT());
  void AttachTextEntryControl();
  void RemoveAllControls();

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  int GetControlIdx(const IControl* control) const;
  IControl* GetControlWithTag(int tag) const;
  IControl* GetBackgroundControl() const { return mBackground.get(); }
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupControl.get(); }
  ITextEntryControl* GetTextEntryControl() const { return mTextEntryControl.get(); }
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }

  // The attached controls (not the background, resizer, menu or text entry).
  void ForStandardControlsFunc(const IControlFunction& func);
  // Every control, including the background and the framework's own.
  void ForAllControlsFunc(const IControlFunction& func);
  void ForControlInGroup(const char* group, const IControlFunction& func);
  void ForControlWithParam(int paramIdx, const IControlFunction& func);
  void HideControl(int tag, bool hide);
  void DisableControl(int tag, bool disable);
  // Shows or hides every control of a group.
  void ShowGroup(const char* group, bool show);
  void SetAllControlsDirty();
  void SetAllControlsClean();

  // ---- Parameters -------------------------------------------------------------
  IEditorDelegate* GetDelegate() const { return mDelegate; }
  // A value from the plug-in reaches every control bound to that parameter.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue);
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data);
  // After a user edit of `caller`, the other controls bound to the same parameter follow.
  void UpdatePeers(IControl* caller, int valIdx);

  // ---- Events (logical pixels) ------------------------------------------------
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDown(const std::vector<IMouseInfo>& points);
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // Pointer movement; hover bookkeeping. False when no control is under the pointer.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the editor.
  void OnMouseOut();
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // A key goes to the open text entry, else the control under (x, y), else the key
  // handler. True when something used it.
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  void SetKeyHandlerFunc(IKeyHandlerFunc func) { mKeyHandler = std::move(func); }
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  void ReleaseMouseCapture();
  IControl* GetCapturedControl() const { return mMouseCapture; }
  IControl* GetMouseOverControl() const { return mMouseOver; }
  // The topmost visible, enabled control that wants the mouse at (x, y).
  IControl* GetMouseControl(float x, float y, bool mouseOver = false) const;
  // The host shows the cursor; the toolkit only remembers it.
  virtual void SetMouseCursor(ECursor cursor) { mCursor = cursor; }
  ECursor GetMouseCursor() const { return mCursor; }
  virtual void HideMouseCursor(bool hide = true, bool lock = true);
  bool GetMouseCursorHidden() const { return mCursorHidden; }
  virtual void GetMouseLocation(float& x, float& y) const
  {
    x = mMouseX;
    y = mMouseY;
  }
  virtual void MoveMouseCursor(float x, float y)
  {
    mMouseX = x;
    mMouseY = y;
  }
  // Ends an open desktop text entry; the in-window one needs nothing.
  virtual void ForceEndUserEdit() {}
  virtual const char* GetPlatformAPIStr() const { return "Offscreen"; }

  // ---- Menus and text entry ---------------------------------------------------
  // Shows `menu` for `control`; the choice comes back through OnPopupMenuSelection.
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, float x, float y, int valIdx = 0)
  {
    CreatePopupMenu(control, menu, IRECT(x, y, x, y), valIdx);
  }
  // Opens the text entry over bounds; the result comes back through OnTextEntryCompletion.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str = "", int valIdx = 0);
  // A menu of the parameter's values for enumerated parameters, else a text entry.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);
  // Called by the menu with the menu an item was chosen in, or null on dismissal.
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  // Called by the text entry when it commits.
  void SetControlValueAfterTextEdit(const char* str);
  void ClearInTextEntryControl();
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }
  bool IsInPopupMenu() const;
  bool IsInTextEntry() const;
  // Desktop fall-backs when no in-window control is attached; none here.
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync);
  virtual void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                       const char* str);
  virtual bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
                       const char* errMsgOnFailure = nullptr);
  // The desktop clipboard's text; off screen there is no clipboard. Get appends and is
  // false, leaving the text alone, when there is nothing to paste.
  virtual bool GetTextFromClipboard(std::string& text)
  {
    (void)text;
    return false;
  }
  virtual bool SetTextInClipboard(const char* text)
  {
    (void)text;
    return false;
  }

  // ---- Window (a window host overrides these; off screen there is none) -----------
  // Returns the native window handle, null when no window could be opened.
  virtual void* OpenWindow(void* parent)
  {
    (void)parent;
    return nullptr;
  }
  virtual void CloseWindow() {}
  virtual bool WindowIsOpen() const { return false; }
  virtual void* GetWindow() const { return nullptr; }

  // ---- Size, scale, drawing passes ----------------------------------------------
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int WindowWidth() const { return static_cast<int>(static_cast<float>(mWidth) * mDrawScale); }
  int WindowHeight() const { return static_cast<int>(static_cast<float>(mHeight) * mDrawScale); }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  void Resize(int width, int height, float scale);
  void SetScreenScale(float scale);
  // Dragging the corner resizer to (x, y).
  void OnDragResize(float x, float y);
  // A new draw scale the user asked for: through the delegate, which asks the host for
  // the window, or at once without one.
  void RequestDrawScale(float scale);
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }

  // Collects the rectangles of dirty controls; true when there are any.
  bool IsDirty(std::vector<IRECT>& rects);
  // A control was marked dirty: the next IsDirty looks at every control again.
  void NoteDirty()
  {
    if (mMaybeDirty) return;
    mMaybeDirty = true;
    OnMaybeDirty();
  }
  // False only when the last IsDirty found nothing dirty or animating and no control
  // was marked since.
  bool MaybeDirty() const { return mMaybeDirty; }
  // The area a redraw of `rects` covers: their union on whole pixels, inside the editor.
  IRECT DrawArea(const std::vector<IRECT>& rects) const;
  // Redraws the union of `rects` (controls in order, each clipped to its own bounds);
  // the area drawn, empty when nothing was.
  IRECT Draw(const std::vector<IRECT>& rects);
  // Draws what is dirty and marks everything clean; true when something was drawn.
  bool PaintDirty();
  void PaintAll();

protected:
  // The first control marked dirty after a clean pass: a platform that stops painting
  // while nothing changes starts again here.
  virtual void OnMaybeDirty() {}
  // Back-end hooks of a drawing pass and of size changes.
  virtual bool BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void ClearRegion(const IRECT& r) = 0;
  virtual void OnBackingResize() = 0;
  // The window follows the editor's size.
  virtual void PlatformResize() {}

  // The region being drawn: the dirty area, narrowed to a control's bounds while it draws.
  IRECT mClipRECT;
  bool mLayerCaching = true;

private:
  // A fresh path through n points (n >= 1), left open.
  void PathPoints(const float* x, const float* y, int n);
  void DrawControl(IControl& control, const IRECT& area);
  void OnControlAttached(IControl& control);
  void ForEachDrawn(const IControlFunction& func);
  void DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx, bool isContext);

  IEditorDelegate* mDelegate = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mFPS = 60;
  float mDrawScale = 1.f;
  float mScreenScale = 1.f;
  bool mLayoutOnResize = false;

  std::unique_ptr<IControl> mBackground;
  std::vector<std::unique_ptr<IControl>> mControls;
  // Until a control is marked dirty, a tick asks only the controls that poll: the
  // editor's idle ticks then touch a handful of controls instead of all of them.
  bool mMaybeDirty = true;
  std::vector<IControl*> mPolledControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::unique_ptr<IPopupMenuControl> mPopupControl;
  std::unique_ptr<ITextEntryControl> mTextEntryControl;

  IControl* mMouseCapture = nullptr;
  IControl* mMouseOver = nullptr;
  bool mEnableMouseOver = false;
  bool mCursorHidden = false;
  bool mCursorLock = false;
  ECursor mCursor = ECursor::ARROW;
  float mMouseX = 0.f;
  float mMouseY = 0.f;
  IKeyHandlerFunc mKeyHandler;

  IPopupMenu mPromptPopupMenu;
  IControl* mInPopupMenu = nullptr;
  int mPopupValIdx = 0;
  bool mPopupIsContextMenu = false;
  IControl* mInTextEntry = nullptr;
  int mTextEntryValIdx = 0;

  IResourceLocator mResourceLocator;
  FontRegistry mFonts;
  std::map<std::string, std::shared_ptr<const APIBitmap>> mBitmapCache;
};
} // namespace iplug::igraphics
