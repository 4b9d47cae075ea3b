/*
 * Draws the wave library table and turns clicks on it into sorting, loading, stacking and opening
 * or closing the browser. Mode and oscillator are read from the shared WaveBrowser on each call
 * and not stored, and the rectangles derive from one another, panel first, then header, body and
 * columns, so drawing and hit testing agree. Draw and OnMouseDown both call BuildView before they
 * use the rows, which hold catalogue indices in display order. Sort choice, scroll position and
 * the sticky rows of each oscillator are kept between calls.
 */
#include "editor/controls/WaveLibrarySheet.h"

#include <algorithm>
#include <cstdio>

#include "core/Zentaril.h"
#include "editor/controls/WaveLibrarySheetColumns.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
constexpr float kMargin = 16.f;
// Browsing, the title, the counts and the close box share the footer row.
constexpr float kFooterHeight = 26.f;
constexpr float kTitleWidth = 130.f;
constexpr float kCompactHeaderHeight = 21.f;
constexpr float kBrowseHeaderHeight = 26.f;
constexpr float kColumnInset = 10.f;
constexpr float kCellPad = 4.f;
// The oscillator page's wave browser rows, from "Load" and the curve caption down to
// "<" and ">": left uncovered while browsing.
constexpr float kBrowserBandTop = 184.f;
// The controls in the band run from 184.5 to 409.5, so these limits clear them by half a unit at
// each end. The band is measured from the sheet's top, so the two line up when the sheet starts at
// y 0.
constexpr float kBrowserBandBottom = 410.f;
constexpr const char* kExitHint = "Click the dimmed page or \u00D7 to close the wave browser";

bool Holds(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
} // namespace

WaveSheetPane::WaveSheetPane(const IRECT& bounds, Zentaril* plug)
  : WaveSheetPane(bounds, plug ? &plug->Waves() : nullptr)
{
}

WaveSheetPane::WaveSheetPane(const IRECT& bounds, WaveBrowser* browser) : IControl(bounds), mPlug(browser) {}

WaveSheetPane::~WaveSheetPane() = default;

bool WaveSheetPane::BrowseMode() const { return mPlug && mPlug->ActiveBrowseOsc() >= 0; }

// An open browser wins over the page's wave view, so clicks act on the oscillator being browsed
// even if the page shows another.
int WaveSheetPane::ActingOsc() const
{
  if (!mPlug) return -1;
  const int browsing = mPlug->ActiveBrowseOsc();
  return browsing >= 0 ? browsing : mPlug->ActiveSpaceViewOsc();
}

IRECT WaveSheetPane::BrowserBand() const
{
  return IRECT(mRECT.L, mRECT.T + kBrowserBandTop, mRECT.R, mRECT.T + kBrowserBandBottom);
}

IRECT WaveSheetPane::Panel() const
{
  const IRECT& r = mRECT;
  // Browsing: below the wave browser's rows, down to the editor's bottom edge.
  if (BrowseMode()) return IRECT(r.L + kMargin, r.T + kBrowserBandBottom + 2.f, r.R - kMargin, r.B - 4.f);
  // The compact panel is 189 units high, 52.5 above the middle and 136.5 below: a 21 unit header
  // and exactly eight rows of 21.
  const float mid = (r.T + r.B) / 2.f + zgrid::yr7;
  return IRECT(r.L + kMargin, mid - 52.5f, r.R - kMargin, mid + 136.5f);
}

IRECT WaveSheetPane::HeaderRect() const
{
  const IRECT p = Panel();
  const bool browse = BrowseMode();
  const float top = p.T;
  return IRECT(p.L, top, p.R, top + (browse ? kBrowseHeaderHeight : kCompactHeaderHeight));
}

IRECT WaveSheetPane::BodyRect() const
{
  const IRECT p = Panel();
  return IRECT(p.L, HeaderRect().B, p.R, BrowseMode() ? p.B - kFooterHeight : p.B);
}

IRECT WaveSheetPane::CloseBox() const
{
  const IRECT p = Panel();
  return IRECT(p.R - 34.f, p.B - kFooterHeight + 1.f, p.R - 10.f, p.B - 1.f);
}

