#pragma once
#include <string>

#include "framework/graphics/IGraphicsCairo.h"

namespace edtest
{
inline const iplug::igraphics::IMouseMod kLeft{true};
inline const iplug::igraphics::IMouseMod kRight{false, true};

// A user's hands on an off-screen editor: presses, drags, keys and menu choices by
// editor coordinates, and the editor's image read back or written as PNG.
class EditorInput
{
public:
  explicit EditorInput(iplug::igraphics::IGraphicsCairo* g = nullptr) : mG(g) {}
  void Bind(iplug::igraphics::IGraphicsCairo* g) { mG = g; }
  iplug::igraphics::IGraphicsCairo& G() const { return *mG; }

  void Click(float x, float y, const iplug::igraphics::IMouseMod& mod = kLeft) const;
  void RightClick(float x, float y) const { Click(x, y, kRight); }
  void ClickCentre(const iplug::igraphics::IControl* c, const iplug::igraphics::IMouseMod& mod = kLeft) const;
  void DoubleClick(float x, float y) const;
  void Drag(float x0, float y0, float x1, float y1) const;
  // The pointer moves to (x, y) with no button held.
  void Hover(float x, float y) const;
  void Wheel(float x, float y, float delta) const;

  // A key press at a point far from every control, so only the key handler or an open
  // menu or text entry takes it.
  bool Key(int vk, bool up = false) const;
  // Replaces what the open text entry holds by `text` and commits it with Return.
  void TypeEntry(const std::string& text) const;

  // The in-window menu.
  bool MenuOpen() const;
  // Clicks item `item` of panel `panel`; false when it has no rectangle (not shown).
  bool ChooseMenuItem(int item, int panel = 0) const;
  // Clicks the item with this text, scrolling the menu there first when it must.
  bool ChooseMenuItem(const char* text, int panel = 0) const;

  // Draws everything afresh and marks every control clean.
  void Paint() const;
  // Paints and writes the image to `name`.png in the test output folder; the path.
  std::string WritePNG(const std::string& name) const;

private:
  iplug::igraphics::IGraphicsCairo* mG;
};

// The folder the editor tests write their images to (made on first use).
std::string TestOutputDir();
} // namespace edtest
