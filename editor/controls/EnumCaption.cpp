/*
 * Shows the text of an enumerated parameter and turns a click into a popup menu, then the chosen
 * row into a parameter edit. BuildMenu fills the menu and the list of values behind its rows
 * together, and the selection handler relies on that list to translate a row back. The text is
 * read from the parameter at each draw, so the caption keeps no value of its own.
 */
#include "editor/controls/EnumCaption.h"

#include "core/Zentaril.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

namespace
{
// The remainder keeps the shift below 32, beyond which it would be undefined. Values 32 apart
// share a bit: 33 reads bit 1.
bool MaskHas(uint32_t mask, int value) { return ((mask >> (static_cast<unsigned>(value) % 32u)) & 1u) != 0; }
} // namespace

SpaceEnumCaption::SpaceEnumCaption(const IRECT& bounds, const IText& text, int paramIdx, Zentaril* plug,
                                   DisabledMaskFunc disabledMask, bool hideDisabled)
  : ITextControl(bounds, "", text, COLOR_TRANSPARENT), mHideDisabled(hideDisabled), mParamIdx(paramIdx), mPlug(plug),
    mDisabledMask(std::move(disabledMask))
{
  // The caption has to receive clicks to open its menu.
  mIgnoreMouse = false;
}

IPopupMenu& SpaceEnumCaption::BuildMenu()
{
  const uint32_t mask = mDisabledMask ? mDisabledMask() : 0u;
  mMenu.Clear();
  mMenu.SetChosenItemIdx(-1);
  mItemValues.clear();
  const iplug::IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
  if (!param) return mMenu;
  const int current = static_cast<int>(param->Value());
  for (int i = 0; i < param->NDisplayTexts(); ++i)
  {
    const bool disabled = MaskHas(mask, i);
    if (disabled && mHideDisabled) continue;
    const char* text = param->GetDisplayTextAtIdx(i);
    int flags = i == current ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags;
    if (disabled) flags |= IPopupMenu::Item::kDisabled;
    mMenu.AddItem(text ? text : "", -1, flags);
    // Hidden values make rows and values drift apart: if value 1 of 0..3 is hidden, rows 0, 1, 2
    // stand for 0, 2, 3.
    mItemValues.push_back(i);
  }
  return mMenu;
}

void SpaceEnumCaption::OnMouseDown(float x, float y, const IMouseMod&)
{
  BuildMenu();
  if (IGraphics* g = GetUI()) g->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y));
}

void SpaceEnumCaption::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // A menu closed without a choice arrives as null.
  if (!menu || !mPlug) return;
  const int chosen = menu->GetChosenItemIdx();
  if (chosen < 0 || chosen >= static_cast<int>(mItemValues.size())) return;
  const int value = mItemValues[static_cast<size_t>(chosen)];
  // The mask is asked again: it may have changed while the menu was open.
  if (mDisabledMask && MaskHas(mDisabledMask(), value)) return;
  const iplug::IParam* param = mPlug->GetParam(mParamIdx);
  if (!param) return;
  const double normalized = param->ToNormalized(static_cast<double>(value));
  mPlug->SetParameterValue(mParamIdx, normalized);
  mPlug->SendParameterValueFromDelegate(mParamIdx, normalized, true);
  SetDirty(false);
}

void SpaceEnumCaption::Draw(IGraphics& g)
{
  const iplug::IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
  const char* text = param ? param->GetDisplayText(static_cast<double>(static_cast<int>(param->Value()))) : nullptr;
  SetStr(text ? text : "");
  ITextControl::Draw(g);
}
