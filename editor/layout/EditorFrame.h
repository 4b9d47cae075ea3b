#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/graphics/IGraphicsConstants.h"
#include "framework/graphics/IRECT.h"

namespace iplug::igraphics
{
class IControl;
class IGraphics;
} // namespace iplug::igraphics
class EditorFrame;
class Zentaril;
struct HouseStyles;

// What a page builder is handed while the editor is built. Controls attached through
// Attach join the page's group.
struct PageBuildContext
{
  iplug::igraphics::IGraphics& g;
  Zentaril& plug;
  EditorFrame& frame;
  const HouseStyles& styles;
  const char* group;

  // Attaches the control (the editor takes ownership) and hands it back with its type.
  template <class T>
  T* Attach(T* control, int tag = iplug::igraphics::kNoTag) const
  {
    AttachToGroup(control, tag);
    return control;
  }

private:
  void AttachToGroup(iplug::igraphics::IControl* control, int tag) const;
};

// Builds the controls of one page group.
using PageBuilder = std::function<void(PageBuildContext& ctx)>;
// Builds one overlay over `bounds` (the whole editor); the frame attaches and hides it.
using OverlayBuilder =
  std::function<iplug::igraphics::IControl*(const iplug::igraphics::IRECT& bounds, Zentaril& plug)>;

// The four overlays, in the order they are attached (last, above every page).
enum class EOverlay
{
  KnobSetPane,
  SliderSetPane,
  WaveSheetPane,
  FallbackAlert
};
inline constexpr int kNumOverlays = 4;

// The page-specific reactions the frame runs when a page is shown or the editor is
// built. Each page installs its own; an empty one does nothing.
struct PageRefreshers
{
  std::function<void(int osc)> oscPageVisibility;
  std::function<void()> speedPageVisibility;
  std::function<void()> glideKnobVisibility;
  std::function<void()> tuningEditVisibility;
  std::function<void()> oscDisabledStates;
  std::function<void(int row)> userEditorRow;
  // Switches an oscillator's kind without telling the host; when empty the frame
  // writes the three parameters itself.
  std::function<void(int osc, bool on, bool isLfo, bool fixed)> oscMode;
};

// The editor side of one plug-in instance. It outlives every editor the host opens:
// it holds what builds the editor (page and overlay builders, refreshers, the title's
// address) and, while an editor is open, the pointers to the controls the plug-in needs
// to find again. The graphics object owns those controls; every pointer and list here
// is emptied at the start of each build and when the editor closes, so while no editor
// is open every list is empty and every pointer null. All calls hold the task lock.
class EditorFrame
{
public:
  static constexpr int kNumStrips = 7;
  static constexpr int kNumOscs = 6;

  explicit EditorFrame(Zentaril& plug) : mPlug(plug) {}
  // Drops the plug-in's editor hooks: the layout this frame ran installed them, and they
  // may refer to it. Destroy the frame while the plug-in's hooks still exist.
  ~EditorFrame();
  EditorFrame(const EditorFrame&) = delete;
  EditorFrame& operator=(const EditorFrame&) = delete;

  Zentaril& Plug() const { return mPlug; }

  // ---- What builds the editor (kept for the instance's life) ------------------
  // A builder for one of the eleven pages or "BOT"; false for any other group.
  bool SetPageBuilder(const char* group, PageBuilder builder);
  // The builder of a group, null when none was set.
  const PageBuilder* FindPageBuilder(const char* group) const;
  void SetOverlayBuilder(EOverlay overlay, OverlayBuilder builder);
  const OverlayBuilder& GetOverlayBuilder(EOverlay overlay) const { return mOverlayBuilders[Index(overlay)]; }

  PageRefreshers refreshers;
  std::string titleURL = "https://zentaril.example/";

  // ---- Bookkeeping of the open editor -----------------------------------------
  // The page group last shown; null while no editor is open or no page is shown.
  const char* CurrentPage() const { return mHasCurrentPage ? mCurrentPage.c_str() : nullptr; }
  void SetCurrentPage(const char* page);

  // The bottom strip's sliders (0..5 oscillators, 6 the master fader) and the captions
  // under them.
  iplug::igraphics::IControl* mStripSliders[kNumStrips] = {};
  iplug::igraphics::IControl* mStripCaptions[kNumStrips] = {};
  // Per oscillator, the controls of its page that show only while it is an LFO.
  std::vector<iplug::igraphics::IControl*> mOscLfoControls[kNumOscs];
  iplug::igraphics::IControl* mKnobSetPane = nullptr;
  iplug::igraphics::IControl* mSliderSetPane = nullptr;
  iplug::igraphics::IControl* mWaveSheetPane = nullptr;
  iplug::igraphics::IControl* mFallbackAlert = nullptr;
  iplug::igraphics::IControl*& OverlayPointer(EOverlay overlay);

  // Set by the instance's first build; never reset.
  bool mFirstLayoutDone = false;

  // A page's own lists and pointers, one record of type T per frame (value-initialised
  // on first use), dropped with the rest of the bookkeeping.
  template <class T>
  T& PageState()
  {
    if (T* found = FindPageState<T>()) return *found;
    auto state = std::make_shared<T>();
    T& ref = *state;
    mPageStates.emplace_back(std::type_index(typeid(T)), std::move(state));
    return ref;
  }
  template <class T>
  T* FindPageState() const
  {
    for (const auto& [type, state] : mPageStates)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(state.get());
    return nullptr;
  }

  // Empties every control list and clears every control pointer and the current page.
  void ForgetControls();
  // The editor is closing: the controls are about to be destroyed.
  void OnUIClose() { ForgetControls(); }

  // ---- Refreshers --------------------------------------------------------------
  void RefreshLfoVisibility(int osc);
  void RefreshOscPageVisibility(int osc);
  void RefreshSpeedPageVisibility();
  void RefreshGlideKnobVisibility();
  void RefreshTuningEditVisibility();
  void RefreshOscDisabledStates();
  void RefreshUserEditorRow(int row);
  void RefreshWaveSheetVisibility();
  void RefreshPresetBrowseUI();
  void SetOscMode(int osc, bool on, bool isLfo, bool fixed);

  // Re-places the strip sliders and captions for a page: only strips whose slider and
  // caption are both registered move. Nothing without a graphics object.
  void ResizeBottomStrip(iplug::igraphics::IGraphics* g, const char* page);

private:
  static int Index(EOverlay overlay) { return static_cast<int>(overlay); }

  Zentaril& mPlug;
  std::vector<std::pair<std::string, PageBuilder>> mPageBuilders;
  OverlayBuilder mOverlayBuilders[kNumOverlays];
  // A copy: callers pass literals, but also names of controls that die with the editor.
  std::string mCurrentPage;
  bool mHasCurrentPage = false;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> mPageStates;
};

// The oscillator's "On", "IsLFO" and "Fixed" parameters set in turn, each stored, sent to
// the host inside its own begin/value/end gesture and to the editor, and applied; an
// oscillator that becomes an LFO or is turned off loses its strip mute. Oscillators
// outside 0..5 are ignored.
void WriteOscModeParams(Zentaril& plug, int osc, bool on, bool isLfo, bool fixed);
