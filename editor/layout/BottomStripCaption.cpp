/*
 * Shows either a strip's name or its slider's current level, and finds out by polling when to
 * redraw: the text it would show now is compared with the text drawn last. Nothing therefore has
 * to notify it when the pointer leaves or the value changes.
 */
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

bool StripCaption::Engaged() const
{
  const IGraphics* g = GetUI();
  // The null test also covers CurrentText, which dereferences mSlider only after this returns
  // true.
  return g && mSlider && (g->GetMouseOverControl() == mSlider || g->GetCapturedControl() == mSlider);
}

std::string StripCaption::CurrentText() const
{
  const IEditorDelegate* delegate = GetDelegate();
  const iplug::IParam* param = Engaged() && delegate ? delegate->GetParam(mSlider->GetParamIdx()) : nullptr;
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

bool StripCaption::IsDirty()
{
  if (IControl::IsDirty()) return true;
  // An idle editor asks this every pass: the level's text is made only while the
  // slider is engaged.
  if (!Engaged()) return mDrawn != mName;
  return CurrentText() != mDrawn;
}
