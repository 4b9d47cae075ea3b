/*
 * Keeps the inherited text string in step with the parameter's display text and opens a prompt on
 * a click. UpdateStr is the single place that builds the string; initialising, marking dirty and
 * drawing all go through it.
 */
#include "framework/graphics/controls/ICaptionControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& text, const IColor& bgColor,
                                 bool showParamLabel)
  : ITextControl(bounds, "", text, bgColor), mShowParamLabel(showParamLabel)
{
  SetParamIdx(paramIdx);
  mIgnoreMouse = false;
}

void ICaptionControl::OnInit() { UpdateStr(); }

void ICaptionControl::UpdateStr()
{
  const IParam* param = GetParam();
  // Without a parameter the previous text stays.
  if (!param) return;
  std::string display;
  param->GetDisplay(param->FromNormalized(GetValue()), false, display);
  if (mShowParamLabel && param->GetLabel()[0]) display += std::string(" ") + param->GetLabel();
  mStr = display;
}

void ICaptionControl::SetDirty(bool triggerAction, int valIdx)
{
  UpdateStr();
  IControl::SetDirty(triggerAction, valIdx);
}

void ICaptionControl::Draw(IGraphics& g)
{
  // Rebuilt on each draw, so a change that did not pass through SetDirty still shows.
  UpdateStr();
  ITextControl::Draw(g);
}

void ICaptionControl::OnMouseDown(float, float, const IMouseMod& mod)
{
  if (mod.L || mod.R) PromptUserInput(mRECT, 0);
}
} // namespace iplug::igraphics
