#include "engine/CosineTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
std::array<double, zlut_sinlut::kEntries> BuildCosineTable()
{
  std::array<double, zlut_sinlut::kEntries> t{};
  const double step = 2.0 * std::numbers::pi / zlut_sinlut::kPoints;
  for (int n = -1; n < zlut_sinlut::kPoints + 2; ++n) t[n + 1] = std::cos(step * n);
  // The guards repeat the cycle exactly rather than by a second rounding of cos.
  t[zlut_sinlut::kPoints + 1] = t[1];
  t[zlut_sinlut::kPoints + 2] = t[2];
  t[0] = t[zlut_sinlut::kPoints];
  return t;
}
} // namespace

namespace zlut_sinlut
{
template <>
const double* GetLUT<double>()
{
  static const std::array<double, kEntries> sTable = BuildCosineTable();
  return sTable.data();
}
} // namespace zlut_sinlut
