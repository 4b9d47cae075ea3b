// Copies of the moving routes' rows: a route that shares another's rows or
// holds still to the chunk's end leaves them unwritten, since a few voices in
// time read them through the marks; the lanes read every row of their own.
#pragma once
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/VoiceGroup.h"

namespace voicegroup
{
// The lanes a route's rows are worked out on: whole vectors, as few as cover the voices.
inline int RouteRowWidth(int lanes) { return lanes <= 8 ? 8 : lanes <= 16 ? 16 : kLanes; }

// The first `width` lanes of `count` rows: each from its own row, or
// (Spread) every one from the first.
template <bool Spread>
void CopyRows(const Lanes* from, int width, Lanes* to, int count)
{
  auto copy = [&](auto lanes) {
    for (int j = 0; j < count; ++j) std::memcpy(to[j], from[Spread ? 0 : j], decltype(lanes)::value * sizeof(float));
  };
  if (width == 8)
    copy(std::integral_constant<int, 8>{});
  else if (width == 16)
    copy(std::integral_constant<int, 16>{});
  else
    copy(std::integral_constant<int, kLanes>{});
}

// Rows a route leaves unwritten hold NaN in checked builds, so that a reader
// skipping the marks sounds wrong rather than stale.
inline void MarkUnwritten([[maybe_unused]] Lanes* rows, [[maybe_unused]] int width, [[maybe_unused]] int count)
{
#ifndef NDEBUG
  for (int j = 0; j < count; ++j) std::fill_n(rows[j], width, std::numeric_limits<float>::quiet_NaN());
#endif
}

// The last row route r wrote in this chunk.
inline int LastRouteRow(const GroupState& g, int r) { return g.frames - 1 - g.routeRowsHeld[r]; }

// Every moving route's rows written out, as the lanes read them.
inline void FillRouteRows(GroupState& g)
{
  const int width = RouteRowWidth(g.lanes), n = g.frames;
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    if (!g.routeMoves[r] || (g.routeRowsBack[r] == 0 && g.routeRowsHeld[r] == 0)) continue;
    const int last = LastRouteRow(g, r);
    if (g.routeRowsBack[r] != 0) CopyRows<false>(g.routePre[r - g.routeRowsBack[r]], width, g.routePre[r], last + 1);
    CopyRows<true>(&g.routePre[r][last], width, &g.routePre[r][last + 1], n - 1 - last);
    g.routeRowsBack[r] = g.routeRowsHeld[r] = 0;
  }
}
} // namespace voicegroup
