#pragma once
#include <string>

#include "framework/graphics/IControl.h"

// The caption under a strip slider: its name ("Osc1".."Osc6", "Master"), replaced by
// the slider's level while the pointer is over the slider or drags it. It takes no
// clicks.
class StripCaption : public iplug::igraphics::IControl
{
public:
  StripCaption(const iplug::igraphics::IRECT& bounds, std::string name, const iplug::igraphics::IControl* slider,
               const iplug::igraphics::IText& text);

  void Draw(iplug::igraphics::IGraphics& g) override;
  // Dirty whenever the text it would draw differs from the one it drew last.
  bool IsDirty() override;
  bool PollsDirty() const override { return true; }

  // The name, or the level while the slider is hovered or held.
  std::string CurrentText() const;

private:
  // The pointer is over the slider or drags it.
  bool Engaged() const;

  std::string mName;
  const iplug::igraphics::IControl* mSlider;
  std::string mDrawn;
};
