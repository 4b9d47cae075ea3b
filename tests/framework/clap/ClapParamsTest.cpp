/*
 * Tests the parameter extension as a host uses it: descriptions, values, text conversion and flush
 * outside of process. Host changes come in through an event list and are applied; changes by the
 * plug-in are queued and go out as begin, value and end. A change also asks the host for a flush,
 * or for a callback if it lacks the params extension. Values here are plain ones, while
 * SetParameterValue takes normalized ones from 0 to 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

namespace
{
const clap_plugin_params_t* Params(const Instance& plug) { return plug.Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
} // namespace

TEST(ClapParams, InfoMirrorsTheParameters)
{
  TestHost host;
  Instance plug(host);
  const clap_plugin_params_t* params = Params(plug);
  ASSERT_EQ(params->count(plug.Get()), uint32_t(FakePlug::kNumParams));

  // One row per parameter, in id order, because the loop uses its counter both as index and as id.
  struct Expected
  {
    const char* name;
    double min, max, def;
    uint32_t flags;
  };
  const Expected expected[] = {
    {"Gain", 0.0, 100.0, 50.0, CLAP_PARAM_IS_AUTOMATABLE},
    {"Mode", 0.0, 2.0, 1.0, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM},
    {"Lock", 0.0, 1.0, 0.0, CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM},
  };
  for (uint32_t i = 0; i < FakePlug::kNumParams; ++i)
  {
    clap_param_info_t info;
    // Filled with a pattern rather than zeros, so a field that get_info leaves unwritten shows up,
    // such as a cookie that is not null.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_TRUE(params->get_info(plug.Get(), i, &info));
    EXPECT_EQ(info.id, i);
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(info.min_value, expected[i].min);
    EXPECT_EQ(info.max_value, expected[i].max);
    EXPECT_EQ(info.default_value, expected[i].def);
    EXPECT_EQ(info.flags, expected[i].flags) << info.name;
    // Lies outside all three ranges, so a call that reports success without writing is caught.
    double value = -1.0;
    ASSERT_TRUE(params->get_value(plug.Get(), i, &value));
    EXPECT_EQ(value, expected[i].def);
  }
  clap_param_info_t info{};
  EXPECT_FALSE(params->get_info(plug.Get(), FakePlug::kNumParams, &info));
  EXPECT_FALSE(params->get_info(plug.Get(), 0, nullptr));
  double value = 0.0;
  // get_value goes by id, unlike get_info, which goes by index.
  EXPECT_FALSE(params->get_value(plug.Get(), CLAP_INVALID_ID, &value));
}

TEST(ClapParams, TextRoundTrips)
{
  TestHost host;
  Instance plug(host);
  const clap_plugin_params_t* params = Params(plug);
  struct Case
  {
    uint32_t id;
    double value;
    const char* text;
  };
  const Case cases[] = {
    {FakePlug::kGain, 0.0, "0.0 %"}, {FakePlug::kGain, 12.34, "12.3 %"}, {FakePlug::kGain, 100.0, "100.0 %"},
    {FakePlug::kMode, 0.0, "Saw"},   {FakePlug::kMode, 2.0, "Noise"},    {FakePlug::kLock, 1.0, "on"},
    {FakePlug::kLock, 0.0, "off"},
  };
  for (const Case& c : cases)
  {
    char text[64];
    ASSERT_TRUE(params->value_to_text(plug.Get(), c.id, c.value, text, sizeof text));
    EXPECT_STREQ(text, c.text);
    double back = -1.0;
    ASSERT_TRUE(params->text_to_value(plug.Get(), c.id, text, &back)) << text;
    char again[64];
    // Texts are compared, not values: 12.34 prints as 12.3 and cannot come back whole, but its
    // text must be stable.
    ASSERT_TRUE(params->value_to_text(plug.Get(), c.id, back, again, sizeof again));
    EXPECT_STREQ(again, text);
  }

  char small[4];
  // Room for three characters and the terminator: the text is cut to "55." and the call still
  // succeeds.
  ASSERT_TRUE(params->value_to_text(plug.Get(), FakePlug::kGain, 55.5, small, sizeof small));
  EXPECT_STREQ(small, "55.");
  char none[1] = {'x'};
  // With a capacity of 0 not even a terminator fits, so this fails.
  EXPECT_FALSE(params->value_to_text(plug.Get(), FakePlug::kGain, 55.5, none, 0));
  EXPECT_FALSE(params->value_to_text(plug.Get(), 99, 1.0, small, sizeof small));

  double value = 0.0;
  EXPECT_FALSE(params->text_to_value(plug.Get(), FakePlug::kGain, "loud", &value));
  EXPECT_FALSE(params->text_to_value(plug.Get(), FakePlug::kMode, nullptr, &value));
  EXPECT_FALSE(params->text_to_value(plug.Get(), 99, "1", &value));
  // A number without its unit is accepted, and 250 is limited to the maximum of 100.
  ASSERT_TRUE(params->text_to_value(plug.Get(), FakePlug::kGain, "250", &value));
  EXPECT_EQ(value, 100.0);
}

TEST(ClapParams, FlushWhileInactiveAppliesInputAndSendsGestures)
{
  TestHost host;
  Instance plug(host);
  const clap_plugin_params_t* params = Params(plug);

  Fake(plug).SetParameterValue(FakePlug::kLock, 1.0);
  EXPECT_EQ(host.flushRequests, 1);

  EventList in;
  in.Add(ParamValue(FakePlug::kGain, 80.0));
  // The last argument puts the event in a foreign space, so Mode must keep its default of 1.
  in.Add(ParamValue(FakePlug::kMode, 0.0, 0, 9));
  OutputList out;
  params->flush(plug.Get(), in.In(), out.Out());

  EXPECT_EQ(Fake(plug).GetParam(FakePlug::kGain)->Value(), 80.0);
  EXPECT_EQ(Fake(plug).GetParam(FakePlug::kMode)->Value(), 1.0);
  // Only the queued change of Lock goes out; the gain the host sent is not echoed back.
  ASSERT_EQ(out.events.Size(), 3u);
  EXPECT_EQ(out.events.Get(0)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  const auto* value = reinterpret_cast<const clap_event_param_value_t*>(out.events.Get(1));
  EXPECT_EQ(value->param_id, uint32_t(FakePlug::kLock));
  EXPECT_EQ(value->value, 1.0);
  EXPECT_EQ(out.events.Get(2)->type, CLAP_EVENT_PARAM_GESTURE_END);

  // Null lists are tolerated; gestures then wait for a list.
  Fake(plug).SetParameterValue(FakePlug::kGain, 0.0);
  // Nothing to write to, so the queued gesture must not be discarded here.
  params->flush(plug.Get(), nullptr, nullptr);
  OutputList later;
  params->flush(plug.Get(), nullptr, later.Out());
  EXPECT_EQ(later.events.Size(), 3u);
}

TEST(ClapParams, WithoutHostParamsTheHostIsAskedForACallback)
{
  TestHost host;
  // Set before the plug-in is created, so it never sees a host that offers the extension.
  host.offerParams = false;
  Instance plug(host);
  Fake(plug).SetParameterValue(FakePlug::kGain, 0.5);
  EXPECT_EQ(host.flushRequests, 0);
  EXPECT_EQ(host.callbackRequests, 1);
}

TEST(ClapParams, AFullQueueDropsWholeGestures)
{
  TestHost host;
  Instance plug(host);
  // 3000 changes would need 9000 events, and nobody empties the queue in between.
  for (int i = 0; i < 3000; ++i) Fake(plug).SetParameterValue(FakePlug::kGain, (i % 100) / 100.0);
  OutputList out;
  Params(plug)->flush(plug.Get(), nullptr, out.Out());
  ASSERT_GT(out.events.Size(), 0u);
  // Whatever was dropped, the rest must be whole groups of three, so no parameter is left with an
  // open gesture.
  ASSERT_EQ(out.events.Size() % 3, 0u);
  for (uint32_t i = 0; i < out.events.Size(); i += 3)
  {
    ASSERT_EQ(out.events.Get(i)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    ASSERT_EQ(out.events.Get(i + 1)->type, CLAP_EVENT_PARAM_VALUE);
    ASSERT_EQ(out.events.Get(i + 2)->type, CLAP_EVENT_PARAM_GESTURE_END);
  }
}
