#pragma once
#include <cstdint>

namespace dx7
{
// The 32 DX7 algorithms, one row each (row 0 = algorithm 1), six flag bytes in the order
// operator 6, 5, 4, 3, 2, 1. Bits 0-1: output bus (0 = carrier); bit 2: add to the bus
// instead of emptying it; bits 4-5: input bus; bit 6: feedback; bit 7 is not read.
extern const uint8_t kDX7AlgOps[32][6];

// Who modulates whom in one algorithm. Operators are indexed 0..5 (operator 1..6).
struct DX7OperatorRoles
{
  uint8_t modulatorMask[6] = {}; // bit s: operator s+1 modulates this operator
  bool carrier[6] = {};
  bool feedback[6] = {};
};

// Roles of algorithm 0..31 (the algorithm number minus one); other values give none.
DX7OperatorRoles DX7RolesOfAlgorithm(int algorithm);
} // namespace dx7
