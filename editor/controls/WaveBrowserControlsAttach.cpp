/*
 * Builds the wave browser controls of one oscillator page and later switches them between hidden
 * and shown. The builder creates each control hidden, hands it to the graphics context, which owns
 * it from then on, and returns a set of borrowed pointers. The show function takes that set
 * together with the browse state. A null load pointer marks a set that was never built, and both
 * functions that read a set test it first.
 */
#include "editor/controls/WaveBrowserControlsAttach.h"

#include "core/Zentaril.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kButtons = WaveBrowser::kQuickButtons;
constexpr float kRowLeft = 15.f;
constexpr float kRowRight = 785.f;
constexpr float kColumnWidth = (kRowRight - kRowLeft) / kButtons;

// Column i of a quick-button band, shrunk by half a pixel on every side.
IRECT QuickButtonRect(float bandTop, float bandBottom, int i)
{
  const float left = kRowLeft + kColumnWidth * static_cast<float>(i);
  return IRECT(left + 0.5f, bandTop + 0.5f, left + kColumnWidth - 0.5f, bandBottom - 0.5f);
}

template <typename T>
T* Attach(IGraphics& g, T* control, const char* group)
{
  // Hidden before it is attached, so no control can appear until ShowWaveBrowserControls turns it
  // on.
  control->Hide(true);
  g.AttachControl(control, kNoTag, group);
  return control;
}
} // namespace

std::vector<IControl*> WaveBrowserControlSet::All() const
{
  std::vector<IControl*> all;
  // One test covers the whole set, because the builder fills all the pointers or none of them.
  if (!load) return all;
  all.push_back(load);
  all.push_back(tune);
  all.push_back(top);
  all.insert(all.end(), modButtons, modButtons + kButtons);
  all.push_back(modMenu);
  all.insert(all.end(), waveButtons, waveButtons + kButtons);
  all.push_back(waveMenu);
  all.push_back(prev);
  all.push_back(next);
  return all;
}

WaveBrowserControlSet AttachWaveBrowserControls(IGraphics& g, int osc, WaveBrowser* plug,
                                                const IVStyle& smallButtonStyle, const char* group)
{
  WaveBrowserControlSet set;
  set.load = Attach(g, new WaveLoadButton(IRECT(253.f, 184.5f, 295.f, 205.5f), osc, plug, smallButtonStyle), group);
  set.tune = Attach(g, new WaveLoadTuneToggle(IRECT(736.f, 262.5f, 778.f, 283.5f), osc, plug), group);
  // The rows from this menu down are 21 units high and meet edge to edge, from 283.5 to 409.5, so
  // moving one means shifting those below it.
  set.top = Attach(g, new WaveTopMenu(IRECT(kRowLeft, 283.5f, kRowRight, 304.5f), osc, plug), group);
  for (int i = 0; i < kButtons; ++i)
    set.modButtons[i] = Attach(g, new WaveQuickButton(QuickButtonRect(304.5f, 325.5f, i), osc, i, true, plug), group);
  set.modMenu = Attach(g, new WaveListMenu(IRECT(kRowLeft, 325.5f, kRowRight, 346.5f), osc, true, plug), group);
  for (int i = 0; i < kButtons; ++i)
    set.waveButtons[i] = Attach(g, new WaveQuickButton(QuickButtonRect(346.5f, 367.5f, i), osc, i, false, plug), group);
  set.waveMenu = Attach(g, new WaveListMenu(IRECT(kRowLeft, 367.5f, kRowRight, 388.5f), osc, false, plug), group);
  set.prev =
    Attach(g, new WaveArrowButton(IRECT(22.f, 388.5f, 64.f, 409.5f), osc, -1, "<", plug, smallButtonStyle), group);
  set.next =
    Attach(g, new WaveArrowButton(IRECT(736.f, 388.5f, 778.f, 409.5f), osc, 1, ">", plug, smallButtonStyle), group);
  return set;
}

WaveBrowserControlSet AttachWaveBrowserControls(IGraphics& g, int osc, Zentaril* plug, const IVStyle& smallButtonStyle,
                                                const char* group)
{
  return AttachWaveBrowserControls(g, osc, plug ? &plug->Waves() : nullptr, smallButtonStyle, group);
}

void ShowWaveBrowserControls(const WaveBrowserControlSet& set, const WaveBrowseControlsState& state)
{
  if (!set.load) return;
  auto show = [](IControl* c, bool on) {
    c->Hide(!on);
    // False asks for a redraw without running the control's action or sending a parameter value.
    c->SetDirty(false);
  };
  show(set.load, state.visible);
  for (IControl* c :
       {static_cast<IControl*>(set.tune), static_cast<IControl*>(set.top), static_cast<IControl*>(set.modMenu),
        static_cast<IControl*>(set.waveMenu), static_cast<IControl*>(set.prev), static_cast<IControl*>(set.next)})
    show(c, state.shown);
  for (int i = 0; i < kButtons; ++i)
  {
    // With modButtons at 3, columns 0 to 2 show and the rest hide; with the browser closed they
    // all hide, whatever the counts.
    show(set.modButtons[i], state.shown && i < state.modButtons);
    show(set.waveButtons[i], state.shown && i < state.waveButtons);
  }
}
