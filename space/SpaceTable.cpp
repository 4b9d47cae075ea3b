/*
 * Finishes a table for reading and looks up its arrays and scales by number. FillSpaceGuards first
 * wraps the end samples into the guards, then copies the guarded arrays to single precision, then
 * points the view at both. Since the view holds raw addresses into the vectors, no array may be
 * resized after that.
 */
#include "space/SpaceTable.h"

#include <atomic>

namespace
{

const std::vector<double>* ArrayVector(const SpaceTable& t, int n)
{
  switch (n)
  {
    case 0: return &t.arr0;
    case 1: return &t.arr1;
    case 2: return &t.arr2;
    case 3: return &t.arr3;
    case 4: return &t.arr4;
    case 5: return &t.arr5;
    default: return nullptr;
  }
}

void FillGuards(std::vector<double>& a, size_t length)
{
  // For one frame, length is 256: element 0 takes sample 256, 257 takes sample 1 and 258 takes
  // sample 2. An array too short for its guards is left as it is.
  if (length == 0 || a.size() < length + 3) return;
  a[0] = a[length];
  a[length + 1] = a[1];
  a[length + 2] = a[2];
}

} // namespace

const double* SpaceTable::Array(int n) const
{
  const std::vector<double>* a = ArrayVector(*this, n);
  return (a && !a->empty()) ? a->data() : nullptr;
}

double SpaceTable::Scale(int n) const
{
  switch (n)
  {
    case 0: return scale0;
    case 1: return scale1;
    case 2: return scale2;
    case 3: return scale3;
    case 4: return scale4;
    case 5: return scale5;
    default: return 1.0;
  }
}

void FillSpaceGuards(SpaceTable& table)
{
  // A frame count of zero or less gives length 0, which hides every array from the view.
  const size_t length = table.frames > 0 ? size_t(table.frames) * SpaceTable::kFrameSamples : 0;
  for (std::vector<double>* a : {&table.arr0, &table.arr1, &table.arr2, &table.arr3, &table.arr4, &table.arr5})
    FillGuards(*a, length);

  // Only arrays long enough for their guards are shown to the voices.
  SpaceTableView& view = table.view;
  view.frames = length > 0 ? table.frames : 0;
  for (int n = 0; n < 6; ++n)
  {
    const std::vector<double>* a = ArrayVector(table, n);
    const bool usable = length > 0 && a->size() >= length + SpaceTable::kGuardFront + SpaceTable::kGuardBack;
    view.arr[n] = usable ? a->data() : nullptr;
    // Filled before its address is taken, since assigning may move the storage.
    std::vector<float>& single = table.singles[size_t(n)];
    if (usable)
      single.assign(a->begin(), a->end());
    else
      single.clear();
    view.singles[n] = usable ? single.data() : nullptr;
    // An absent array reads as 0 whatever its scale; 1 keeps a copied junk scale
    // (not a number, infinite) from turning that 0 into one.
    view.scale[n] = usable ? table.Scale(n) : 1.0;
  }
  // Array 0 is the one a table cannot do without: when it is missing the view reports no frames,
  // even if other arrays are usable.
  if (view.arr[0] == nullptr) view.frames = 0;
  // Gives every filled view its own number, across threads too. Relaxed order is enough because
  // only uniqueness matters; no other data is published through the counter.
  static std::atomic<uint64_t> nextSerial{1};
  view.serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
}
