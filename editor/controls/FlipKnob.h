#pragma once
#include "editor/controls/HouseKnob.h"

class Zentaril;

// The Speed page's "Mix" knob: a right click toggles the section's mix flip, and a
// "-" sign marks the flipped state.
class MixFlipKnob : public HouseSmall
{
public:
  MixFlipKnob(const iplug::igraphics::IRECT& bounds, int paramIdx, const char* label,
              const iplug::igraphics::IVStyle& style, float startAngle, float endAngle, float anchorAngle,
              Zentaril* plug);

  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override;
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  bool IsFlipped() const;

private:
  Zentaril* mPlug = nullptr;
};
