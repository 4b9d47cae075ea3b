#include "editor/controls/SpaceFallbackAlert.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr float kRedHue = 0.953f;
constexpr float kGoldHue = 0.12f; // the editor's gold
constexpr float kInset = 16.f;
constexpr float kHeadingBottom = 38.f; // below the box's top
constexpr float kHintTop = 32.f;       // above the box's bottom
constexpr float kWideShare = 0.9f;     // of the editor's width, for a message that does not fit

IText AlertText(float size, const IColor& color, EVAlign valign)
{
  return IText(size, color, "Roboto-Regular", EAlign::Center, valign, 0.f, DEFAULT_TEXTENTRY_BGCOLOR,
               DEFAULT_TEXTENTRY_FGCOLOR);
}

const IText& BodyText()
{
  static const IText kBody = AlertText(13.f, COLOR_WHITE, EVAlign::Middle);
  return kBody;
}

// Height of the message wrapped to `width`, as DrawMultiLineText lays it out.
float MessageHeight(IGraphics& g, const std::string& message, float width)
{
  const IText& body = BodyText();
  const size_t lines = g.LayoutMultiLineText(body, message.c_str(), width).size();
  const FontMetrics m = g.GetFonts().GetMetrics(g.GetFonts().PrimaryFont(body.mFont.c_str()), body.mSize);
  return (m.ascent - m.descent + m.lineGap) * static_cast<float>(lines) - m.lineGap;
}
} // namespace

SpaceFallbackAlert::SpaceFallbackAlert(const IRECT& bounds) : IControl(bounds) { Hide(true); }

void SpaceFallbackAlert::ShowMessage(const std::string& text)
{
  if (text.empty()) return;
  if (!IsHidden() && mHeading != kSpaceHeading)
  {
    // A notice is showing: the fallback lines follow once it is dismissed.
    mWaitingLines += (mWaitingLines.empty() ? "" : "\n") + text;
    return;
  }
  Show(kSpaceHeading, text, false);
}

void SpaceFallbackAlert::ShowNotice(const std::string& heading, const std::string& text)
{
  Queue(heading, text, false);
}

void SpaceFallbackAlert::ShowInfo(const std::string& heading, const std::string& text) { Queue(heading, text, true); }

void SpaceFallbackAlert::Queue(const std::string& heading, const std::string& text, bool info)
{
  if (text.empty()) return;
  if (!IsHidden())
  {
    mWaitingHeading = heading;
    mWaitingNotice = text;
    mWaitingInfo = info;
    return;
  }
  Show(heading, text, info);
}

void SpaceFallbackAlert::Show(const std::string& heading, const std::string& text, bool info)
{
  mHeading = heading;
  mMessage = text;
  mInfo = info;
  Hide(false);
  SetDirty(false);
}

IRECT SpaceFallbackAlert::BoxRect() const
{
  float w = 0.6f * mRECT.W();
  if (w < 1.f) w = 1.f;
  float h = 0.32f * mRECT.H();
  if (h <= 0.f) h = w;
  return mRECT.GetCentredInside(w, h);
}

IRECT SpaceFallbackAlert::BoxRectFor(IGraphics& g) const
{
  const IRECT box = BoxRect();
  const float frame = kHeadingBottom + kHintTop;
  if (MessageHeight(g, mMessage, box.W() - 2.f * kInset) <= box.H() - frame) return box;
  // Wider first, so that long lines wrap less; then as tall as the lines need, within
  // the editor.
  const float w = std::max(box.W(), kWideShare * mRECT.W());
  const float needed = frame + MessageHeight(g, mMessage, w - 2.f * kInset);
  const float h = std::max(box.H(), std::min(needed, mRECT.H() - 2.f * kInset));
  return mRECT.GetCentredInside(w, h);
}

void SpaceFallbackAlert::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& /*mod*/)
{
  Hide(true);
  SetDirty(false);
  std::string heading, text;
  bool info = false;
  if (!mWaitingNotice.empty())
  {
    heading.swap(mWaitingHeading);
    text.swap(mWaitingNotice);
    info = mWaitingInfo;
  }
  else if (!mWaitingLines.empty())
  {
    heading = kSpaceHeading;
    text.swap(mWaitingLines);
  }
  if (!text.empty()) Show(heading, text, info);
}

void SpaceFallbackAlert::Draw(IGraphics& g)
{
  static const IColor kShade(210, 0, 0, 0);
  static const IColor kBoxFill = IColor::FromHSLA(kRedHue, 0.5f, 0.3f, 0.92f);
  static const IColor kBoxOutline = IColor::FromHSLA(kRedHue, 0.5f, 0.5f, 0.75f);
  static const IText kHeading = AlertText(15.f, IColor::FromHSLA(kRedHue, 0.5f, 0.66f, 0.95f), EVAlign::Top);
  static const IText kHint = AlertText(10.f, IColor::FromHSLA(kRedHue, 0.5f, 0.66f, 0.6f), EVAlign::Bottom);
  // The plain box: the editor's own grey and gold, the page left more visible.
  static const IColor kInfoShade(150, 0, 0, 0);
  static const IColor kInfoFill(240, 40, 42, 48);
  static const IColor kInfoOutline = IColor::FromHSLA(kGoldHue, 0.5f, 0.5f, 0.8f);
  static const IText kInfoHeading = AlertText(15.f, IColor::FromHSLA(kGoldHue, 0.6f, 0.62f, 1.f), EVAlign::Top);
  static const IText kInfoHint = AlertText(10.f, IColor(150, 255, 255, 255), EVAlign::Bottom);

  g.FillRect(mInfo ? kInfoShade : kShade, mRECT);
  const IRECT box = BoxRectFor(g);
  g.FillRoundRect(mInfo ? kInfoFill : kBoxFill, box, 8.f);
  g.DrawRoundRect(mInfo ? kInfoOutline : kBoxOutline, box, 8.f, nullptr, 1.5f);
  const float l = box.L + kInset;
  const float r = box.R - kInset;
  g.DrawText(mInfo ? kInfoHeading : kHeading, mHeading.c_str(), IRECT(l, box.T + kInset, r, box.T + kHeadingBottom));
  // Long lines wrap; the box grows to hold them, and past the editor's height they run
  // on rather than being cut.
  g.DrawMultiLineText(BodyText(), mMessage.c_str(), IRECT(l, box.T + kHeadingBottom, r, box.B - kHintTop));
  g.DrawText(mInfo ? kInfoHint : kHint, "click to dismiss", IRECT(l, box.B - kHintTop, r, box.B - kInset));
}
