/*
 * Switches the editor between pages, each of which is a control group named after the page.
 * ShowPageGroup first records the page in the frame, then shows its group and hides the rest, and
 * last runs the frame's refreshers. The helpers answer questions about page names, which are
 * compared by text and not by address.
 */
#include "editor/layout/PageGroups.h"

#include <cstring>

#include "editor/layout/EditorFrame.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
void HideUnlessShown(IGraphics& g, const char* group, const char* page)
{
  const bool hidden = !SamePage(page, group);
  g.ForControlInGroup(group, [hidden](IControl* control) { control->Hide(hidden); });
}
} // namespace

bool SamePage(const char* a, const char* b)
{
  // Two nulls match, a null and a name do not, and strcmp is never given a null.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

int OscPageIndex(const char* page)
{
  for (int osc = 0; osc < 6; ++osc)
    if (SamePage(page, kTabGroup[osc])) return osc;
  return -1;
}

const char* OscPageName(int osc) { return osc >= 0 && osc < 6 ? kTabGroup[osc] : nullptr; }

bool IsPageGroup(const char* name)
{
  if (!name) return false;
  for (const char* group : kTabGroup)
    if (SamePage(name, group)) return true;
  for (const char* group : kAuxGroup)
    if (SamePage(name, group)) return true;
  return false;
}

float BottomStripHeight(const char* page)
{
  if (SamePage(page, kPageMain)) return 181.f;
  if (SamePage(page, kPageAmpMatrix) || SamePage(page, kPagePhaseMatrix)) return 55.f;
  return 118.f;
}

void ShowPageGroup(IGraphics* g, const char* page, EditorFrame* frame)
{
  if (!g) return;
  if (frame)
  {
    // Must come before the refreshers, as the oscillator pages ask the frame for its current page
    // to decide what to show.
    frame->SetCurrentPage(page);
    // From here on the frame's copy: `page` may belong to a control a refresher removes.
    page = frame->CurrentPage();
  }

  // A null page matches no group, so everything in these groups is hidden.
  for (const char* group : kTabGroup) HideUnlessShown(*g, group, page);
  for (const char* group : kAuxGroup) HideUnlessShown(*g, group, page);

  if (frame)
  {
    if (page)
    {
      const int osc = OscPageIndex(page);
      // The pass above has shown the whole group, so the refreshers must follow it to hide what
      // the mode and view do not use.
      if (osc >= 3) frame->RefreshLfoVisibility(osc);
      if (osc >= 0)
        frame->RefreshOscPageVisibility(osc);
      else if (SamePage(page, kPageSpeed))
        frame->RefreshSpeedPageVisibility();
      else if (SamePage(page, kPageSetup))
      {
        frame->RefreshGlideKnobVisibility();
        frame->RefreshTuningEditVisibility();
      }
      else if (SamePage(page, kPageMain))
        frame->RefreshTuningEditVisibility();
    }
    frame->RefreshWaveSheetVisibility();
    frame->ResizeBottomStrip(g, page);
    frame->RefreshPresetBrowseUI();
  }
  g->SetAllControlsDirty();
}
