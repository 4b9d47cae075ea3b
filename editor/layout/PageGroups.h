#pragma once

namespace iplug::igraphics
{
class IGraphics;
}
class EditorFrame;

// The page groups of the editor. Every control is attached with a group name; a page is
// the set of controls of one group. The oscillator pages and the main page form the tab
// groups, the matrix, Speed and setup pages the auxiliary ones: these eleven are the
// only groups ShowPageGroup hides or shows. "BOT", "NAV" and the unnamed group of the
// background, title and overlays are always shown.
inline constexpr const char* kTabGroup[] = {"1", "2", "3", "4", "5", "6", "M"};
inline constexpr const char* kAuxGroup[] = {"A", "P", "S", "ST"};
inline constexpr int kNumTabGroups = 7;
inline constexpr int kNumAuxGroups = 4;

inline constexpr const char* kPageMain = "M";
inline constexpr const char* kPageAmpMatrix = "A";
inline constexpr const char* kPagePhaseMatrix = "P";
inline constexpr const char* kPageSpeed = "S";
inline constexpr const char* kPageSetup = "ST";
inline constexpr const char* kGroupBottom = "BOT";
inline constexpr const char* kGroupNav = "NAV";
inline constexpr const char* kGroupAlways = "";

// Both null, or both set and equal as strings.
bool SamePage(const char* a, const char* b);
// 0..5 for the oscillator pages "1".."6", else -1 (null included).
int OscPageIndex(const char* page);
// The name of oscillator page osc (0..5), null outside.
const char* OscPageName(int osc);
// One of the eleven switchable page groups.
bool IsPageGroup(const char* name);

// Height of the bottom strip under a page: tall under the main page, short under the
// matrices, medium elsewhere and with no page.
float BottomStripHeight(const char* page);

// Shows the page group `page` and hides the other ten; a null page hides all eleven.
// With a frame: the frame remembers the page, runs the page's refreshers, the wave
// sheet, bottom strip and preset browser refreshes. Every control is marked dirty.
// Without a graphics object nothing happens.
void ShowPageGroup(iplug::igraphics::IGraphics* g, const char* page, EditorFrame* frame);
