#pragma once
#include <vector>

#include "framework/graphics/IRECT.h"

namespace iplug::igraphics
{
// The regions one frame redraws for a set of dirty rectangles: each on whole pixels at
// `scale`, inside `bounds`, at most `maxRegions` of them. Rectangles far apart stay apart,
// so that two small changes at opposite corners do not redraw everything between them;
// close or overlapping ones merge. Empty when nothing inside bounds is dirty.
std::vector<IRECT> MergeDirtyRects(const std::vector<IRECT>& rects, const IRECT& bounds, float scale, int maxRegions);
} // namespace iplug::igraphics
