#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/linux/XvfbServer.h"

// One X server for a whole test program, registered with
// ::testing::AddGlobalTestEnvironment: the process-wide platform connects once.
class XvfbEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { server = std::make_unique<XvfbServer>(); }
  void TearDown() override { server.reset(); }
  static inline std::unique_ptr<XvfbServer> server;
};
