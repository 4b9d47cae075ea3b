#pragma once
#include <functional>

#include "framework/graphics/IColor.h"
#include "framework/graphics/controls/IVSliderControl.h"

// A level slider of the bottom strip. Its background shows whether its oscillator is
// on, off, an LFO or muted (the master has its own); a "−" badge marks a reversed
// polarity; the range of the strip's modulation is drawn as a band with a line at the
// live position. A right click runs mRightClickAction (the strip modulation pane).
class StripSlider : public iplug::igraphics::IVSliderControl
{
public:
  // onParamIdx and lfoParamIdx: the oscillator's "On" and "IsLFO" parameters, -1 for
  // the master.
  StripSlider(const iplug::igraphics::IRECT& bounds, int paramIdx, int onParamIdx, int lfoParamIdx,
              const iplug::igraphics::IVStyle& style);
  ~StripSlider() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawWidget(iplug::igraphics::IGraphics& g) override;
  void DrawHandle(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& bounds) override;
  void DrawLabel(iplug::igraphics::IGraphics& g) override;
  void DrawValue(iplug::igraphics::IGraphics& g, bool mouseOver) override;
  virtual iplug::igraphics::IColor StateBgColor() const;

  // One pass of the idle handler: the band of a routed strip from the slider's value v
  // (normalised), the strip's modulation scale (-100..100) and the route's live level
  // m; an unrouted strip loses its band. Redraws only when something moved by more
  // than 0.001; true when it did.
  bool UpdateModBand(bool routed, double scale, double m);

  // The track the handle travels along.
  const iplug::igraphics::IRECT& GetTrackBounds() const { return mTrackBounds; }

  std::function<void()> mRightClickAction;
  std::function<bool()> mIsFlipped;
  std::function<bool()> mIsMuted;
  bool mShowLabel = true;
  bool mShowValue = false;
  int mOnParamIdx = -1;
  int mLfoParamIdx = -1;
  // Written only by the idle handler.
  bool mBandOn = false;
  float mBandLo = 0.f;
  float mBandHi = 0.f;
  float mBandPos = 0.f;

protected:
  // The rounded background in the state colour.
  void FillStateBackground(iplug::igraphics::IGraphics& g);
  void DrawStripModRange(iplug::igraphics::IGraphics& g);
  // The band, the framework's track and handle, then the live position line.
  void DrawBandTrackAndPosition(iplug::igraphics::IGraphics& g);

private:
  // Where normalised value p lies along the track.
  float TrackPos(float p) const;
};
