/*
 * Makes the plug-in throw from its audio and parameter hooks, then calls flush, reset and process
 * as a host would. None may let the exception out, and process has to report the error in its
 * status.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

// A plug-in that throws inside a host call answers with the call's failure value, and the
// exception never reaches the host.
TEST(ClapGuard, EveryEntryPointStopsAThrowAtTheBoundary)
{
  TestHost host;
  Instance plug(host);
  FakePlug& fake = Fake(plug);
  ASSERT_TRUE(plug->activate(plug.Get(), 48000.0, 1, 64));
  ASSERT_TRUE(plug->start_processing(plug.Get()));

  // Installed only after activation, so the setup itself cannot throw.
  fake.onAudioThread = [](FakePlug&) { throw std::runtime_error("audio"); };
  fake.onParamChange = [](int) { throw std::runtime_error("param"); };

  EventList in;
  in.Add(ParamValue(FakePlug::kGain, 80.0));
  OutputList out;
  const auto* params = plug.Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  EXPECT_NO_THROW(params->flush(plug.Get(), in.In(), out.Out()));
  EXPECT_NO_THROW(plug->reset(plug.Get()));
  Block block(32, false);
  const clap_process_t process = block.Process(in.In(), out.Out());
  // Starts as a success value, so the error seen below must have been returned by process.
  clap_process_status status = CLAP_PROCESS_CONTINUE;
  EXPECT_NO_THROW(status = plug->process(plug.Get(), &process));
  EXPECT_EQ(status, CLAP_PROCESS_ERROR);

  // Hooks are removed first, so the shutdown runs without throwing.
  fake.onAudioThread = nullptr;
  fake.onParamChange = nullptr;
  plug->stop_processing(plug.Get());
  plug->deactivate(plug.Get());
}
