#pragma once
#include <cstdint>

// What a voice needs of a loaded space table, without knowing where it came from.
// The table owner fills it once when the table is built; the voices read it through
// a raw pointer published once per block.
struct SpaceTableView
{
  static constexpr int kFrameSamples = 256;
  // Array n starts at its one front guard and ends with two back guards; null when absent.
  const double* arr[6] = {};
  double scale[6] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  // The same arrays in single precision for the voices' lanes (half the memory
  // they read); null where the owner made none, and the lanes read arr.
  const float* singles[6] = {};
  int frames = 0;
  // New with every fill of the arrays: what was mixed from them ahead
  // (SpacePremix) knows the table by its address and this.
  uint64_t serial = 0;
};
