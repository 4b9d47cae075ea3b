#pragma once
#include <string>

#include "framework/graphics/IControl.h"

// The overlay that tells which space tables could not be had, and any other trouble the
// user must hear of (a file not written, a missing desktop program): it darkens the
// whole editor, shows a red box with a heading, the message lines and a hint, and goes
// away on any press, which reaches nothing under it. News that is no trouble (a preset
// saved) shows in the same place in a plain grey box with a gold heading.
class SpaceFallbackAlert : public iplug::igraphics::IControl
{
public:
  // bounds: the whole editor. Built hidden, with no message.
  explicit SpaceFallbackAlert(const iplug::igraphics::IRECT& bounds);

  // Replaces the message (lines separated by "\n") and shows the alert. An empty text
  // changes nothing, so a visible alert keeps what it shows.
  void ShowMessage(const std::string& text);
  // The same box for another notice under its own heading. While the alert shows
  // something else, the notice waits for that to be dismissed.
  void ShowNotice(const std::string& heading, const std::string& text);
  // The same for news that is no trouble: the plain box.
  void ShowInfo(const std::string& heading, const std::string& text);
  // The plain box shows (or would show once visible) rather than the red one.
  bool IsInfo() const { return mInfo; }
  const std::string& Message() const { return mMessage; }
  const std::string& Heading() const { return mHeading; }
  static constexpr const char* kSpaceHeading = "Space wave not found";
  // The red box: 60 % of the width and 32 % of the height, centred.
  iplug::igraphics::IRECT BoxRect() const;
  // The box as drawn: BoxRect, or, when the wrapped message does not fit it, 90 % of the
  // width and as tall as the message needs (never taller than the editor), centred.
  iplug::igraphics::IRECT BoxRectFor(iplug::igraphics::IGraphics& g) const;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  void Show(const std::string& heading, const std::string& text, bool info);
  void Queue(const std::string& heading, const std::string& text, bool info);

  std::string mHeading = kSpaceHeading;
  std::string mMessage;
  std::string mWaitingHeading;
  std::string mWaitingNotice;
  bool mInfo = false;
  bool mWaitingInfo = false;
  std::string mWaitingLines; // fallback lines that came while a notice showed
};
