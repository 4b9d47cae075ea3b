#pragma once
#include <vector>

#include "framework/graphics/IControl.h"
#include "space/WaveBrowser.h"

class Zentaril;

// The table view of the wave library catalogue. Browse mode (an oscillator's wave
// browser is open): a modal sheet listing every entry, below the oscillator page's wave
// browser rows, which stay visible and take their own clicks; the rest of the editor
// is dimmed and a click there closes the browser. Compact
// mode (the current page shows a Space oscillator's wave view): a small table across
// the page listing the oscillator's current wave or its stacked waves. A click loads a
// wave, a Shift-click adds it to or removes it from the oscillator's stack; a click on
// a header sorts. The mode is decided afresh at every draw and click; without a
// browser the sheet draws nothing and ignores clicks.
class WaveSheetPane : public iplug::igraphics::IControl
{
public:
  static constexpr int kCompactRowHeight = 21;
  static constexpr int kBrowseRowHeight = 24;

  WaveSheetPane(const iplug::igraphics::IRECT& bounds, Zentaril* plug);
  WaveSheetPane(const iplug::igraphics::IRECT& bounds, WaveBrowser* browser);
  ~WaveSheetPane() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float d) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  bool IsHit(float x, float y) const override;

  // Rebuilds the rows for the current mode, sorts them and clamps the scroll.
  void BuildView();
  iplug::igraphics::IRECT Panel() const;
  iplug::igraphics::IRECT BodyRect() const;

  // What the sheet shows, for the layout and for checks.
  bool BrowseMode() const;
  // The oscillator the sheet acts on; -1 when neither mode holds.
  int ActingOsc() const;
  iplug::igraphics::IRECT HeaderRect() const;
  // The band of the wave browser's controls, left open while browsing.
  iplug::igraphics::IRECT BrowserBand() const;
  iplug::igraphics::IRECT CloseBox() const;
  // The note on the dimmed page above the browser that says how to leave it.
  iplug::igraphics::IRECT ExitHintRect() const;
  // Column i's span across the header and the rows.
  iplug::igraphics::IRECT ColumnRect(int column, const iplug::igraphics::IRECT& band) const;
  float RowHeight() const;
  const std::vector<int>& Rows() const { return mRows; }
  int SortColumn() const { return mSortColumn; }
  bool SortAscending() const { return mSortAscending; }
  float ScrollY() const { return mScrollY; }

private:
  void BuildCompactRows(int osc);
  float MaxScroll() const;

  WaveBrowser* mPlug = nullptr;
  std::vector<int> mRows;
  std::vector<int> mStickyRows[WaveBrowser::kNumOscs];
  int mSortColumn = 4;
  bool mSortAscending = true;
  float mScrollY = 0.f;
};
