#include "bench/plugin/BenchState.h"

#include <cstring>

namespace benchstate
{
namespace
{
// The two user tuning rows of twelve degrees, then their names (a 32-bit length and
// that many bytes each), then the live routes.
constexpr size_t kUserRowsPos = kSlotsPos + kSlots * sizeof(ZentarilPreset);
constexpr size_t kUserRowBytes = 12 * sizeof(double);
constexpr int kUserRows = 2;
} // namespace

bool SetRoutes(std::vector<uint8_t>& chunk, const std::vector<std::pair<int, ModRoute>>& routes)
{
  size_t pos = kUserRowsPos + kUserRows * kUserRowBytes;
  for (int name = 0; name < kUserRows; ++name)
  {
    int32_t length = 0;
    if (chunk.size() < pos + sizeof length) return false;
    std::memcpy(&length, chunk.data() + pos, sizeof length);
    if (length < 0) return false;
    pos += sizeof length + size_t(length);
  }
  if (chunk.size() < pos + kNumModRoutes * sizeof(ModRoute)) return false;
  for (const auto& [index, route] : routes)
  {
    if (index < 0 || index >= kNumModRoutes) return false;
    std::memcpy(chunk.data() + pos + size_t(index) * sizeof(ModRoute), &route, sizeof route);
  }
  return true;
}
} // namespace benchstate
