#include "framework/graphics/DirtyRegions.h"

#include <algorithm>
#include <cstddef>

namespace iplug::igraphics
{
namespace
{
// Beyond this many rectangles (a whole page marked dirty) the union is the answer.
constexpr size_t kMaxRectsToSeparate = 48;

double Area(const IRECT& r) { return r.IsDegenerate() ? 0.0 : static_cast<double>(r.W()) * static_cast<double>(r.H()); }

// What merging two regions adds to the pixels drawn; an extra region costs about as much
// as this many pixels (a drawing pass over the controls, an upload and a copy).
constexpr double kRegionCost = 64.0 * 64.0;

double MergeGain(const IRECT& a, const IRECT& b) { return Area(a) + Area(b) + kRegionCost - Area(a.Union(b)); }
} // namespace

std::vector<IRECT> MergeDirtyRects(const std::vector<IRECT>& rects, const IRECT& bounds, float scale, int maxRegions)
{
  std::vector<IRECT> regions;
  IRECT all;
  for (const IRECT& r : rects)
  {
    const IRECT aligned = r.GetPixelAligned(scale).Intersect(bounds);
    if (aligned.IsDegenerate()) continue;
    regions.push_back(aligned);
    all = all.Union(aligned);
  }
  if (regions.size() <= 1 || maxRegions <= 1 || regions.size() > kMaxRectsToSeparate)
    return regions.empty() ? regions : std::vector<IRECT>{all};

  // Greedy: merge the pair that saves the most while merging saves anything, then until
  // few enough regions are left.
  for (;;)
  {
    size_t bestI = 0, bestJ = 0;
    double bestGain = -1e300;
    for (size_t i = 0; i < regions.size(); ++i)
      for (size_t j = i + 1; j < regions.size(); ++j)
      {
        const double gain = MergeGain(regions[i], regions[j]);
        if (gain > bestGain)
        {
          bestGain = gain;
          bestI = i;
          bestJ = j;
        }
      }
    if (regions.size() <= 1 || (bestGain < 0.0 && regions.size() <= static_cast<size_t>(maxRegions))) break;
    regions[bestI] = regions[bestI].Union(regions[bestJ]);
    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(bestJ));
  }
  return regions;
}
} // namespace iplug::igraphics
