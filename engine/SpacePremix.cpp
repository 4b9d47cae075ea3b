#include "engine/SpacePremix.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace spacepremix
{
Gains MixGains(double sa, double sb, double ab, double mix)
{
  // The A/B blend: A = a*sa + c, B = b*sb.
  Gains g = ab <= 1.0 ? Gains{sa, ab * sb, 1.0} : Gains{sa * (2.0 - ab), sb * (2.0 - ab) + (ab - 1.0), 2.0 - ab};
  // Then AB/C toward the cosine, or past it toward the raw a.
  if (mix <= 1.0) return {g.a * mix, g.b * mix, 1.0 + (g.c - 1.0) * mix};
  return {g.a * (2.0 - mix) + (mix - 1.0), g.b * (2.0 - mix), g.c * (2.0 - mix)};
}

float LaneValue(double v) { return std::clamp(static_cast<float>(v), 0.0f, 2.0f); }

namespace
{
constexpr size_t kGuards = 3; // one in front, two behind

// wa * a + wb * b over every sample, guards included; b may be absent.
std::vector<float> Mixed(const double* a, double wa, const double* b, double wb, size_t count)
{
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(wa * a[i] + (b ? wb * b[i] : 0.0));
  return out;
}

uint64_t NextSerial()
{
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

std::unique_ptr<SpacePremix> Build(const SpaceTableView& table, float ab, float mix, float cosPhase)
{
  auto p = std::make_unique<SpacePremix>();
  p->table = &table;
  p->tableSerial = table.serial;
  p->serial = NextSerial();
  p->ab = ab;
  p->mix = mix;
  const double* const* arr = table.arr;
  const double* sc = table.scale;
  const size_t count = size_t(table.frames) * SpaceTableView::kFrameSamples + kGuards;

  const Gains g1 = MixGains(sc[0], sc[1], ab, mix);
  p->first = Mixed(arr[0], g1.a, arr[1], g1.b, count);
  p->firstCosine = static_cast<float>(g1.c);

  if (arr[3] && arr[4])
  {
    // d3 + ab*d4, or (d3 + d4)*(2 - ab) + d4*(ab - 1).
    const double w3 = ab <= 1.0f ? 1.0 : 2.0 - ab, w4 = ab <= 1.0f ? double(ab) : 1.0;
    p->third = Mixed(arr[3], w3 * sc[3], arr[4], w4 * sc[4], count);
    p->thirdRead = SpacePremix::Third::Stacked;
  }
  else if (!arr[5] && !(arr[1] && arr[2]))
  {
    // Arrays 0 and 1 (or 0 alone) at p3 with their own scales: the first value's mix.
    p->thirdRead = SpacePremix::Third::First;
    p->thirdCosine = p->firstCosine;
  }
  else if (arr[5] && (!arr[1] || arr[2]))
  {
    // Array 5, with array 2 where array 1 is there, both at the centre phase.
    const Gains g3 = MixGains(sc[5], sc[2], ab, mix);
    p->third = Mixed(arr[5], g3.a, arr[1] ? arr[2] : nullptr, g3.b, count);
    p->thirdCosine = static_cast<float>(g3.c);
    p->thirdRead = SpacePremix::Third::Centre;
    p->cosPhase = cosPhase;
  }
  if (!p->third.empty())
  {
    // Element i holds sample i - 1 of its frame (the guard in front).
    const auto cosine = [](double turns) { return std::cos(2.0 * M_PI * turns); };
    constexpr double kSample = 1.0 / SpaceTableView::kFrameSamples;
    p->pairs.resize(2 * count);
    for (size_t i = 0; i < count; ++i)
    {
      const double at = (double(i) - 1.0) * kSample;
      p->pairs[2 * i] = static_cast<float>(p->first[i] + p->firstCosine * cosine(at));
      p->pairs[2 * i + 1] = static_cast<float>(p->third[i] + p->thirdCosine * cosine(at + p->cosPhase));
    }
  }
  return p;
}

bool Matches(const SpacePremix& p, const SpaceTableView& table, float ab, float mix, float cosPhase)
{
  return p.table == &table && p.tableSerial == table.serial && p.ab == ab && p.mix == mix &&
         (p.thirdRead != SpacePremix::Third::Centre || p.cosPhase == cosPhase);
}
} // namespace spacepremix
