#pragma once
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IVStyle.h"
#include "framework/graphics/controls/IVButtonControl.h"
#include "space/WaveBrowser.h"

class Zentaril;

// The controls of an oscillator page's wave browser. They hold no browse state: each
// draw shows the plug-in's wave browser as it stands, and each click calls one of its
// browse actions, which loads what it must and refreshes these controls itself.
// Built with a null browser they draw their frames only and ignore clicks.

// "Load": opens the oscillator's wave browser, or closes it while it is open.
class WaveLoadButton : public iplug::igraphics::IVButtonControl
{
public:
  WaveLoadButton(const iplug::igraphics::IRECT& bounds, int osc, Zentaril* plug,
                 const iplug::igraphics::IVStyle& style);
  WaveLoadButton(const iplug::igraphics::IRECT& bounds, int osc, WaveBrowser* plug,
                 const iplug::igraphics::IVStyle& style);
  ~WaveLoadButton() override;

  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  int mOsc = 0;
  WaveBrowser* mPlug = nullptr;
};

// "Tune" / "Avg": whether loads take the tune table or the average table.
class WaveLoadTuneToggle : public iplug::igraphics::IControl
{
public:
  WaveLoadTuneToggle(const iplug::igraphics::IRECT& bounds, int osc, Zentaril* plug);
  WaveLoadTuneToggle(const iplug::igraphics::IRECT& bounds, int osc, WaveBrowser* plug);
  ~WaveLoadTuneToggle() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  int mOsc = 0;
  WaveBrowser* mPlug = nullptr;
};

// The category menu: "Cosmic" or "Earth".
class WaveTopMenu : public iplug::igraphics::IControl
{
public:
  WaveTopMenu(const iplug::igraphics::IRECT& bounds, int osc, Zentaril* plug);
  WaveTopMenu(const iplug::igraphics::IRECT& bounds, int osc, WaveBrowser* plug);
  ~WaveTopMenu() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* selectedMenu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  const iplug::igraphics::IPopupMenu& Menu() const { return mMenu; }
  // The text the control shows.
  std::string Caption() const;

private:
  int mOsc = 0;
  WaveBrowser* mPlug = nullptr;
  iplug::igraphics::IPopupMenu mMenu;
};

// The menu of the modulator laws of the category, or of the waves of the current law.
class WaveListMenu : public iplug::igraphics::IControl
{
public:
  WaveListMenu(const iplug::igraphics::IRECT& bounds, int osc, bool isModList, Zentaril* plug);
  WaveListMenu(const iplug::igraphics::IRECT& bounds, int osc, bool isModList, WaveBrowser* plug);
  ~WaveListMenu() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* selectedMenu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  const iplug::igraphics::IPopupMenu& Menu() const { return mMenu; }
  std::string Caption() const;

private:
  int mOsc = 0;
  bool mIsModList = false;
  WaveBrowser* mPlug = nullptr;
  iplug::igraphics::IPopupMenu mMenu;
};

// One of 16 buttons of the modulator row or of the wave row; the wave row shows the
// page of 16 that holds the current wave.
class WaveQuickButton : public iplug::igraphics::IControl
{
public:
  static constexpr size_t kMaxLabelBytes = 10;

  WaveQuickButton(const iplug::igraphics::IRECT& bounds, int osc, int index, bool isModRow, Zentaril* plug);
  WaveQuickButton(const iplug::igraphics::IRECT& bounds, int osc, int index, bool isModRow, WaveBrowser* plug);
  ~WaveQuickButton() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The list position the button stands for.
  int Target() const;
  bool IsCurrent() const;
  std::string Label() const;

private:
  int mOsc = 0;
  int mIndex = 0;
  bool mIsModRow = false;
  WaveBrowser* mPlug = nullptr;
};

// "<" or ">": steps through the waves, across laws at either end.
class WaveArrowButton : public iplug::igraphics::IVButtonControl
{
public:
  WaveArrowButton(const iplug::igraphics::IRECT& bounds, int osc, int step, const char* label, Zentaril* plug,
                  const iplug::igraphics::IVStyle& style);
  WaveArrowButton(const iplug::igraphics::IRECT& bounds, int osc, int step, const char* label, WaveBrowser* plug,
                  const iplug::igraphics::IVStyle& style);
  ~WaveArrowButton() override;
};
