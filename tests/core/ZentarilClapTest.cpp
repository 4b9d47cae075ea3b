#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "tests/framework/clap/ClapTestHost.h"
#include "tests/support/ZentarilTestAccess.h"

// The plug-in driven through its CLAP functions, as a host drives it.
using namespace claptest;

namespace
{
struct PlayingZentaril
{
  PlayingZentaril() : plug(host)
  {
    sSharedRootNote.store(kSharedUnset);
    sSharedTuning.store(kSharedUnset);
    if (!plug->activate(plug.Get(), 48000.0, 1, 64) || !plug->start_processing(plug.Get()))
      throw std::runtime_error("activation failed");
  }
  ~PlayingZentaril()
  {
    plug->stop_processing(plug.Get());
    plug->deactivate(plug.Get());
  }
  // Runs one block; true when it was silent.
  bool Run(const EventList& in, OutputList* out = nullptr)
  {
    Block block(32, false);
    OutputList unused;
    const clap_process_t process = block.Process(in.In(), out ? out->Out() : unused.Out());
    status = plug->process(plug.Get(), &process);
    EXPECT_NE(status, CLAP_PROCESS_ERROR);
    for (int c = 0; c < 2; ++c)
      for (float s : block.f32[c])
        if (s != 0.0f) return false;
    return true;
  }
  bool Run() { return Run(EventList()); }
  // Empty blocks until one answers "sleep"; false when none did within two seconds.
  bool RunUntilAsleep()
  {
    for (int b = 0; b < 3000; ++b)
      if (Run(); status == CLAP_PROCESS_SLEEP) return true;
    return false;
  }
  clap_process_status status = CLAP_PROCESS_CONTINUE;
  Zentaril& z() const { return *static_cast<Zentaril*>(iplug::IPlugCLAP::FromClapPlugin(plug.Get())); }
  EngineShared& Shared() const { return ZentarilTestAccess::Dsp(z()).shared; }
  const clap_plugin_t* operator->() const { return plug.Get(); }
  int VoiceOf(int key) const
  {
    for (int i = 0; i < Zentaril::DSP::kNumVoices; ++i)
    {
      const auto& in = ZentarilTestAccess::Dsp(z()).GetVoice(i)->GetInputs();
      if (in.key == key && in.gate) return i;
    }
    return -1;
  }
  TestHost host;
  Instance plug;
};

EventList NoteOn(int16_t key, uint32_t time = 0)
{
  EventList in;
  in.Add(Note(CLAP_EVENT_NOTE_ON, key, 0, 0.8, time));
  return in;
}
} // namespace

TEST(ZentarilClap, NotesStartAndReleaseVoicesFromTheFirstBlock)
{
  PlayingZentaril p;
  EXPECT_FALSE(p.Run(NoteOn(60)));
  EXPECT_GE(p.VoiceOf(60), 0);
  p.Run(NoteOn(60, 5));
  EXPECT_GE(p.VoiceOf(60), 0);
  EventList off;
  off.Add(Note(CLAP_EVENT_NOTE_OFF, 60, 0, 0.0, 3));
  p.Run(off);
  EXPECT_EQ(p.VoiceOf(60), -1);
}

