/*
 * Shows a set of values as tabs and sets the value of the one clicked. BuildTabs fills the labels
 * and values, then OnResize makes one rectangle per label, so the three lists share an index and
 * must be rebuilt in that order. The selected tab is not stored but worked out from the current
 * value, so it follows changes made elsewhere.
 */
#include "framework/graphics/controls/IVTabSwitchControl.h"

#include <cmath>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

namespace iplug::igraphics
{
IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, int paramIdx,
                                       const std::initializer_list<const char*>& options, const char* label,
                                       const IVStyle& style, EVShape shape, EDirection direction)
  : IControl(bounds, paramIdx), IVectorBase(style, false, false), mDirection(direction)
{
  // A null option becomes an empty label, which keeps the later ones at their positions.
  for (const char* o : options) mOptions.emplace_back(o ? o : "");
  mText = style.valueText;
  mShape = shape;
  AttachIControl(this, label);
}

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, IActionFunction actionFunc,
                                       const std::initializer_list<const char*>& options, const char* label,
                                       const IVStyle& style, EVShape shape, EDirection direction)
  : IVTabSwitchControl(bounds, kNoParameter, options, label, style, shape, direction)
{
  SetActionFunction(std::move(actionFunc));
}

void IVTabSwitchControl::BuildTabs()
{
  mTabLabels.clear();
  mTabValues.clear();
  const IParam* param = GetParam();
  std::vector<ParamChoice> choices;
  if (param) choices = ParamChoices(*param);
  // The parameter's choices decide how many tabs there are. Options only rename them by position:
  // with 3 choices and 2 options, the third tab shows the parameter's own text, and options beyond
  // the last choice are not used.
  if (!choices.empty())
  {
    for (size_t i = 0; i < choices.size(); ++i)
    {
      mTabLabels.push_back(i < mOptions.size() ? mOptions[i] : choices[i].text);
      mTabValues.push_back(choices[i].normalized);
    }
    return;
  }
  const size_t n = mOptions.size();
  for (size_t i = 0; i < n; ++i)
  {
    mTabLabels.push_back(mOptions[i]);
    // Without choices the options are spread evenly over 0 to 1: three give 0, 0.5 and 1. A single
    // option gets 0, which avoids dividing by zero.
    mTabValues.push_back(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
  }
}

void IVTabSwitchControl::OnInit()
{
  // Must come before OnResize, which takes the number of tabs from the labels.
  BuildTabs();
  OnResize();
}

void IVTabSwitchControl::OnResize()
{
  // Tabs share the widget area; the value area is not used.
  mStyle.showValue = false;
  SetTargetRECT(MakeRects(mRECT));
  mTabRects.clear();
  const int n = NTabs();
  for (int i = 0; i < n; ++i)
    mTabRects.push_back(mDirection == EDirection::Horizontal ? mWidgetBounds.SubRectHorizontal(n, i)
                                                             : mWidgetBounds.SubRectVertical(n, i));
  SetDirty(false);
}

// Picks the tab whose value is nearest, so a value between two tabs still selects one. The strict
// comparison gives a tie to the earlier tab: with 0, 0.5 and 1, a value of 0.25 selects tab 0.
// With no tabs the result is -1.
int IVTabSwitchControl::GetSelectedIdx() const
{
  int best = -1;
  double bestDistance = 0.0;
  for (int i = 0; i < static_cast<int>(mTabValues.size()); ++i)
  {
    const double d = std::fabs(mTabValues[static_cast<size_t>(i)] - GetValue());
    if (best < 0 || d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int IVTabSwitchControl::GetTabIdxForPos(float x, float y) const
{
  for (int i = 0; i < static_cast<int>(mTabRects.size()); ++i)
    if (mTabRects[static_cast<size_t>(i)].Contains(x, y)) return i;
  return -1;
}

// Only the tabs react; the label area does not.
bool IVTabSwitchControl::IsHit(float x, float y) const { return GetTabIdxForPos(x, y) >= 0; }

void IVTabSwitchControl::Draw(IGraphics& g)
{
  DrawBackground(g, mRECT);
  DrawWidget(g);
  DrawLabel(g);
}

void IVTabSwitchControl::DrawWidget(IGraphics& g)
{
  const int selected = GetSelectedIdx();
  for (int i = 0; i < static_cast<int>(mTabRects.size()); ++i)
  {
    const IRECT& r = mTabRects[static_cast<size_t>(i)];
    DrawPressableShape(g, mShape, r, i == selected, false, IsDisabled());
    g.DrawText(mStyle.valueText, mTabLabels[static_cast<size_t>(i)].c_str(), r, &mBlend);
  }
}

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // With mod.R set and a parameter present, the value is typed into a prompt instead of taken from
  // the tab.
  if (mod.R && GetParam())
  {
    PromptUserInput(0);
    return;
  }
  const int idx = GetTabIdxForPos(x, y);
  if (idx < 0) return;
  // Sends the tab's stored value, so the nearest-value search then finds this same tab, or an
  // earlier one with an equal value.
  SetValueFromUserInput(mTabValues[static_cast<size_t>(idx)], 0);
}
} // namespace iplug::igraphics
