/*
 * Checks what a host sees before any audio runs: the library entry, the factory, the extensions
 * and the port layout. The path is the host's own, from the entry to the factory, from there to a
 * plug-in, and from the plug-in to its extensions by id. Lookups by id must match exactly and
 * answer null otherwise, and lookups by index must fail past the count.
 */
#include <gtest/gtest.h>

#include "tests/framework/clap/ClapTestHost.h"

using namespace claptest;

namespace
{
// Asks the entry anew on each call, so a test sees its present answer and not a cached pointer.
const clap_plugin_factory_t* Factory()
{
  return static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
}
} // namespace

TEST(ClapEntry, InitIsCountedAndUnknownFactoriesAreNull)
{
  EXPECT_TRUE(clap_version_is_compatible(clap_entry.clap_version));
  EXPECT_TRUE(clap_entry.init("/tmp/fake.clap"));
  // A second init succeeds too and only raises the count, so each one is paired with a deinit
  // below.
  EXPECT_TRUE(clap_entry.init("/tmp/fake.clap"));
  // Ids that merely begin with a known one, or are unknown, must give null; a host would cast any
  // other answer to the wrong struct.
  EXPECT_EQ(clap_entry.get_factory("clap.plugin-factory.x"), nullptr);
  EXPECT_EQ(clap_entry.get_factory("clap.preset-discovery-factory/2"), nullptr);
  EXPECT_EQ(clap_entry.get_factory(nullptr), nullptr);
  ASSERT_NE(Factory(), nullptr);
  clap_entry.deinit();
  clap_entry.deinit();
  clap_entry.deinit(); // one more than init: harmless
}

TEST(ClapEntry, FactoryOffersOnePluginMatchedExactly)
{
  const clap_plugin_factory_t* factory = Factory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  const clap_plugin_descriptor_t* desc = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->id, "com.example.fake");
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);

  TestHost host;
  // Near misses in each direction: a trailing blank, one character more, one fewer, empty, and
  // other case. They rule out comparing by prefix or ignoring case.
  for (const char* id : {"com.example.fake ", "com.example.fakeX", "com.example.fak", "", "COM.EXAMPLE.FAKE"})
    EXPECT_EQ(factory->create_plugin(factory, &host.host, id), nullptr) << '"' << id << '"';
  EXPECT_EQ(factory->create_plugin(factory, &host.host, nullptr), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, desc->id), nullptr);

  TestHost draftHost;
  // CLAP treats versions below 1.0 as incompatible drafts, so a host reporting 0.19 gets no
  // plug-in even with the right id.
  draftHost.host.clap_version = {0, 19, 0};
  EXPECT_EQ(factory->create_plugin(factory, &draftHost.host, desc->id), nullptr);

  const clap_plugin_t* plugin = factory->create_plugin(factory, &host.host, desc->id);
  ASSERT_NE(plugin, nullptr);
  // The same pointer, not an equal copy: the plug-in refers to the factory's descriptor.
  EXPECT_EQ(plugin->desc, desc);
  // Created without the Instance helper, so the test owns it and must destroy it.
  plugin->destroy(plugin);
}

TEST(ClapEntry, OffersTheExtensionsButNoEditorYet)
{
  TestHost host;
  Instance plug(host);
  // The id is printed on failure, since one loop covers all the extensions.
  for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG,
                         CLAP_EXT_NOTE_PORTS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_TIMER_SUPPORT})
    EXPECT_NE(plug->get_extension(plug.Get(), id), nullptr) << id;
  EXPECT_EQ(plug->get_extension(plug.Get(), CLAP_EXT_GUI), nullptr);
  EXPECT_EQ(plug->get_extension(plug.Get(), "clap.params.draft"), nullptr);
  EXPECT_EQ(plug->get_extension(plug.Get(), nullptr), nullptr);
}

TEST(ClapEntry, PortsDescribeAStereoInstrument)
{
  TestHost host;
  Instance plug(host);
  const auto* audio = plug.Ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  // The second argument selects the input side. An instrument has no audio input, so even index 0
  // fails there.
  EXPECT_EQ(audio->count(plug.Get(), true), 0u);
  ASSERT_EQ(audio->count(plug.Get(), false), 1u);
  clap_audio_port_info_t port{};
  EXPECT_FALSE(audio->get(plug.Get(), 0, true, &port));
  EXPECT_FALSE(audio->get(plug.Get(), 1, false, &port));
  ASSERT_TRUE(audio->get(plug.Get(), 0, false, &port));
  EXPECT_EQ(port.id, 0u);
  EXPECT_STREQ(port.name, "Output");
  EXPECT_EQ(port.channel_count, 2u);
  EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
  // With no input port there is no buffer to share for in-place processing.
  EXPECT_EQ(port.in_place_pair, CLAP_INVALID_ID);
  // The flags are tested bit by bit, so further flags on the port would not break this.
  EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);
  EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS);

  const auto* configs = plug.Ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  ASSERT_EQ(configs->count(plug.Get()), 1u);
  clap_audio_ports_config_t config{};
  ASSERT_TRUE(configs->get(plug.Get(), 0, &config));
  EXPECT_FALSE(configs->get(plug.Get(), 1, &config));
  EXPECT_STREQ(config.name, "Stereo Out");
  EXPECT_EQ(config.input_port_count, 0u);
  EXPECT_EQ(config.output_port_count, 1u);
  EXPECT_FALSE(config.has_main_input);
  EXPECT_TRUE(config.has_main_output);
  EXPECT_EQ(config.main_output_channel_count, 2u);
  EXPECT_STREQ(config.main_output_port_type, CLAP_PORT_STEREO);
  ASSERT_NE(config.main_input_port_type, nullptr); // hosts read it without a null check
  EXPECT_STREQ(config.main_input_port_type, "");
  // Selection goes by the id the config reported, not by its index, and an unknown id is refused.
  EXPECT_TRUE(configs->select(plug.Get(), config.id));
  EXPECT_FALSE(configs->select(plug.Get(), 7));

  const auto* notes = plug.Ext<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
  EXPECT_EQ(notes->count(plug.Get(), false), 0u);
  ASSERT_EQ(notes->count(plug.Get(), true), 1u);
  clap_note_port_info_t notePort{};
  ASSERT_TRUE(notes->get(plug.Get(), 0, true, &notePort));
  // Compared as a whole mask, so a dialect added or removed fails here.
  EXPECT_EQ(notePort.supported_dialects,
            uint32_t(CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE));
  EXPECT_EQ(notePort.preferred_dialect, uint32_t(CLAP_NOTE_DIALECT_CLAP));

  EXPECT_EQ(plug.Ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY)->get(plug.Get()), 0u);
  EXPECT_EQ(plug.Ext<clap_plugin_tail_t>(CLAP_EXT_TAIL)->get(plug.Get()), 0u);

  const auto* render = plug.Ext<clap_plugin_render_t>(CLAP_EXT_RENDER);
  EXPECT_FALSE(render->has_hard_realtime_requirement(plug.Get()));
  EXPECT_TRUE(render->set(plug.Get(), CLAP_RENDER_OFFLINE));
  // The render mode must reach the plug-in itself and be reversible; the unknown mode 7 below is
  // refused.
  EXPECT_TRUE(Fake(plug).GetRenderingOffline());
  EXPECT_TRUE(render->set(plug.Get(), CLAP_RENDER_REALTIME));
  EXPECT_FALSE(Fake(plug).GetRenderingOffline());
  EXPECT_FALSE(render->set(plug.Get(), 7));
}
