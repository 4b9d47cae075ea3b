#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// Two instances in one process share "Root Note" and "Tuning".
class ZentarilSharedTuning : public ::testing::Test
{
protected:
  void SetUp() override { ResetSharedTuning(); }
};

TEST_F(ZentarilSharedTuning, ASecondInstanceAdoptsAndTheFirstFollowsWithinOneBlock)
{
  ZentarilInstance first;
  first->GetParam(kRootNote)->Set(4.0); // E
  first->GetParam(kTuning)->Set(2.0);   // User
  first.ActivateAndSettle();
  EXPECT_EQ(sSharedRootNote.load(), 4);
  EXPECT_EQ(sSharedTuning.load(), 2);

  ZentarilInstance second; // defaults: C, Tavrolmede
  ASSERT_TRUE(second.Activate());
  EXPECT_EQ(second.Value(kRootNote), 4.0);
  EXPECT_EQ(second.Value(kTuning), 1.0);
  EXPECT_EQ(second->CurrentTuning().rootPitchClass, 4);
  EXPECT_EQ(sSharedTuning.load(), 1);

  first.Run();
  EXPECT_EQ(first.Value(kTuning), 1.0);
  EXPECT_EQ(first.Value(kRootNote), 4.0);
  EXPECT_EQ(first->CurrentTuning().activeTuning, ZentarilTuning::JustTable(false));
  EXPECT_DOUBLE_EQ(first->MidiNoteToPitch(64), second->MidiNoteToPitch(64));
}

TEST_F(ZentarilSharedTuning, AChangeInOneReachesTheOtherAtItsNextBlock)
{
  ZentarilInstance a, b;
  a.ActivateAndSettle();
  b.ActivateAndSettle();
  b.Set(kRootNote, 2.0); // D
  EXPECT_EQ(sSharedRootNote.load(), 2);
  a.Run();
  EXPECT_EQ(a.Value(kRootNote), 2.0);
  EXPECT_EQ(ZentarilTestAccess::LastSeenRoot(*a).load(), 2);
  EXPECT_EQ(a->CurrentTuning().rootPitchClass, 2);
  // Taken over, not published again: a later change in b still wins.
  b.Set(kRootNote, 21.0);
  a.Run();
  EXPECT_EQ(a.Value(kRootNote), 21.0);
  EXPECT_EQ(a->CurrentTuning().activeTuning, ZentarilTuning::JustTable(true));
}

TEST_F(ZentarilSharedTuning, TheFirstInstanceClaimsTheUnsetValues)
{
  ZentarilInstance only;
  ASSERT_TRUE(only.Activate());
  // "Root Note" C (0) is not published by the dispatch; the reset claims it.
  EXPECT_EQ(sSharedRootNote.load(), 0);
  EXPECT_EQ(sSharedTuning.load(), 1);
  EXPECT_EQ(ZentarilTestAccess::LastSeenRoot(*only).load(), 0);
}
