#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/ITextControl.h"

class Zentaril;

// The current text of an enumerated parameter; a click offers every value in a popup
// menu, in which the values a page-supplied mask marks are disabled (or left out).
// Choosing a value is a user edit of the parameter, as from a knob.
class SpaceEnumCaption : public iplug::igraphics::ITextControl
{
public:
  // Bit v set: value v cannot be chosen.
  using DisabledMaskFunc = std::function<uint32_t()>;

  SpaceEnumCaption(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IText& text, int paramIdx,
                   Zentaril* plug, DisabledMaskFunc disabledMask = nullptr, bool hideDisabled = false);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // Fills the menu for the parameter's current value and returns it (what a click shows).
  iplug::igraphics::IPopupMenu& BuildMenu();
  const iplug::igraphics::IPopupMenu& Menu() const { return mMenu; }

  bool mHideDisabled = false;
  // The parameter value of each item of the menu last built.
  std::vector<int> mItemValues;
  int mParamIdx = -1;
  Zentaril* mPlug = nullptr;
  DisabledMaskFunc mDisabledMask;

private:
  iplug::igraphics::IPopupMenu mMenu{"", 0, false};
};
