/*
 * Builds the page buttons from two constant tables, one for each side of the title. A single
 * helper gives every button the same size and height, the frame it works on and the navigation
 * group, so the tables hold only what differs. The left table runs rightwards from its margin; the
 * right one is placed so that its last entry ends at the other margin.
 */
#include "editor/layout/PageNavigation.h"

#include <iterator>

#include "editor/layout/EditorFrame.h"
#include "editor/layout/EditorFrameControls.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/layout/PageGroups.h"
#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
struct NavEntry
{
  const char* label;
  const char* page;
  int menuIndex; // 0..5 an oscillator's menu, above 5 the master envelope's, -1 none
};

constexpr float kButtonW = 28.f;
constexpr float kButtonH = 21.f;
constexpr float kPitch = 32.f;
// Half the button height is taken off, so the button's middle, not its top, lies at 300 + yr0.
constexpr float kTop = 300.f + zgrid::yr0 - kButtonH / 2.f;

constexpr NavEntry kLeft[] = {{"M", "M", -1}, {"1", "1", 0}, {"2", "2", 1}, {"3", "3", 2},
                              {"4", "4", 3},  {"5", "5", 4}, {"6", "6", 5}};
// The master envelope lives on the Speed page.
constexpr NavEntry kRight[] = {{"A", "A", -1}, {"P", "P", -1}, {"S", "S", 6}};

void Attach(IGraphics& g, EditorFrame& frame, const HouseStyles& styles, const NavEntry& e, float left)
{
  g.AttachControl(new PageNavButton(IRECT(left, kTop, left + kButtonW, kTop + kButtonH), e.label, e.page, &frame,
                                    styles.kButtonStyle, e.menuIndex, false),
                  kNoTag, kGroupNav);
}
} // namespace

void AttachPageNavigation(IGraphics& g, EditorFrame& frame, const HouseStyles& styles)
{
  // Left edge 15 and right edge 785, the page margins; the title sits between.
  for (int i = 0; i < static_cast<int>(std::size(kLeft)); ++i)
    Attach(g, frame, styles, kLeft[i], 15.f + kPitch * static_cast<float>(i));
  const int n = static_cast<int>(std::size(kRight));
  // Counted back from the last entry: with three entries the buttons start at 693, 725 and 757,
  // and 757 + 28 ends at 785. A further entry would push the row leftwards.
  for (int i = 0; i < n; ++i)
    Attach(g, frame, styles, kRight[i], 785.f - kButtonW - kPitch * static_cast<float>(n - 1 - i));
}
