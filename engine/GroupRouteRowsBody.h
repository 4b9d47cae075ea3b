// The route row, included once per instruction set with ZEN_ROUTE_ROWS_ISA
// naming its namespace; the compiler's vectors are the copy's widest.
#include <algorithm>
#include <cstring>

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

void Rows(int width, const double* __restrict pre, const double* __restrict controllers, const double* __restrict post,
          const double* __restrict factor, float* __restrict out, int stride, int count)
{
  if (width == 8)
  {
    // Two vectors of four a row (a register in every copy), the clamp as
    // std::min takes it: the compiler otherwise keeps each of the eight
    // lanes in a register of its own through the rows.
    using D4 = double __attribute__((vector_size(4 * sizeof(double))));
    using F4 = float __attribute__((vector_size(4 * sizeof(float))));
    D4 p[2], q[2], f[2];
    std::memcpy(p, pre, sizeof p);
    std::memcpy(q, post, sizeof q);
    std::memcpy(f, factor, sizeof f);
    const D4 one = D4{} + 1.0;
    for (int j = 0; j < count; ++j)
      for (int h = 0; h < 2; ++h)
      {
        const D4 sum = (p[h] + controllers[j]) + q[h];
        const F4 row = __builtin_convertvector((one < sum ? one : sum) * f[h], F4);
        std::memcpy(out + j * stride + 4 * h, &row, sizeof row);
      }
    return;
  }
  for (int j = 0; j < count; ++j) Row(width, pre, controllers[j], post, factor, out + j * stride);
}
} // namespace grouprouterows::ZEN_ROUTE_ROWS_ISA
