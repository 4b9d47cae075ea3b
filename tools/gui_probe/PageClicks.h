// Real pointer clicks on the editor through xdotool (X test events), one screenshot per
// click, for checking that every page button shows a page of its own.
#pragma once
#include <string>
#include <vector>

class ProbeWindow;

struct ProbeClick
{
  int x = 0;
  int y = 0;
};

// "x,y;x,y;..." in editor pixels; false when the list does not parse.
bool ParseProbeClicks(const std::string& text, std::vector<ProbeClick>& clicks);

// Clicks each point in turn inside `parent` and saves the screen after each click as
// `<stem>-click-<n>.png`; the number of checks failed (a click that could not be made,
// a screenshot equal to an earlier one; the last click may return to the first screen).
int RunProbeClicks(const ProbeWindow& parent, const std::vector<ProbeClick>& clicks, const std::string& stem);
