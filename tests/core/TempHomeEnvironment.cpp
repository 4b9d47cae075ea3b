#include <gtest/gtest.h>

#include <memory>

#include "tests/space/SpcFixture.h"

// Every instance creates its preset folders at construction: the whole test program
// runs with a temporary home folder, removed at the end.
namespace
{
class TempHomeEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { mHome = std::make_unique<spctest::TempHome>(); }
  void TearDown() override { mHome.reset(); }

private:
  std::unique_ptr<spctest::TempHome> mHome;
};

[[maybe_unused]] ::testing::Environment* const sTempHome = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);
} // namespace
