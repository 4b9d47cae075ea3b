/*
 * Compares a table's bytes with its slot's copy and returns that slot's rows, whose contents hold
 * until the slot is next rebuilt.
 */
#include "engine/EnvelopeRows.h"

#include <algorithm>
#include <cstring>

EnvelopeRows::EnvelopeRows(int slots) : mCount(slots), mSlots(std::make_unique<Slot[]>(slots)) {}

EnvelopeRows::Env::Rows EnvelopeRows::For(int slot, const double* table)
{
  if (!table || slot < 0 || slot >= mCount) return nullptr;
  Slot& s = mSlots[slot];
  // Without built, an all-zero table would match a new slot's zeroed source and get rows that were
  // never built.
  if (!s.built || std::memcmp(s.source, table, sizeof s.source) != 0)
  {
    std::copy_n(table, Env::kTableSize, s.source);
    Env::BuildRows(s.source, s.rows);
    s.built = true;
  }
  return s.rows;
}