IRECT WaveSheetPane::ExitHintRect() const
{
  const IRECT band = BrowserBand();
  const float w = 360.f;
  const float mid = (mRECT.L + mRECT.R) / 2.f;
  return IRECT(mid - w / 2.f, band.T - 26.f, mid + w / 2.f, band.T - 4.f);
}

IRECT WaveSheetPane::ColumnRect(int column, const IRECT& band) const
{
  const IRECT p = Panel();
  const float w = p.W() - 2.f * kColumnInset;
  float before = 0.f;
  for (int i = 0; i < column && i < wavesheet::kColumns; ++i) before += wavesheet::kWaveSheetColW[i];
  const float width = column >= 0 && column < wavesheet::kColumns ? wavesheet::kWaveSheetColW[column] : 0.f;
  const float left = p.L + kColumnInset + w * before / wavesheet::kWaveSheetColWSum;
  return IRECT(left, band.T, left + w * width / wavesheet::kWaveSheetColWSum, band.B);
}

float WaveSheetPane::RowHeight() const
{
  return static_cast<float>(BrowseMode() ? kBrowseRowHeight : kCompactRowHeight);
}

float WaveSheetPane::MaxScroll() const
{
  // Rows that fit give 0 and not a negative limit, as std::clamp in OnMouseWheel needs. The row
  // count is that of the last BuildView.
  return std::max(0.f, static_cast<float>(mRows.size()) * RowHeight() - BodyRect().H());
}

// Works from a list kept per oscillator, so that a wave taken out of the stack by Shift-click
// stays on show and can be clicked again. With 3, 7 and 9 stacked, removing 7 keeps all three
// rows; if 12 then joins from elsewhere, the list is rebuilt as 3, 9 and 12. The caller must have
// checked mPlug and must pass an osc from 0 to kNumOscs - 1, because it indexes mStickyRows
// directly.
void WaveSheetPane::BuildCompactRows(int osc)
{
  std::vector<int>& sticky = mStickyRows[osc];
  const int n = mPlug->WaveCatalogCount();
  const int stacked = mPlug->WaveStackCount(osc);
  const int current = mPlug->CurrentCatalogIndex(osc);
  auto rebuild = [&] {
    sticky.clear();
    if (stacked > 1)
    {
      for (int j = 0; j < n; ++j)
        if (mPlug->IsWaveInStack(osc, j)) sticky.push_back(j);
    }
    else if (current >= 0)
      sticky.push_back(current);
  };

  // One index outside the catalogue discards the whole list, since the sort looks up an entry for
  // each row. An empty list is tried again on each call.
  const bool stale =
    sticky.empty() || std::any_of(sticky.begin(), sticky.end(), [n](int j) { return j < 0 || j >= n; });
  if (stale)
    rebuild();
  else if (stacked > 1)
  {
    // A wave that left the stack keeps its row; one that joined it elsewhere brings the stack back.
    for (int j = 0; j < n; ++j)
      if (mPlug->IsWaveInStack(osc, j) && !Holds(sticky, j))
      {
        rebuild();
        break;
      }
  }
  else if (current >= 0 && !Holds(sticky, current))
    sticky.assign(1, current);
  mRows = sticky;
}

void WaveSheetPane::BuildView()
{
  mRows.clear();
  if (!mPlug) return;
  if (BrowseMode())
  {
    const int n = mPlug->WaveCatalogCount();
    mRows.reserve(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) mRows.push_back(j);
  }
  else
  {
    const int osc = mPlug->ActiveSpaceViewOsc();
    if (osc < 0) return;
    BuildCompactRows(osc);
  }
  const WaveBrowser& plug = *mPlug;
  const int column = mSortColumn;
  const bool ascending = mSortAscending;
  // RowBefore settles ties by catalogue index, so the order is the same at each redraw although
  // std::sort is not stable.
  std::sort(mRows.begin(), mRows.end(), [&](int a, int b) {
    return wavesheet::RowBefore(plug.WaveCatalogEntry(a), a, plug.WaveCatalogEntry(b), b, column, ascending);
  });
  // The list may have shrunk or the mode changed since the last scroll; without this the view
  // could rest past the last row.
  mScrollY = std::min(mScrollY, MaxScroll());
}