TEST(ZentarilClap, RootKeyTellsTheHostInsideTheBlock)
{
  PlayingZentaril p;
  p.Run();
  const int flushesBefore = p.host.flushRequests;
  OutputList out;
  p.Run(NoteOn(4), &out); // "Root Octave" 0, Tavrolmede: E
  EXPECT_EQ(p.z().GetParam(kRootNote)->Value(), 4.0);
  EXPECT_EQ(p.VoiceOf(4), -1);
  ASSERT_EQ(out.events.Size(), 3u);
  EXPECT_EQ(out.events.Get(0)->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  const auto* value = reinterpret_cast<const clap_event_param_value_t*>(out.events.Get(1));
  EXPECT_EQ(value->param_id, uint32_t(kRootNote));
  EXPECT_EQ(value->value, 4.0);
  EXPECT_EQ(out.events.Get(2)->type, CLAP_EVENT_PARAM_GESTURE_END);
  EXPECT_EQ(p.host.flushRequests, flushesBefore);
}

TEST(ZentarilClap, OversampleChangeWhilePlayingGivesOneSilentBlock)
{
  PlayingZentaril p;
  p.Run();
  p.Run(NoteOn(60));
  ASSERT_GE(p.VoiceOf(60), 0);
  EventList change;
  change.Add(ParamValue(kOversample, 2.0));
  change.Add(Note(CLAP_EVENT_NOTE_ON, 64, 0, 0.8, 1)); // lost with the block
  EXPECT_TRUE(p.Run(change));
  EXPECT_EQ(p.VoiceOf(60), -1);
  EXPECT_EQ(p.VoiceOf(64), -1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(p.z()).oversampleFactor, 4);
  p.Run(NoteOn(67));
  EXPECT_GE(p.VoiceOf(67), 0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(p.z()).oversampleFactor, 4);
}

namespace
{
const clap_plugin_state_t* StateExt(const Instance& plug) { return plug.Ext<clap_plugin_state_t>(CLAP_EXT_STATE); }

std::vector<uint8_t> SaveState(const Instance& plug)
{
  MemoryOStream out(7);
  if (!StateExt(plug)->save(plug.Get(), &out.stream)) return {};
  return out.bytes;
}
} // namespace

TEST(ZentarilClap, StateRoundTripIsByteIdenticalAndForeignStateFails)
{
  TestHost host;
  Instance source(host);
  Zentaril& z = *static_cast<Zentaril*>(iplug::IPlugCLAP::FromClapPlugin(source.Get()));
  z.GetParam(kAMMaster)->Set(64.0);
  z.OnParamChange(kAMMaster);
  z.SetAmpMode(1, 1, 2);
  const std::vector<uint8_t> saved = SaveState(source);
  ASSERT_EQ(saved.size(), 28547u);

  TestHost targetHost;
  Instance target(targetHost);
  MemoryIStream in(saved, 5);
  ASSERT_TRUE(StateExt(target)->load(target.Get(), &in.stream));
  EXPECT_EQ(targetHost.rescans, 0) << "the host that loads a state reads its values itself";
  const std::vector<uint8_t> again = SaveState(target);
  ASSERT_EQ(again.size(), saved.size());
  const auto diff = std::mismatch(again.begin(), again.end(), saved.begin());
  EXPECT_EQ(diff.first, again.end()) << "first difference at byte " << (diff.first - again.begin());

  // Another version: nothing read, and the host hears of the failure.
  std::vector<uint8_t> foreign = saved;
  foreign[4] = 30;
  MemoryIStream foreignIn(foreign, 64);
  EXPECT_FALSE(StateExt(target)->load(target.Get(), &foreignIn.stream));
  MemoryIStream shortIn(std::vector<uint8_t>(saved.begin(), saved.begin() + 20000), 64);
  EXPECT_FALSE(StateExt(target)->load(target.Get(), &shortIn.stream));
}

// Asleep, the instance takes parameters and controllers without a block and stays
// asleep; a note wakes it in the block that holds it. A held note that makes no
// sound (the master at zero) keeps it awake, so raising the master lets it be heard.
TEST(ZentarilClap, SleepTakesSilentEventsAndWakesForNotes)
{
  PlayingZentaril p;
  ASSERT_TRUE(p.RunUntilAsleep());
  EventList silent;
  silent.Add(ParamValue(kAMMaster, 33.0));
  silent.Add(Midi(0xB0, 1, 100, 3));
  silent.Add(Note(CLAP_EVENT_NOTE_OFF, 61, 0, 0.0, 5));
  EXPECT_TRUE(p.Run(silent));
  EXPECT_EQ(p.status, CLAP_PROCESS_SLEEP);
  EXPECT_EQ(p.z().GetParam(kAMMaster)->Value(), 33.0);
  EXPECT_EQ(p.Shared().ccValues[1], 100 / 127.0);

  EXPECT_FALSE(p.Run(NoteOn(60, 7)));
  EXPECT_GE(p.VoiceOf(60), 0);
  EXPECT_EQ(p.status, CLAP_PROCESS_CONTINUE);

  EventList quiet;
  quiet.Add(ParamValue(kMaster, 0.0));
  p.Run(quiet);
  for (int b = 0; b < 1000; ++b)
  {
    p.Run();
    ASSERT_EQ(p.status, CLAP_PROCESS_CONTINUE) << "block " << b << ": asleep while a note is held";
  }
  EventList loud;
  loud.Add(ParamValue(kMaster, 100.0));
  p.Run(loud);
  bool heard = false;
  for (int b = 0; b < 20; ++b) heard = !p.Run() || heard;
  EXPECT_TRUE(heard);
}

// A setting posted while asleep (the host flushes Oversample between processing runs)
// keeps the instance awake until a block has taken it, so the next note is not lost
// to the silent block that takes it.
TEST(ZentarilClap, APostedSettingWakesTheInstanceUntilTaken)
{
  PlayingZentaril p;
  ASSERT_TRUE(p.RunUntilAsleep());
  p->stop_processing(p.plug.Get());
  EventList change;
  change.Add(ParamValue(kOversample, 2.0));
  OutputList out;
  p.plug.Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS)->flush(p.plug.Get(), change.In(), out.Out());
  ASSERT_TRUE(p->start_processing(p.plug.Get()));
  p.Run();
  EXPECT_EQ(ZentarilTestAccess::Dsp(p.z()).oversampleFactor, 4);
  EXPECT_FALSE(p.Run(NoteOn(60)));
  EXPECT_GE(p.VoiceOf(60), 0);
}
