#include "editor/layout/BottomStripCaption.h"

#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

StripCaption::StripCaption(const IRECT& bounds, std::string name, const IControl* slider, const IText& text)
  : IControl(bounds), mName(std::move(name)), mSlider(slider), mDrawn(mName)
{
  mText = text;
  mIgnoreMouse = true;
}

std::string StripCaption::CurrentText() const
{
  const IGraphics* g = GetUI();
  const bool engaged = g && mSlider && (g->GetMouseOverControl() == mSlider || g->GetCapturedControl() == mSlider);
  const IEditorDelegate* delegate = GetDelegate();
  const iplug::IParam* param = engaged && delegate ? delegate->GetParam(mSlider->GetParamIdx()) : nullptr;
  if (!param) return mName;
  std::string level;
  param->GetDisplayWithLabel(param->Value(), false, level);
  return level;
}

void StripCaption::Draw(IGraphics& g)
{
  mDrawn = CurrentText();
  g.DrawText(mText, mDrawn.c_str(), mRECT, &mBlend);
}

bool StripCaption::IsDirty() { return IControl::IsDirty() || CurrentText() != mDrawn; }