void WaveSheetPane::Draw(IGraphics& g)
{
  if (!mPlug) return;
  const int osc = ActingOsc();
  const bool browse = BrowseMode();
  if (!browse && osc < 0) return;

  const IColor txt = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
  // Translucent: the page stays recognisable under the browser, dimmed as an overlay.
  const IColor kBackdrop(165, 12, 12, 14);
  const IColor kBg(255, 20, 20, 22);
  const IColor kHeaderBar(255, 32, 32, 36);
  const IColor kCurrentRow(95, 200, 175, 110);
  const IColor kOddRow(28, 255, 255, 255);
  const IColor kStackedFill(70, 120, 180, 255);
  const IColor kStackedOutline(180, 140, 200, 255);
  const IColor kCloseFill(110, 60, 60, 60);
  IColor closeOutline = txt;
  closeOutline.A = 127;
  auto dimmed = [&](int alpha) {
    IColor c = txt;
    c.A = alpha;
    return c;
  };
  static const IText kTitle(15.f, txt, "Roboto-Bold", EAlign::Near, EVAlign::Middle);
  static const IText kX(18.f, txt, "Roboto-Bold", EAlign::Center, EVAlign::Middle);
  static const IText kHt(13.f, txt, "Roboto-Bold", EAlign::Near, EVAlign::Middle);
  static const IText kRt(13.f, txt, "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  static const IText kRtDim(13.f, dimmed(89), "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  static const IText kFt(11.f, dimmed(153), "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  static const IText kExit(12.f, txt, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  const IColor kExitFill(230, 32, 32, 36);

  BuildView();
  if (browse)
  {
    const IRECT band = BrowserBand();
    g.FillRect(kBackdrop, IRECT(mRECT.L, mRECT.T, mRECT.R, band.T));
    g.FillRect(kBackdrop, IRECT(mRECT.L, band.B, mRECT.R, mRECT.B));
    // A click on the dimmed page closes the browser: say so where the click would land.
    const IRECT hint = ExitHintRect();
    g.FillRoundRect(kExitFill, hint, 4.f);
    g.DrawRoundRect(closeOutline, hint, 4.f, nullptr, 1.f);
    g.DrawText(kExit, kExitHint, hint);
  }

  const IRECT panel = Panel();
  g.FillRoundRect(kBg, panel, 6.f);
  g.DrawRoundRect(ZentarilColors::kClrDyn, panel, 6.f, nullptr, 1.5f);

  if (browse)
  {
    g.DrawText(kTitle, "Wave Library",
               IRECT(panel.L + 10.f, panel.B - kFooterHeight, panel.L + 10.f + kTitleWidth, panel.B));
    const IRECT close = CloseBox();
    g.FillRoundRect(kCloseFill, close, 4.f);
    g.DrawRoundRect(closeOutline, close, 4.f, nullptr, 1.f);
    g.DrawText(kX, "\u00D7", close);
  }

  const IRECT header = HeaderRect();
  g.FillRect(kHeaderBar, header);
  for (int c = 0; c < wavesheet::kColumns; ++c)
  {
    const char* mark = c != mSortColumn ? "" : (mSortAscending ? " \u25B4" : " \u25BE");
    char text[wavesheet::kHeaderBufSize];
    std::snprintf(text, sizeof text, "%s%s", wavesheet::kWaveSheetHdr[c], mark);
    g.DrawText(kHt, text, ColumnRect(c, header).GetPadded(-kCellPad, 0.f, 0.f, 0.f));
  }

  const IRECT body = BodyRect();
  const float rowH = RowHeight();
  const int cur = osc >= 0 ? mPlug->CurrentCatalogIndex(osc) : -1;
  g.PathClipRegion(body);
  for (size_t i = 0; i < mRows.size(); ++i)
  {
    const float top = body.T + static_cast<float>(i) * rowH - mScrollY;
    // Skips rows wholly outside the body. At a scroll of 60 with 24 unit rows, rows 0 and 1 are
    // skipped and row 2 starts 12 units above the body, where the clip cuts it.
    if (top + rowH <= body.T || top >= body.B) continue;
    const int e = mRows[i];
    const IRECT row(body.L, top, body.R, top + rowH);
    const bool stacked = osc >= 0 && mPlug->IsWaveInStack(osc, e);
    if (e == cur)
      g.FillRect(kCurrentRow, row);
    else if (i % 2 == 1)
      g.FillRect(kOddRow, row);
    if (stacked)
    {
      g.FillRect(kStackedFill, row);
      g.DrawRect(kStackedOutline, row.GetPadded(-0.5f), nullptr, 1.f);
    }
    // In compact mode the dim style marks sticky rows that are no longer current or stacked.
    const IText& style = !browse && e != cur && !stacked ? kRtDim : kRt;
    const WaveLibraryEntry& entry = mPlug->WaveCatalogEntry(e);
    for (int c = 0; c < wavesheet::kColumns; ++c)
    {
      char cell[wavesheet::kCellBufSize];
      wavesheet::FormatCell(entry, c, cell, sizeof cell);
      g.DrawText(style, cell, ColumnRect(c, row).GetPadded(-kCellPad, 0.f, 0.f, 0.f));
    }
  }
  // An empty rectangle lifts the clip, without which the footer below the body would not show.
  g.PathClipRegion(IRECT());

  if (browse)
  {
    char footer[128];
    const int rows = static_cast<int>(mRows.size());
    const int stack = osc >= 0 ? mPlug->WaveStackCount(osc) : 0;
    if (osc < 0 || stack <= 1)
      std::snprintf(footer, sizeof footer, "%d waves  -  click a row to load, Shift-click to stack (average)", rows);
    else
      std::snprintf(footer, sizeof footer, "%d waves  -  %d stacked (averaged)  -  Shift-click to add/remove", rows,
                    stack);
    g.DrawText(kFt, footer, IRECT(panel.L + 20.f + kTitleWidth, panel.B - kFooterHeight, panel.R - 40.f, panel.B));
  }
}

void WaveSheetPane::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mPlug) return;
  const int osc = ActingOsc();
  const bool browse = BrowseMode();
  // Tested before anything else: the close box lies inside the panel, so it needs its own test,
  // and a click that closes must not also sort or load.
  if (browse && (!Panel().Contains(x, y) || CloseBox().Contains(x, y)))
  {
    if (osc >= 0) mPlug->ExitWaveBrowse(osc);
    return;
  }

  // The row under the pointer is found by position, so the rows must match the current state and
  // sort before the index is taken.
  BuildView();
  const IRECT header = HeaderRect();
  if (header.Contains(x, y))
  {
    for (int c = 0; c < wavesheet::kColumns; ++c)
    {
      const IRECT span = ColumnRect(c, header);
      if (x < span.L || x >= span.R) continue;
      if (c == mSortColumn)
        mSortAscending = !mSortAscending;
      else
      {
        mSortColumn = c;
        mSortAscending = true;
      }
      SetDirty(false);
      return;
    }
    return;
  }

  const IRECT body = BodyRect();
  if (!body.Contains(x, y)) return;
  // A click 100 units below the body's top at a scroll of 60 gives 160 / 24, so row 6. Empty space
  // below the last row gives an index past the end and is ignored.
  const int i = static_cast<int>((y - body.T + mScrollY) / RowHeight());
  if (i < 0 || i >= static_cast<int>(mRows.size()) || osc < 0) return;
  const int e = mRows[static_cast<size_t>(i)];
  // Shift-click edits the stack in both modes. A plain click on the compact table's single current
  // wave has nothing new to load, so it opens the browser; other plain clicks load the wave.
  if (mod.S)
    mPlug->ToggleWaveStackByCatalogIndex(osc, e);
  else if (!browse && mPlug->WaveStackCount(osc) < 2 && e == mPlug->CurrentCatalogIndex(osc))
    mPlug->EnterWaveBrowse(osc);
  else
    mPlug->LoadWaveByCatalogIndex(osc, e);
  SetDirty(false);
}

void WaveSheetPane::OnMouseWheel(float, float, const IMouseMod&, float d)
{
  // Three rows for each wheel unit, 72 units of height in browse mode; a positive d moves towards
  // the top.
  mScrollY = std::clamp(mScrollY - d * RowHeight() * 3.f, 0.f, MaxScroll());
  SetDirty(false);
}

bool WaveSheetPane::IsHit(float x, float y) const
{
  if (mPlug && !BrowseMode()) return Panel().Contains(x, y);
  // Browsing: modal everywhere but over the wave browser's own controls.
  if (mPlug && BrowserBand().Contains(x, y)) return false;
  return mRECT.Contains(x, y);
}
