/*
 * Draws a string over a filled box and can fit the control's rectangle to that string. SetStr and
 * SetStrFmt feed one stored string, which Draw renders through a cached layer keyed by what the
 * picture depends on. Setters that change something mark the control dirty with false, which asks
 * for a redraw only.
 */
#include "framework/graphics/controls/ITextControl.h"

#include <cstdarg>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LayerKey.h"

namespace iplug::igraphics
{
ITextControl::ITextControl(const IRECT& bounds, const char* str, const IText& text, const IColor& bgColor,
                           bool setBoundsBasedOnStr)
  : IControl(bounds), mStr(str ? str : ""), mBGColor(bgColor), mSetBoundsBasedOnStr(setBoundsBasedOnStr)
{
  mText = text;
  mIgnoreMouse = true;
}

void ITextControl::OnInit()
{
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
}

void ITextControl::Draw(IGraphics& g)
{
  // A caption rarely changes: its glyphs are drawn once and then copied.
  LayerKey key;
  // Every property the lambda below draws from must be in this key, or changing it would leave the
  // old layer on screen.
  key.Add(mStr).Add(mText.mSize).Add(mText.mFGColor).Add(mText.mFont).Add(static_cast<int>(mText.mAlign));
  key.Add(static_cast<int>(mText.mVAlign)).Add(mText.mAngle).Add(mBGColor).Add(mBlend.mWeight);
  g.DrawCachedLayer(this, 0, mRECT, key.Value(), &mBlend, [&] {
    g.FillRect(mBGColor, mRECT, &mBlend);
    if (!mStr.empty()) g.DrawText(mText, mStr.c_str(), mRECT, &mBlend);
  });
}

void ITextControl::SetStr(const char* str)
{
  // Copying first lets str point into mStr itself, as the result of GetStr() does.
  const std::string next = str ? str : "";
  if (next == mStr) return;
  mStr = next;
  if (mSetBoundsBasedOnStr) SetBoundsBasedOnStr();
  SetDirty(false);
}

void ITextControl::SetStrFmt(int maxLength, const char* fmt, ...)
{
  if (!fmt || maxLength <= 0) return;
  // One extra byte holds the terminator: with maxLength 5, formatting 1234567 stores "12345".
  std::vector<char> buffer(static_cast<size_t>(maxLength) + 1, '\0');
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
  va_end(args);
  SetStr(buffer.data());
}

void ITextControl::SetBoxColor(const IColor& color)
{
  mBGColor = color;
  SetDirty(false);
}

void ITextControl::SetText(const IText& text)
{
  mText = text;
  SetDirty(false);
}

void ITextControl::SetBoundsBasedOnStr()
{
  // Measuring needs the graphics context, so fitting waits for OnInit instead of running in the
  // constructor.
  IGraphics* g = GetUI();
  if (!g) return;
  IRECT r = mRECT;
  g->MeasureText(mText, mStr.c_str(), r);
  SetTargetAndDrawRECTs(r);
}
} // namespace iplug::igraphics
