#pragma once
#include <functional>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVButtonControl.h"

class Zentaril;
class OscPageViews;

// One of the three view buttons of an oscillator page ("Table"/"Morph"/"Space",
// "ADSR", "KeyS"): a press selects its view (the framework button's own press
// handling does not run); it draws pressed, with the active accent, while its view is
// the oscillator's stored page view.
class OscPageViewButton : public iplug::igraphics::IVButtonControl
{
public:
  OscPageViewButton(const iplug::igraphics::IRECT& bounds, int osc, int view, const char* label, OscPageViews* views,
                    const iplug::igraphics::IVStyle& style);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  int GetOsc() const { return mOsc; }
  int GetView() const { return mView; }

private:
  int mOsc;
  int mView;
  OscPageViews* mViews;
};

// The oscillator page's title: names the oscillator's kind ("Oscillator 2 ▾",
// "Osc 2 Fix ▾", "LFO 5 ▾", "Osc 2 Off ▾") and opens its mode menu when clicked. The
// page fills the menu; the choice goes to the function given at construction.
class OscTitleToggle : public iplug::igraphics::ITextControl
{
public:
  // Runs with the menu once an item was chosen (or the menu was dismissed).
  using MenuChoiceFunc = std::function<void(iplug::igraphics::IPopupMenu* menu, int osc)>;

  OscTitleToggle(const iplug::igraphics::IRECT& bounds, int osc, Zentaril* plug, const iplug::igraphics::IText& text,
                 bool canBeLfo, MenuChoiceFunc onChoice = nullptr);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The title for the oscillator's current "On", "IsLFO" and "Fixed" parameters.
  static std::string TitleFor(int osc, bool on, bool isLfo, bool fixed, bool canBeLfo);

  iplug::igraphics::IPopupMenu& Menu() { return mMenu; }
  int GetOsc() const { return mOsc; }
  // The menu item of the oscillator's current mode, the one the menu ticks.
  int CurrentItem() const;

  int mOsc;
  Zentaril* mPlug;
  bool mCanBeLfo;

private:
  iplug::igraphics::IPopupMenu mMenu{"", 0, false};
};
