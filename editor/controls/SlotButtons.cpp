/*
 * Makes each slot button select its slot, or copy and paste it from a popup menu, and marks the
 * active one with an accent. The buttons hold no selection of their own: drawing asks the plug-in
 * which slot is active, so a change of slot has to be followed by a redraw of the whole group.
 */
#include "editor/controls/SlotButtons.h"

#include "core/Zentaril.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
// The button's value back to 0 after its action, so it never stays pressed.
void Release(IControl* button)
{
  button->SetValue(0.0);
  // False asks for a redraw without running the action function again, which would otherwise call
  // itself from here.
  button->SetDirty(false);
}
} // namespace

SlotButton::SlotButton(const IRECT& bounds, const char* label, int slot, Zentaril* plug, const IVStyle& style)
  : IVButtonControl(bounds, nullptr, label, style, true, true, EVShape::Rectangle), mSlot(slot), mPlug(plug)
{
  SetActionFunction([this](IControl* caller) {
    if (mPlug)
    {
      mPlug->Slots().SetActiveSlot(mSlot);
      RedrawSlotButtonsInEditor(*mPlug);
    }
    Release(caller);
  });
  mMenu.SetFunction([this](IPopupMenu* menu) {
    if (menu) OnMenuChoice(menu->GetChosenItemIdx());
  });
}

void SlotButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Returns before the base class sees the press, so opening the menu does not switch slots.
  if (mod.R)
  {
    if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, x, y);
    return;
  }
  IVButtonControl::OnMouseDown(x, y, mod);
}

void SlotButton::OnMenuChoice(int item)
{
  if (!mPlug) return;
  // The indices follow the order of the entries in mMenu.
  if (item == 0)
    mPlug->Slots().CopySlotToClipboard(mSlot);
  else if (item == 1)
    mPlug->Slots().PasteClipboardToSlot(mSlot);
}

void SlotButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  if (mPlug && mPlug->ActiveSlot() == mSlot) DrawPresetSelectionAccent(g, mRECT);
}

void RedrawSlotButtonsInEditor(const Zentaril& plug)
{
  IGraphics* ui = plug.GetUI();
  if (!ui) return;
  for (int slot = 0; slot < Zentaril::kNumSlots; ++slot)
    if (IControl* button = ui->GetControlWithTag(kCtrlTagSlotFirst + slot)) button->SetDirty(false);
}

void DrawPresetSelectionAccent(IGraphics& g, const IRECT& r)
{
  g.DrawRect(ZentarilColors::kAccentBorder, r.GetPadded(-1.f));
  g.DrawRect(ZentarilColors::kAccentBorder, r.GetPadded(-2.f));
}
