#pragma once
#include "editor/controls/DoubleKnob.h"
#include "editor/controls/RoutePaneOpener.h"

class Zentaril;

// The "Sine" knob of an oscillator page: its label names the oscillator's wave source,
// and a right click opens the modulation pane of the oscillator's Sine route.
class SineDoubleKnob : public DoubleKnob
{
public:
  SineDoubleKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
                 const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
                 int secondParamIdx, int modRoute, bool clampDyn, int osc, Zentaril* plug, RoutePaneOpener openPane);

  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  // 0..3 chooses the wave mode (Sine, Table, Morph, Space).
  void OnContextSelection(int itemSelected) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The label for a wave-mode value.
  static const char* WaveModeName(int waveMode);

protected:
  int mOsc = 0;
  Zentaril* mPlug = nullptr;
  RoutePaneOpener mOpenPane;
};

// The "Cosine" knob: a badge shows the oscillator's cosine mode, and a right click opens
// the modulation pane of the oscillator's Cosine route.
class CosineDoubleKnob : public DoubleKnob
{
public:
  CosineDoubleKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
                   const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
                   int secondParamIdx, int modRoute, bool clampDyn, int osc, Zentaril* plug, RoutePaneOpener openPane);

  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  // 0..3: bit 0 flip, bit 1 modulated.
  void OnContextSelection(int itemSelected) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The badge text for the two cosine flags; empty for neither.
  static const char* BadgeText(bool flip, bool modulated);
  // The badge's box at the knob's top right corner.
  iplug::igraphics::IRECT BadgeRect(const char* badge) const;

protected:
  int mOsc = 0;
  Zentaril* mPlug = nullptr;
  RoutePaneOpener mOpenPane;
};

// The "A/B" knob: in Morph mode a drag stops at the middle of the range.
class MixABDoubleKnob : public DoubleKnob
{
public:
  MixABDoubleKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
                  const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
                  int secondParamIdx, int modRoute, bool clampDyn, RightClickAction rightClickAction, int osc,
                  Zentaril* plug);

  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;

protected:
  int mOsc = 0;
  Zentaril* mPlug = nullptr;
};
