/*
 * Shows a parameter's current value on a button and lets the user pick another from a popup menu.
 * A press fills mChoices and mMenu in the same order, and the selection callback uses the chosen
 * item's index to look up the normalized value. Both lists therefore have to stay unchanged while
 * the menu is open.
 */
#include "framework/graphics/controls/IVMenuButtonControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
IVMenuButtonControl::IVMenuButtonControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                                         EVShape shape)
  : IControl(bounds, paramIdx), IVectorBase(style, false, true)
{
  mText = style.valueText;
  mShape = shape;
  AttachIControl(this, label);
}

void IVMenuButtonControl::OnInit() { OnResize(); }

void IVMenuButtonControl::OnResize()
{
  SetTargetRECT(MakeRects(mRECT, true));
  SetDirty(false);
}

void IVMenuButtonControl::Draw(IGraphics& g)
{
  mValueStr.clear();
  // The text is cleared first, so without a parameter the button shows no old value; the
  // normalized value is converted to the parameter's range before formatting.
  if (const IParam* param = GetParam()) param->GetDisplay(param->FromNormalized(GetValue()), false, mValueStr);
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
  DrawValue(g, false);
}

void IVMenuButtonControl::DrawWidget(IGraphics& g)
{
  // The button looks pressed for as long as the UI reports its menu as the open one.
  DrawPressableShape(g, mShape, mWidgetBounds, GetUI() && GetUI()->GetControlInPopupMenu() == this, mMouseIsOver,
                     IsDisabled());
}

void IVMenuButtonControl::OnMouseDown(float, float, const IMouseMod&)
{
  const IParam* param = GetParam();
  if (!param || !GetUI()) return;
  // Rebuilt on each press, so the menu follows the parameter's present set of choices.
  mChoices = ParamChoices(*param);
  mMenu.Clear();
  const int current = ClosestChoice(mChoices, GetValue());
  for (int i = 0; i < static_cast<int>(mChoices.size()); ++i)
    mMenu.AddItem(mChoices[static_cast<size_t>(i)].text.c_str())->SetChecked(i == current);
  // With no choices there is nothing to pick, so no menu opens.
  if (mMenu.NItems() > 0) GetUI()->CreatePopupMenu(*this, mMenu, mWidgetBounds, 0);
}

void IVMenuButtonControl::OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx)
{
  // Any other menu pointer means nothing was chosen here; the redraw takes away the pressed look.
  if (selectedMenu != &mMenu)
  {
    SetDirty(false);
    return;
  }
  const int chosen = selectedMenu->GetChosenItemIdx();
  // The index is checked before the lookup, so a menu closed without a choice leaves the value
  // alone.
  if (chosen >= 0 && chosen < static_cast<int>(mChoices.size()))
    SetValueFromUserInput(mChoices[static_cast<size_t>(chosen)].normalized, valIdx < 0 ? 0 : valIdx);
  else
    SetDirty(false);
}
} // namespace iplug::igraphics
