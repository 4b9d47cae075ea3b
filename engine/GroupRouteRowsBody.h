// The route row, included once per instruction set with ZEN_ROUTE_ROWS_ISA
// naming its namespace; the compiler's vectors are the copy's widest.
#include <algorithm>

#ifndef ZEN_ROUTE_ROWS_ISA
#error "ZEN_ROUTE_ROWS_ISA names the instruction set this copy is built for"
#endif

namespace grouprouterows::ZEN_ROUTE_ROWS_ISA
{
void Row(int width, const double* __restrict pre, double controllers, const double* __restrict post,
         const double* __restrict factor, float* __restrict out)
{
  const auto lanes = [&](int n) {
    for (int l = 0; l < n; ++l) out[l] = static_cast<float>(std::min(pre[l] + controllers + post[l], 1.0) * factor[l]);
  };
  // The narrowest width (up to eight voices, a lone one too) unrolled: it
  // is called every sample a route moves, and a counted loop's set-up costs
  // as much as its lanes.
  if (width == 8)
    lanes(8);
  else
    lanes(width);
}
} // namespace grouprouterows::ZEN_ROUTE_ROWS_ISA
