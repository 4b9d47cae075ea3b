#pragma once
#include <cstdint>
#include <string>

#include "engine/ModRoute.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

class Zentaril;

// What the route pane and the strip pane share: the panel with its title and close
// button, the Sources column with the user controller badges, the Mods column, and
// the edits those columns make on the plug-in's routes and user controllers.
// Columns are 150 wide, 164 apart; each has a header row and rows of 22.
namespace routepane
{
using iplug::igraphics::IBlend;
using iplug::igraphics::IColor;
using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IRECT;
using iplug::igraphics::IText;

enum EColKind
{
  kColMode = 0,
  kColSources = 1,
  kColMods = 2
};

constexpr float kColumnInset = 14.f;
constexpr float kColumnPitch = 164.f;
constexpr float kColumnWidth = 150.f;
constexpr float kHeaderTop = 30.f;
constexpr float kFirstRowTop = 52.f;
constexpr float kRowHeight = 22.f;
constexpr int kNumModeRows = 4;
constexpr int kFirstUserRow = 7; // source bits 7..9 are the user controller slots 0..2

// Text styles and colours of both panes.
struct PaneLook
{
  IColor gold;
  IText title;  // route title
  IText closeX; // close mark
  IText header; // column header
  IText item;   // row label
  IText badge;  // user badge
  IText entry;  // badge text entry
};
const PaneLook& Look();

// Left edge of column c of a panel.
inline float ColumnLeft(const IRECT& panel, int column)
{
  return panel.L + kColumnInset + kColumnPitch * static_cast<float>(column);
}
// Row `row` of the column starting at x0.
inline IRECT RowRect(float x0, float panelTop, int row)
{
  const float top = panelTop + kFirstRowTop + kRowHeight * static_cast<float>(row);
  return {x0, top, x0 + kColumnWidth, top + kRowHeight};
}
// The row of the column at x0 under (x, y), or -1 when none of its nRows is.
int RowAt(float x0, float panelTop, int nRows, float x, float y);
// The user badge at the right end of a Sources row.
inline IRECT BadgeRect(const IRECT& row) { return {row.R - 38.f, row.T + 3.f, row.R - 2.f, row.B - 3.f}; }
inline IRECT CloseRect(const IRECT& panel) { return {panel.R - 28.f, panel.T + 6.f, panel.R - 6.f, panel.T + 28.f}; }
// The user slot 0..2 whose badge in the Sources column at x0 holds (x, y), else -1.
int BadgeSlotAt(float x0, float panelTop, float x, float y);

const char* SourceLabel(int bit);
std::string LawLabel(int law);
// The live route; a route outside the table reads as velocity alone, law 0.
ModRoute ReadRoute(const Zentaril& plug, int route);

// ---- drawing ----
// Dims the editor and draws the panel with its border, title and close button.
void DrawPanel(IGraphics& g, const IRECT& bounds, const IRECT& panel, const IColor& border, const std::string& title,
               const IBlend* blend);
void DrawCloseButton(IGraphics& g, const IRECT& r, const IBlend* blend);
void DrawHeader(IGraphics& g, float x0, float panelTop, const char* text, const IBlend* blend);
void DrawItem(IGraphics& g, const IRECT& row, const char* label, bool selected, bool roundMarker, const IBlend* blend);
// The eleven source rows of a mask with the badges; a slot being learnt is filled in learnFill.
void DrawSourcesColumn(IGraphics& g, const Zentaril& plug, float x0, float panelTop, uint16_t mask,
                       const IColor& learnFill, const IBlend* blend);
void DrawModsColumn(IGraphics& g, float x0, float panelTop, int law, const IBlend* blend);

// ---- edits ----
// A press on the Sources column at x0: a badge toggles learning its slot, another row
// toggles its source bit (live and engine copies, then the active slot). False when no
// row was hit.
bool PressSources(Zentaril& plug, int route, float x0, float panelTop, float x, float y);
// A press on the Mods column sets the route's law. False when no row was hit.
bool PressMods(Zentaril& plug, int route, float x0, float panelTop, float x, float y);
// A double click on a badge opens the text entry for its controller number. False when
// (x, y) is on no badge.
bool OpenBadgeEntry(IControl& pane, const Zentaril& plug, float x0, float panelTop, float x, float y);
// The typed controller number: empty unassigns (-1), otherwise the leading base-10
// integer clamped to 0..127 (0 when there is none).
int ParseUserCC(const char* text);
// Stores the typed number for slot 0..2 and ends any learn. False for another slot.
bool CompleteBadgeEntry(Zentaril& plug, const char* text, int slot);
} // namespace routepane
