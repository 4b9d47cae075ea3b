#pragma once
#include <string>

#include "framework/graphics/IControl.h"

// The overlay that tells which space tables could not be had: it darkens the whole
// editor, shows a red box with a heading, the message lines and a hint, and goes
// away on any press, which reaches nothing under it.
class SpaceFallbackAlert : public iplug::igraphics::IControl
{
public:
  // bounds: the whole editor. Built hidden, with no message.
  explicit SpaceFallbackAlert(const iplug::igraphics::IRECT& bounds);

  // Replaces the message (lines separated by "\n") and shows the alert. An empty text
  // changes nothing, so a visible alert keeps what it shows.
  void ShowMessage(const std::string& text);
  // The same alert under another heading, for other things the user must know (a bank
  // that could not be imported).
  void ShowMessage(const std::string& text, const std::string& heading);
  const std::string& Message() const { return mMessage; }
  const std::string& Heading() const { return mHeading; }
  // The red box: 60 % of the width and 32 % of the height, centred.
  iplug::igraphics::IRECT BoxRect() const;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  std::string mMessage;
  std::string mHeading;
};
