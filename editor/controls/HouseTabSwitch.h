#pragma once
#include "framework/graphics/controls/IVTabSwitchControl.h"

// A tab switch whose chosen tab reads at a glance: filled in gold with dark text and the
// active-page accent, the others as the framework draws them.
class HouseTabSwitch : public iplug::igraphics::IVTabSwitchControl
{
public:
  using IVTabSwitchControl::IVTabSwitchControl;

  void DrawWidget(iplug::igraphics::IGraphics& g) override;
  // The rectangle of tab i, empty outside.
  iplug::igraphics::IRECT TabRect(int i) const;
};
