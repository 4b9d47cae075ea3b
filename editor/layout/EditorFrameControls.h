#pragma once
#include <string>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVButtonControl.h"

class EditorFrame;

// The frame's page button: a click shows its page, or, as a toggle while its page is
// shown, the main page. It draws pressed with the active-page accent while its page is
// shown. With an index it has a context menu on the right button: an oscillator's
// (0..5) or the master envelope's (above 5); with a negative index a right click acts
// like a left one.
class PageNavButton : public iplug::igraphics::IVButtonControl
{
public:
  // `page` is kept, not copied: pass a string that outlives the button.
  PageNavButton(const iplug::igraphics::IRECT& bounds, const char* label, const char* page, EditorFrame* frame,
                const iplug::igraphics::IVStyle& style, int index, bool toggle);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  const char* Page() const { return mPage; }
  iplug::igraphics::IPopupMenu& Menu() { return mMenu; }

private:
  const char* mPage;
  EditorFrame* mFrame;
  int mIndex;
  bool mToggle;
  iplug::igraphics::IPopupMenu mMenu;
};

// The items of a navigation context menu: an oscillator's kinds and its copy and paste
// for an index 0..5 ("LFO" only from the fourth oscillator on), the master envelope's
// copy and paste above 5, nothing below 0.
void FillNavContextMenu(iplug::igraphics::IPopupMenu& menu, int index);

// Acts on the chosen item of a navigation context menu for oscillator `index` (0..5) or,
// above 5, the master envelope. A missing menu, frame or chosen item, or an item that
// matches no action, does nothing.
void ApplyNavContextSelection(iplug::igraphics::IPopupMenu* menu, int index, EditorFrame* frame);

// The editor's title: a text that opens the product's web page when clicked and shows
// the hand cursor while the pointer is over it.
class TitleLinkControl : public iplug::igraphics::ITextControl
{
public:
  TitleLinkControl(const iplug::igraphics::IRECT& bounds, const char* str, const iplug::igraphics::IText& text,
                   std::string url);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;

  const std::string& URL() const { return mURL; }

private:
  std::string mURL;
};
