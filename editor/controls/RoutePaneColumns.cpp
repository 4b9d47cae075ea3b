/*
 * Draws the columns that the modulation panes share and turns presses and typed text on them into
 * edits of the plug-in's routes and user controllers. Drawing and hit testing build their
 * rectangles from the same inline helpers, so what is seen and what reacts stay in step when a
 * measure changes. Apart from the cached styles nothing is kept between calls: values are read
 * from the plug-in's live state and go back through its setters. A typed controller number takes
 * two steps, an entry opened with the slot as its index and a later completion that gets this
 * index back.
 */
#include "editor/controls/RoutePaneColumns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Zentaril.h"

using namespace iplug::igraphics;

namespace routepane
{
namespace
{
constexpr const char* kSourceLabels[kNumModSources] = {
  "Velocity", "Key", "Mod Wheel", "Aftertouch", "Foot", "Breath", "Expression", "User", "User", "User", "Random"};
constexpr int kLastEnvelopeLaw = 7; // 1..6 the oscillator envelopes, 7 the mono envelope
constexpr int kLastOscLaw = 13;     // 8..13 oscillators 1..6
// Indexed by law - 14, so law 14 reads M.Peak and law 18 Random. The array is not sized by
// kNumModLaws, so raising that count past 19 needs a label added here, or LawLabel reads beyond
// the end.
constexpr const char* kSignalLawLabels[] = {"M.Peak", "M.VURMS", "M.C.CV", "Reso", "Random"};

constexpr IColor kDim(150, 0, 0, 0);
constexpr IColor kPanelBg(245, 22, 22, 24);
constexpr IColor kCloseFill(110, 60, 60, 60);
constexpr IColor kBadgeFill(110, 90, 90, 90);

IText PaneText(const char* font, float size, EAlign align, const IColor& color)
{
  return IText(size, color, font, align, EVAlign::Middle, 0.f, DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);
}

// Guards the index into modRouting. A pane without a route holds -1, for which drawing uses a
// substitute route and presses edit nothing.
bool ValidRoute(int route) { return route >= 0 && route < kNumModRoutes; }
} // namespace

const PaneLook& Look()
{
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid.
  static const PaneLook look = [] {
    PaneLook l;
    l.gold = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
    l.title = PaneText("Roboto-Bold", 15.f, EAlign::Center, l.gold);
    l.closeX = PaneText("Roboto-Bold", 16.f, EAlign::Center, l.gold);
    l.header = PaneText("Roboto-Bold", 11.f, EAlign::Near, l.gold);
    l.item = PaneText("Roboto-Regular", 12.f, EAlign::Near, l.gold);
    l.badge = PaneText("Roboto-Regular", 11.f, EAlign::Center, l.gold);
    l.entry = PaneText("Roboto-Regular", 13.f, EAlign::Center, l.gold);
    return l;
  }();
  return look;
}

int RowAt(float x0, float panelTop, int nRows, float x, float y)
{
  for (int row = 0; row < nRows; ++row)
    if (RowRect(x0, panelTop, row).Contains(x, y)) return row;
  return -1;
}

int BadgeSlotAt(float x0, float panelTop, float x, float y)
{
  for (int slot = 0; slot < kNumUserCCs; ++slot)
    if (BadgeRect(RowRect(x0, panelTop, kFirstUserRow + slot)).Contains(x, y)) return slot;
  return -1;
}

const char* SourceLabel(int bit) { return bit >= 0 && bit < kNumModSources ? kSourceLabels[bit] : ""; }

std::string LawLabel(int law)
{
  if (law == 0) return "1\u00D7 (off)";
  char text[16];
  // The oscillator laws count from 1 again: law 7 gives ADSR 7, law 8 gives OSC 1 and law 13 gives
  // OSC 6.
  if (law >= 1 && law <= kLastEnvelopeLaw)
    std::snprintf(text, sizeof text, "ADSR %d", law);
  else if (law > kLastEnvelopeLaw && law <= kLastOscLaw)
    std::snprintf(text, sizeof text, "OSC %d", law - kLastEnvelopeLaw);
  else if (law > kLastOscLaw && law < kNumModLaws)
    return kSignalLawLabels[law - kLastOscLaw - 1];
  else
    return "";
  return text;
}

ModRoute ReadRoute(const Zentaril& plug, int route)
{
  if (ValidRoute(route)) return plug.Live().modRouting[route];
  ModRoute velocityOnly;
  velocityOnly.sourceMask = 1;
  return velocityOnly;
}

void DrawPanel(IGraphics& g, const IRECT& bounds, const IRECT& panel, const IColor& border, const std::string& title,
               const IBlend* blend)
{
  const PaneLook& look = Look();
  g.FillRect(kDim, bounds, blend);
  g.FillRoundRect(kPanelBg, panel, 6.f, blend);
  g.DrawRoundRect(border, panel, 6.f, blend, 1.5f);
  // The title's box ends 4 units before the close button, so the text is centred 16 left of the
  // panel's middle.
  g.DrawText(look.title, title.c_str(), IRECT(panel.L, panel.T + 6.f, panel.R - 32.f, panel.T + 30.f), blend);
  DrawCloseButton(g, CloseRect(panel), blend);
}

void DrawCloseButton(IGraphics& g, const IRECT& r, const IBlend* blend)
{
  const PaneLook& look = Look();
  IColor outline = look.gold;
  outline.A = 127;
  g.FillRoundRect(kCloseFill, r, 4.f, blend);
  g.DrawRoundRect(outline, r, 4.f, blend, 1.f);
  g.DrawText(look.closeX, "\u00D7", r, blend);
}

void DrawHeader(IGraphics& g, float x0, float panelTop, const char* text, const IBlend* blend)
{
  // The 19 matches the label offset in DrawItem, which puts the header above the labels and not
  // above the markers.
  const IRECT r(x0 + 19.f, panelTop + kHeaderTop, x0 + kColumnWidth, panelTop + kFirstRowTop);
  g.DrawText(Look().header, text, r, blend);
}

void DrawItem(IGraphics& g, const IRECT& row, const char* label, bool selected, bool roundMarker, const IBlend* blend)
{
  const PaneLook& look = Look();
  const float mid = row.MH();
  const IRECT box(row.L, mid - 6.5f, row.L + 13.f, mid + 6.5f);
  // Round markers go with the laws, of which a route holds one; square ones with the sources,
  // which combine freely.
  if (roundMarker)
  {
    g.DrawCircle(look.gold, box.MW(), mid, 6.5f, blend, 1.f);
    if (selected) g.FillCircle(look.gold, box.MW(), mid, 4.5f, blend);
  }
  else
  {
    g.DrawRoundRect(look.gold, box, 2.f, blend, 1.f);
    if (selected) g.FillRoundRect(look.gold, box.GetPadded(-2.f), 1.5f, blend);
  }
  g.DrawText(look.item, label, IRECT(row.L + 19.f, row.T, row.R, row.B), blend);
}

void DrawSourcesColumn(IGraphics& g, const Zentaril& plug, float x0, float panelTop, uint16_t mask,
                       const IColor& learnFill, const IBlend* blend)
{
  DrawHeader(g, x0, panelTop, "Sources", blend);
  const int learning = plug.UserCCLearnSlot();
  for (int bit = 0; bit < kNumModSources; ++bit)
  {
    const IRECT row = RowRect(x0, panelTop, bit);
    DrawItem(g, row, SourceLabel(bit), ((mask >> bit) & 1) != 0, false, blend);
    const int slot = bit - kFirstUserRow;
    if (slot < 0 || slot >= kNumUserCCs) continue;
    const IRECT badge = BadgeRect(row);
    const int cc = plug.Live().userCC[slot];
    // The L stays only for the slot being learnt; the others get their number, or "set" while
    // unassigned (negative).
    char text[16] = "L";
    if (learning != slot)
    {
      if (cc < 0)
        std::snprintf(text, sizeof text, "set");
      else
        std::snprintf(text, sizeof text, "%d", cc);
    }
    g.FillRoundRect(learning == slot ? learnFill : kBadgeFill, badge, 3.f, blend);
    g.DrawText(Look().badge, text, badge, blend);
  }
}

void DrawModsColumn(IGraphics& g, float x0, float panelTop, int law, const IBlend* blend)
{
  DrawHeader(g, x0, panelTop, "Mods", blend);
  for (int row = 0; row < kNumModLaws; ++row)
    DrawItem(g, RowRect(x0, panelTop, row), LawLabel(row).c_str(), row == law, true, blend);
}

bool PressSources(Zentaril& plug, int route, float x0, float panelTop, float x, float y)
{
  const int row = RowAt(x0, panelTop, kNumModSources, x, y);
  if (row < 0) return false;
  // A badge lies inside its row, so it is tested first and returns early; otherwise learning a
  // controller would also flip its source bit. A press on the badge in row 8 toggles learning for
  // slot 1 and leaves bit 8 alone.
  const int slot = BadgeSlotAt(x0, panelTop, x, y);
  if (slot >= 0)
  {
    if (plug.UserCCLearnSlot() == slot)
      plug.CancelUserCCLearn();
    else
      plug.StartUserCCLearn(slot);
    return true;
  }
  if (ValidRoute(route))
  {
    // The whole route is copied, changed and stored again, so the law survives a change of the
    // mask.
    ModRoute r = plug.Live().modRouting[route];
    // XOR flips just the pressed bit: with mask 1, row 3 gives 1 ^ 8 = 9, and a second press gives
    // 1 again.
    r.sourceMask = static_cast<uint16_t>(r.sourceMask ^ (1u << row));
    plug.SetModRoute(route, r);
  }
  // Also true without a valid route: the press landed on a row, so the caller looks no further.
  return true;
}

bool PressMods(Zentaril& plug, int route, float x0, float panelTop, float x, float y)
{
  const int row = RowAt(x0, panelTop, kNumModLaws, x, y);
  if (row < 0) return false;
  if (ValidRoute(route))
  {
    ModRoute r = plug.Live().modRouting[route];
    // Row numbers are the law numbers, so DrawModsColumn and this must keep the same order.
    r.law = static_cast<uint8_t>(row);
    plug.SetModRoute(route, r);
  }
  return true;
}

bool OpenBadgeEntry(IControl& pane, const Zentaril& plug, float x0, float panelTop, float x, float y)
{
  const int slot = BadgeSlotAt(x0, panelTop, x, y);
  IGraphics* ui = pane.GetUI();
  if (slot < 0 || !ui) return false;
  char text[16] = "";
  const int cc = plug.Live().userCC[slot];
  if (cc >= 0) std::snprintf(text, sizeof text, "%d", cc);
  // The slot goes in as the entry's value index and returns in the pane's OnTextEntryCompletion,
  // which hands it to CompleteBadgeEntry.
  ui->CreateTextEntry(pane, Look().entry, BadgeRect(RowRect(x0, panelTop, kFirstUserRow + slot)), text, slot);
  return true;
}

int ParseUserCC(const char* text)
{
  // Only a truly empty text unassigns; a blank or "abc" parses as 0, "12x" as 12 and "200" ends at
  // 127.
  if (!text || !*text) return -1;
  // Clamped as a long, so that a huge number means 127 rather than whatever its low bits say.
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp(value, 0L, 127L));
}

bool CompleteBadgeEntry(Zentaril& plug, const char* text, int slot)
{
  if (slot < 0 || slot >= kNumUserCCs) return false;
  plug.SetUserCC(slot, ParseUserCC(text));
  return true;
}
} // namespace routepane
