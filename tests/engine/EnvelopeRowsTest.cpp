// The stage tables' rows the voices read: each row is the segment a read
// works out from the table, and a slot follows its table's values, a set
// redrawn in place or at the address of an old one included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/EnvelopeRows.h"

namespace
{
using Env = LUTEnvelope<double>;

std::vector<double> Curve(double power)
{
  std::vector<double> t(Env::kTableSize);
  for (int i = 0; i < Env::kTableSize; ++i) t[i] = std::pow(i / 1023.0, power);
  return t;
}

// Reads with and without the rows agree bit for bit, the table's clamped ends included.
void ExpectRowsRead(const std::vector<double>& table, Env::Rows rows)
{
  ASSERT_NE(rows, nullptr);
  for (double x : {-0.5, 0.0, 0.3 / 1023, 0.5, 1021.7 / 1023, 1022.5 / 1023, 1.0, 2.0})
  {
    const double plain = Env::SampleLUT(table.data(), x), fromRows = Env::SampleLUT(table.data(), rows, x);
    EXPECT_EQ(std::memcmp(&plain, &fromRows, sizeof plain), 0) << "at " << x;
  }
}
} // namespace

TEST(EnvelopeRows, SlotsFollowTheirTablesValues)
{
  EnvelopeRows rows(2);
  std::vector<double> table = Curve(0.6);
  const std::vector<double> other = Curve(2.3);
  ExpectRowsRead(table, rows.For(0, table.data()));
  ExpectRowsRead(other, rows.For(1, other.data()));
  // Redrawn at the same address: the slot builds again.
  table = Curve(1.7);
  ExpectRowsRead(table, rows.For(0, table.data()));
  // Slot 1 kept its own.
  ExpectRowsRead(other, rows.For(1, other.data()));
  EXPECT_EQ(rows.For(0, nullptr), nullptr) << "a missing table reads as a straight line";
  EXPECT_EQ(rows.For(2, table.data()), nullptr) << "past the slots";
}
