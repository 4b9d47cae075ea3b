#pragma once
#include <memory>

#include "engine/LUTEnvelope.h"

// The rows (LUTEnvelope::BuildRows) of the stage tables the voices read, one
// slot a table. A slot is rebuilt only when its table's values differ from
// those it was built from, so a new set with one redrawn curve costs one
// table's rows on the audio thread; the memory is taken up front.
class EnvelopeRows
{
public:
  using Env = LUTEnvelope<double>;

  explicit EnvelopeRows(int slots);

  // The rows of `table` in `slot` (null for a missing table).
  Env::Rows For(int slot, const double* table);

private:
  struct Slot
  {
    bool built = false;
    double source[Env::kTableSize];
    alignas(64) double rows[Env::kTableSize][4];
  };
  int mCount;
  std::unique_ptr<Slot[]> mSlots;
};
