/*
 * Drives a plug-in instance block by block and checks what the processing side does with notes,
 * settings, transport and state. Setting a parameter only takes full effect in the engine when a
 * later block runs, so the tests alternate Set or NoteOn with Run and then look at the output, the
 * voices and the engine's own fields through ZentarilTestAccess. The fixture clears the tuning
 * values shared by all instances in the process before each test body.
 */
#include <xmmintrin.h>

#include "framework/plug/IByteChunk.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

class ZentarilProcess : public ::testing::Test
{
protected:
  void SetUp() override { ResetSharedTuning(); }
  ZentarilInstance plug;
};

// Activation takes the voice limit and oversampling itself: its first block plays.
TEST_F(ZentarilProcess, FirstBlockAfterActivationPlaysItsNotes)
{
  ASSERT_TRUE(plug.Activate());
  // A request of -1 means nothing is waiting. The 16 voices and factor 2 below are the defaults,
  // item 4 of "Max Voices" and item 1 of "Oversample".
  EXPECT_EQ(ZentarilTestAccess::OversampleRequest(*plug).load(), -1);
  EXPECT_EQ(ZentarilTestAccess::MaxVoicesRequest(*plug).load(), -1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).voiceLimit, 16);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleFactor, 2);
  plug.NoteOn(60);
  plug.Run();
  EXPECT_FALSE(plug.Silent());
  EXPECT_GE(plug.VoiceOf(60), 0);
  plug.NoteOff(60);
  plug.Run();
  EXPECT_EQ(plug.VoiceOf(60), -1);
}

TEST_F(ZentarilProcess, StateLoadPostsTheSettingsAgain)
{
  plug.ActivateAndSettle();
  iplug::IByteChunk chunk;
  ASSERT_TRUE(plug->SerializeState(chunk));
  plug.NoteOn(60);
  plug.Run();
  ASSERT_EQ(plug.BusyVoices(), 1);
  // Loading while a key sounds ends its voice, and the next block is silent and discards the notes
  // that came with it.
  ASSERT_GT(plug->UnserializeState(chunk, 0), 0);
  EXPECT_TRUE(plug->StateRestored());
  plug.NoteOn(64); // dropped
  plug.Run();
  EXPECT_TRUE(plug.Silent());
  EXPECT_EQ(plug.BusyVoices(), 0);
  EXPECT_EQ(plug.VoiceOf(64), -1);
}

TEST_F(ZentarilProcess, OversampleChangeWhilePlayingGivesOneSilentBlock)
{
  plug.ActivateAndSettle();
  plug.NoteOn(60);
  plug.Run();
  ASSERT_EQ(plug.BusyVoices(), 1);
  plug.Set(kOversample, 2.0); // 4x
  plug.Run();
  EXPECT_TRUE(plug.Silent());
  EXPECT_EQ(plug.BusyVoices(), 0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleFactor, 4);
  // The synth itself runs at the oversampled rate, four times the host's.
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.GetSampleRate(), 4 * ZentarilInstance::kRate);
  // Only the block that makes the change loses notes; one sent afterwards gets a voice.
  plug.NoteOn(62);
  plug.Run();
  EXPECT_GE(plug.VoiceOf(62), 0);
}

TEST_F(ZentarilProcess, MaxVoicesOneIsMonophonic)
{
  plug.ActivateAndSettle();
  plug.Set(kGlide, 100.0);
  // The value is an item index, not a count: item 0 is one voice and item 4 further down is
  // sixteen.
  plug.Set(kMaxVoices, 0.0);
  plug.Run();
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).voiceLimit, 1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).synth.GetPolyMode(), iplug::VoiceAllocator::kPolyModeMono);
  plug.NoteOn(60);
  plug.Run();
  plug.NoteOn(64);
  plug.Run();
  EXPECT_EQ(plug.BusyVoices(), 1);
  // The second key takes over voice 0 rather than starting another.
  EXPECT_EQ(plug.VoiceOf(64), 0);
  const auto* voice = ZentarilTestAccess::Dsp(*plug).GetVoice(0);
  EXPECT_TRUE(voice->monoMode);
  // Legato: the held note glides to the new key instead of restarting.
  EXPECT_TRUE(voice->glideSamples > 0 || voice->glideRemaining > 0);
  // Back to 16: polyphony again.
  plug.Set(kMaxVoices, 4.0);
  plug.Run();
  plug.NoteOn(60);
  plug.NoteOn(64);
  plug.Run();
  EXPECT_EQ(plug.BusyVoices(), 2);
  EXPECT_FALSE(ZentarilTestAccess::Dsp(*plug).GetVoice(0)->monoMode);
}

