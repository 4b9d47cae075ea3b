#pragma once

#include "engine/SpaceTableView.h"
#include "space/SpaceTableKey.h"

#include <array>
#include <cstdint>
#include <vector>

// One loaded space table. Built once (by the file reader or by averaging a wave
// stack) and never changed afterwards: always shared as
// std::shared_ptr<SpaceTable const>.
//
// A present array holds frames x 256 samples plus guards: element 0 repeats the
// last sample, elements L + 1 and L + 2 repeat the first two (L = frames x 256),
// so a four-point read at any position in 0..L never wraps its index.
// An absent array is empty. The value an array stands for is sample x its scale.
//
// `view` is what the voices read: the arrays' addresses, the scales and the frame
// count, filled by FillSpaceGuards once the table is complete. It points into the
// table itself, so a table is never copied.
struct SpaceTable
{
  static constexpr int kFrameSamples = 256;
  static constexpr int kMaxFrames = 4096;
  static constexpr int kGuardFront = 1;
  static constexpr int kGuardBack = 2;

  std::vector<double> arr0, arr1, arr2, arr3, arr4, arr5;
  int32_t frames = 0;
  double scale0 = 1.0, scale1 = 1.0, scale5 = 1.0, scale2 = 1.0, scale3 = 1.0, scale4 = 1.0;
  double period = 0.0, maxDev = 0.0, avgDev = 0.0, vel = 0.0, elli = 0.0;
  SpaceTableKey key;
  // Header values this system does not interpret, kept with the table.
  uint32_t opaqueWord = 0;
  std::array<uint8_t, 16> opaqueBytes{};
  double opaqueValue = 0.0;
  SpaceTableView view;
  // Each usable array in single precision, guards included (view.singles).
  std::array<std::vector<float>, 6> singles;

  SpaceTable() = default;
  SpaceTable(const SpaceTable&) = delete;
  SpaceTable& operator=(const SpaceTable&) = delete;

  int FrameCount() const { return frames; }
  // L: samples per array without the guards.
  int SampleCount() const { return frames * kFrameSamples; }
  // Array n (0..5) starting at its front guard, or null when absent.
  const double* Array(int n) const;
  // Scale of array n (0..5); 1.0 for any other n.
  double Scale(int n) const;
};

// Sets the guards of arr0 and of every other non-empty array from its samples,
// then fills the table's view. The last step of building a table.
void FillSpaceGuards(SpaceTable& table);
