#pragma once
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/IVButtonControl.h"

class Zentaril;

// Control tags of the slot buttons "A", "B" and "C" on the main page.
inline constexpr int kCtrlTagSlotFirst = 1;

// One of the three slot buttons: a press makes its slot the active one; a right-button
// press opens "Copy" / "Paste" for the instance's slot clipboard. Shows the double
// accent while its slot is active.
class SlotButton : public iplug::igraphics::IVButtonControl
{
public:
  SlotButton(const iplug::igraphics::IRECT& bounds, const char* label, int slot, Zentaril* plug,
             const iplug::igraphics::IVStyle& style);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  int Slot() const { return mSlot; }
  iplug::igraphics::IPopupMenu& Menu() { return mMenu; }

private:
  void OnMenuChoice(int item);

  int mSlot = 0;
  Zentaril* mPlug = nullptr;
  iplug::igraphics::IPopupMenu mMenu{"", 0, false, {"Copy", "Paste"}};
};

// Redraws the three slot buttons of the open editor; nothing while it is closed.
void RedrawSlotButtonsInEditor(const Zentaril& plug);

// The two 1-pixel outlines in the selection accent, r shrunk by 1 and by 2, that mark
// the active slot, the open browser and the selected quick buttons.
void DrawPresetSelectionAccent(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r);