TEST_F(ZentarilProcess, TheCallersFloatingPointModeComesBackAfterEveryBlock)
{
  const unsigned callers = _mm_getcsr();
  // In the SSE control register 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero. One pass
  // clears both and the other sets both, so a block that always left one fixed mode behind would
  // fail in one of them.
  for (const unsigned mode : {callers & ~0x8040u, callers | 0x8040u})
  {
    _mm_setcsr(mode);
    plug.ActivateAndSettle();
    plug.NoteOn(60);
    plug.Run();
    EXPECT_EQ(_mm_getcsr(), mode);
    plug->ClapDeactivate();
  }
  // Puts the thread's mode back for the tests that follow.
  _mm_setcsr(callers);
}

TEST_F(ZentarilProcess, FreeBeatPositionRunsWhileTheTransportStands)
{
  plug.ActivateAndSettle();
  iplug::ITimeInfo stopped;
  stopped.mTempo = 120.0;
  plug->SetTimeInfo(stopped);
  const double start = ZentarilTestAccess::Dsp(*plug).freeBeat.Position();
  // At 120 beats per minute a beat lasts half a second, which is 24000 samples at 48 kHz.
  for (int i = 0; i < 375; ++i) plug.Run(64); // 24000 samples
  EXPECT_NEAR(ZentarilTestAccess::Dsp(*plug).freeBeat.Position() - start, 1.0, 1e-9);

  iplug::ITimeInfo running;
  running.mTempo = 0.0; // replaced by 120
  running.mTransportIsRunning = true;
  running.mPPQPos = 17.5;
  running.mHasPPQPos = true;
  plug->SetTimeInfo(running);
  const double held = ZentarilTestAccess::Dsp(*plug).freeBeat.Position();
  plug.Run(64);
  EXPECT_EQ(plug.Shared().beatPos.Get(), 17.5);
  EXPECT_EQ(plug.Shared().tempo.Get(), 120.0);
  // While the host supplies the position, the free count stands still.
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).freeBeat.Position(), held);

  // A count-in: negative positions are the host's too.
  running.mPPQPos = -2.25;
  plug->SetTimeInfo(running);
  plug.Run(64);
  EXPECT_EQ(plug.Shared().beatPos.Get(), -2.25);

  // A running host that gives no position leaves the free count in charge.
  running.mHasPPQPos = false;
  plug->SetTimeInfo(running);
  plug.Run(64);
  // The free count resumes from where it stood, and the block publishes the position at its start.
  EXPECT_EQ(plug.Shared().beatPos.Get(), held);
}

TEST_F(ZentarilProcess, SpeedPowerTablesAreBuiltOncePerValue)
{
  plug.ActivateAndSettle();
  // At the default power of 1 no table has been built, and -1 marks that.
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerBuiltFor, -1.0);
  plug.Set(kSpdPower, 2.0);
  plug.Run();
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerBuiltFor, 2.0);
  // The curve starts at index 2, not 0, and reaches 1 at index 8195.
  EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerLut[0][2], 0.0);
  EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerLut[0][8195], 1.0);
  // 42 lies outside the curve's range from 0 to 1, and a rebuild would overwrite it. Power 1 in
  // between keeps the tables, so returning to 2 must find the mark.
  ZentarilTestAccess::Dsp(*plug).spdPowerLut[1][100] = 42.0; // marks the table
  plug.Set(kSpdPower, 1.0);
  plug.Run();
  plug.Set(kSpdPower, 2.0);
  plug.Run();
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerBuiltFor, 2.0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).spdPowerLut[1][100], 42.0);
}

TEST_F(ZentarilProcess, ResetClearsTheHeldRootKeys)
{
  plug.ActivateAndSettle();
  plug.Set(kRootOctave, 1.0);
  plug.NoteOn(14);
  plug.NoteOn(60); // a sounding key, held through the reset
  // Key 14 counts as a root key as soon as it arrives, before any block runs; key 60 does not
  // count.
  ASSERT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 1);
  plug->OnReset();
  EXPECT_EQ(ZentarilTestAccess::HeldRootKeys(*plug), 0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).monoKeys.HeldTotal(), 0);
  EXPECT_EQ(plug.BusyVoices(), 0);
}
