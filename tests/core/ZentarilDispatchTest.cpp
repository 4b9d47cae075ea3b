/*
 * Checks how parameter changes and editor calls arrive in the engine. A test typically sets a
 * value through the instance, then compares the engine's shared values with the live state and,
 * for edits that are stored, with the active slot. The construction tests make their own instances
 * to see the state before or without activation, while the fixture's tests start from an activated
 * and settled one. Settings that need a reset are only posted, and take effect when a block runs.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/ZentarilTransforms.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// Member construction comes before SetUp, so the instance already exists when the shared tuning is
// reset. The reset must still precede activation, or a root note left by an earlier test could
// reach this one.
class ZentarilDispatch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetSharedTuning();
    plug.ActivateAndSettle();
  }
  ZentarilInstance plug;
};

TEST(ZentarilConstruction, EngineKeepsItsOwnValuesUntilActivation)
{
  ResetSharedTuning();
  ZentarilInstance plug;
  // "Osc2" defaults to 0 but the engine still holds its constructor value.
  EXPECT_EQ(plug.Value(kOsc2Level), 0.0);
  EXPECT_EQ(plug.Shared().stripLevel[1].Get(), 1.0);
  // A request of -1 means that nothing is posted; a posted setting shows its parameter value here
  // instead.
  EXPECT_EQ(ZentarilTestAccess::OversampleRequest(*plug).load(), -1);
  EXPECT_EQ(ZentarilTestAccess::MaxVoicesRequest(*plug).load(), -1);
  ASSERT_TRUE(plug.Activate());
  // Activation pushes the parameter values into the engine: the second strip falls from its
  // constructor value 1.0 to the default 0.0, and the first takes 0.5.
  EXPECT_EQ(plug.Shared().stripLevel[1].Get(), 0.0);
  EXPECT_EQ(plug.Shared().stripLevel[0].Get(), 0.5);
  // Activation takes both settings itself, so its first block plays.
  EXPECT_EQ(ZentarilTestAccess::OversampleRequest(*plug).load(), -1);
  EXPECT_EQ(ZentarilTestAccess::MaxVoicesRequest(*plug).load(), -1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleFactor, 2);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).voiceLimit, 16);
}

TEST(ZentarilConstruction, NonParameterStateStartsAtItsInitialValues)
{
  ZentarilInstance a, b;
  for (ZentarilInstance* p : {&a, &b})
  {
    const Zentaril& z = **p;
    for (int k = 0; k < kNumOscs; ++k)
    {
      // Routes come in blocks of six per oscillator, and the last two of a block carry the law k +
      // 1. For k = 2, routes 16 and 17 hold law 3, while route 12 holds law 0 and source mask 1.
      EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[6 * k + 4].law, k + 1);
      EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[6 * k + 5].law, k + 1);
      EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[6 * k].law, 0);
      EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[6 * k].sourceMask, 1);
    }
    for (int r = 40; r <= 46; ++r) EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[r].sourceMask, 0);
    EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[47].sourceMask, 1);
    EXPECT_EQ(ZentarilTestAccess::Live(z).modRouting[47].law, 0);
    for (int r = 0; r < kNumModRoutes; ++r)
    {
      const ModRoute engine = ZentarilTestAccess::Dsp(z).shared.modRoutes[r];
      // The engine keeps its own copy of each route, which must agree with the live state from
      // construction on.
      EXPECT_EQ(engine.sourceMask, ZentarilTestAccess::Live(z).modRouting[r].sourceMask);
      EXPECT_EQ(engine.law, ZentarilTestAccess::Live(z).modRouting[r].law);
    }
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(ZentarilTestAccess::Live(z).userCC[i], -1);
      EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.userCCs[i].Get(), -1);
    }
    for (int s = 0; s < kNumStrips; ++s) EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.stripModScale[s].Get(), 50.0);
    EXPECT_EQ(ZentarilTestAccess::Live(z).ampMode[6][6], 0);
    EXPECT_EQ(ZentarilTestAccess::Live(z).phaseScale[5][6], 1);
    EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(z).morphFirst[2][9], 1.0f);
    EXPECT_FLOAT_EQ(ZentarilTestAccess::Live(z).oscKlsHandles[3][9], 0.8f);
    EXPECT_EQ(z.UserCCLearnSlot(), -1);
    EXPECT_TRUE(z.SlotsLive());
    // The envelope tables were built from the handles; the voices take them at their first call.
    const VoiceTables& tables = p->Tables();
    EXPECT_NEAR(tables.osc[0][0][1023], 1.0, 1e-6);
    p->AudioCall([] {});
    // A voice may read an earlier oscillator's table where it holds the same values.
    const double* attack = ZentarilTestAccess::Dsp(z).GetVoice(31)->envs[5].attackLUT;
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(std::equal(attack, attack + LUTEnvelope<double>::kTableSize, &tables.osc[5][0][0]));
    // The mono envelope is compared by address, unlike the voice above, whose table only has to
    // hold equal values.
    EXPECT_EQ(ZentarilTestAccess::Dsp(z).monoEnv.releaseLUT, &tables.mono[2][0]);
  }
  const ZentarilTuning::Table major = ZentarilTuning::JustTable(false), minor = ZentarilTuning::JustTable(true);
  EXPECT_TRUE(std::equal(major.begin(), major.end(), a->UserTuningRow(0)));
  EXPECT_TRUE(std::equal(minor.begin(), minor.end(), b->UserTuningRow(1)));
}

TEST_F(ZentarilDispatch, OscillatorPitchFromCoarseFineDenomDetune)
{
  const OscEngineValues& osc = plug.Shared().osc[2];
  // Coarse 0 stands for one half, so with a denominator of 4 the ratio is 0.5 / 4 = 0.125.
  plug.Set(OscParam(2, kOscCoarse), 0);
  plug.Set(OscParam(2, kOscDenom), 4);
  EXPECT_DOUBLE_EQ(osc.ratio.Get(), 0.125);
  plug.Set(OscParam(2, kOscCoarse), 3);
  plug.Set(OscParam(2, kOscDenom), 1);
  // Coarse and fine form the exponent of the fixed frequency: 3 + 50 / 100 gives 10^3.5, about
  // 3162.
  plug.Set(OscParam(2, kOscFine), 50);
  EXPECT_NEAR(osc.fixedFreq.Get(), std::pow(10.0, 3.5), 1e-9);
  // One detune step is two cents, so 7 becomes 14 cents on both the ratio and the fixed frequency.
  // The ratio starts from exactly 3.0 here: the fine value of 50 does not enter it.
  plug.Set(OscParam(2, kOscDetune), 7);
  EXPECT_DOUBLE_EQ(osc.ratio.Get(), 3.0 * std::exp2(14.0 / 1200.0));
  EXPECT_NEAR(osc.fixedFreq.Get(), std::pow(10.0, 3.5) * std::exp2(14.0 / 1200.0), 1e-9);
  // The other oscillators are untouched.
  EXPECT_EQ(plug.Shared().osc[1].ratio.Get(), 1.0);
}

TEST_F(ZentarilDispatch, ResonatorRatioAndScaledValues)
{
  plug.Set(kResoCoarse, 0);
  EXPECT_DOUBLE_EQ(plug.Shared().resoRatio.Get(), 0.5);
  // Zero is a case of its own: 10^(0 / 20) would be 1, yet the engine holds 2.0. At -6 the formula
  // applies and gives 10^-0.3, about 0.5.
  plug.Set(kCThresh, 0.0);
  EXPECT_EQ(plug.Shared().compThresh.Get(), 2.0);
  plug.Set(kCThresh, -6.0);
  EXPECT_DOUBLE_EQ(plug.Shared().compThresh.Get(), std::pow(10.0, -0.3));
  plug.Set(OscParam(0, kOscCosPhase), 90.0);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].cosPhase.Get(), 0.5);
  // The matrix helpers count rows and columns from 1 and the engine grids from 0, so (3, 7) lands
  // in [2][6]. The value is a percentage: -40 becomes -0.4.
  plug.Set(AmpMatrixParam(3, 7), -40.0);
  EXPECT_DOUBLE_EQ(plug.Shared().amGrid[2][6].Get(), -0.4);
  plug.Set(PhaseMatrixParam(6, 1), 25.0);
  EXPECT_DOUBLE_EQ(plug.Shared().pmGrid[5][0].Get(), 0.25);
  plug.Set(kPitchSrc, 3.0);
  EXPECT_EQ(plug.Shared().pitchSrc.Get(), 3);
  // The engine holds a thousandth of the parameter value: 250 becomes 0.25.
  plug.Set(kGlide, 250.0);
  EXPECT_DOUBLE_EQ(plug.Shared().glide.Get(), 0.25);
  // The two bend limits are separate; raising the upper one leaves the lower at 2.
  plug.Set(kPBHi, 12);
  EXPECT_EQ(plug.Shared().pbHi.Get(), 12.0);
  EXPECT_EQ(plug.Shared().pbLo.Get(), 2.0);
}

TEST_F(ZentarilDispatch, StripFlipNegatesTheLevelAndCountsTwice)
{
  plug.Set(kOsc3Level, 40.0);
  EXPECT_DOUBLE_EQ(plug.Shared().stripLevel[2].Get(), 0.4);
  const int64_t before = plug.Generation();
  // The flip at offset 2 belongs to strip 2, the third oscillator. It changes the sign of the
  // engine's level only; the parameter still reads 40.
  plug.Set(kMFlipBase + 2, 1.0);
  EXPECT_DOUBLE_EQ(plug.Shared().stripLevel[2].Get(), -0.4);
  EXPECT_EQ(plug.Value(kOsc3Level), 40.0);
  EXPECT_EQ(plug.Generation() - before, 2);
  // The flip stays in force for later level changes, and such a change counts once: 2 for the flip
  // plus 1 makes 3.
  plug.Set(kOsc3Level, 60.0);
  EXPECT_DOUBLE_EQ(plug.Shared().stripLevel[2].Get(), -0.6);
  EXPECT_EQ(plug.Generation() - before, 3);
  // The master strip has the seventh flip.
  plug.Set(kMaster, 80.0);
  plug.Set(kMFlipBase + 6, 1.0);
  EXPECT_DOUBLE_EQ(plug.Shared().stripLevel[6].Get(), -0.8);
}

TEST_F(ZentarilDispatch, CosineFlipNegatesOnceOnly)
{
  plug.Set(OscParam(0, kOscCosine), 30.0);
  plug.Set(OscParam(0, kOscCosineDyn), -20.0);
  // The second argument flips the sign of both cosine values, so 30 becomes -0.3 and -20 becomes
  // 0.2. The third argument is passed on separately as cosineMod.
  plug->SetCosineMode(0, true, false);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].cosine.Get(), -0.3);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].cosineDyn.Get(), 0.2);
  EXPECT_EQ(plug.Shared().osc[0].cosineMod.Get(), 0);
  // Applying the values again keeps one negation.
  plug->SetCosineMode(0, true, true);
  // The engine value has to be derived from the parameter each time. Negating the stored -0.3
  // again would bring back 0.3.
  plug.Set(OscParam(0, kOscCosine), 30.0);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].cosine.Get(), -0.3);
  EXPECT_EQ(plug.Shared().osc[0].cosineMod.Get(), 1);
  plug->SetCosineMode(0, false, false);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[0].cosine.Get(), 0.3);
  EXPECT_DOUBLE_EQ(plug.Shared().osc[1].cosine.Get(), 0.25);
}

TEST_F(ZentarilDispatch, EveryChangeMovesTheGenerationOnce)
{
  const int64_t before = plug.Generation();
  plug.Set(kAMMaster, 50.0);
  plug.Set(OscParam(4, kOscWaveMode), 3.0); // its current value: nothing rebuilt, still counted
  plug.Set(kSpdType, 2.0);
  // Three changes, three counts, whether or not a value differs from the one before.
  EXPECT_EQ(plug.Generation() - before, 3);
  EXPECT_DOUBLE_EQ(plug.Shared().amMaster.Get(), 0.5);
}

TEST_F(ZentarilDispatch, OversampleAndMaxVoicesArePostedOnly)
{
  plug.Set(kOversample, 3.0);
  plug.Set(kMaxVoices, 0.0);
  // No block runs in this test, so both requests still wait with the raw parameter values, and the
  // engine keeps mode 1 and its limit of 16 voices.
  EXPECT_EQ(ZentarilTestAccess::OversampleRequest(*plug).load(), 3);
  EXPECT_EQ(ZentarilTestAccess::MaxVoicesRequest(*plug).load(), 0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleMode, 1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).voiceLimit, 16);
}

TEST_F(ZentarilDispatch, RateDependentValuesFollowTheOversampling)
{
  plug.Set(kSpeed, -6.0);
  const double at2x = plug.Shared().speed.Get();
  // The middle argument is the oversampling mode, not the factor: mode 1 runs at 2x and mode 2 at
  // 4x.
  EXPECT_DOUBLE_EQ(at2x, zentaril::SpeedCoefficient(-6.0, 1, ZentarilInstance::kRate));
  plug.Set(kOversample, 2.0);
  plug.Run(); // takes the setting: reset, rate callback
  EXPECT_EQ(ZentarilTestAccess::Dsp(*plug).oversampleFactor, 4);
  // The speed parameter was not set again; its coefficient has to be recomputed when the rate
  // changes, or it would still equal the 2x value.
  EXPECT_DOUBLE_EQ(plug.Shared().speed.Get(), zentaril::SpeedCoefficient(-6.0, 2, ZentarilInstance::kRate));
  // Envelope increments follow the running rate.
  plug.Set(OscParam(1, kOscAttack), 10.0);
  // An increment is one over the stage's length in samples: 10 ms at four times the base rate
  // lasts 4 * kRate * 0.010 samples.
  EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).GetVoice(0)->envs[1].attackInc.Get(),
                   1.0 / (4 * ZentarilInstance::kRate * 0.010));
  plug.Set(kSpdDecay, 100.0);
  EXPECT_DOUBLE_EQ(ZentarilTestAccess::Dsp(*plug).monoEnv.decayInc.Get(), 1.0 / (4 * ZentarilInstance::kRate * 0.100));
}

TEST_F(ZentarilDispatch, RootNoteEqualPublishesTheWholeValue)
{
  // The pitch class is the value modulo 12: 24 gives 0 and 16 gives 4. The shared root note must
  // carry the whole value, since 4 alone would lose which tuning table goes with it.
  plug.Set(kRootNote, 24.0);
  EXPECT_EQ(plug->CurrentTuning().rootPitchClass, 0);
  EXPECT_EQ(sSharedRootNote.load(), 24);
  EXPECT_EQ(plug->CurrentTuning().activeTuning, ZentarilTuning::EqualTable());
  plug.Set(kRootNote, 16.0); // E min, Tavrolmede
  EXPECT_EQ(plug->CurrentTuning().rootPitchClass, 4);
  EXPECT_EQ(plug->CurrentTuning().activeTuning, ZentarilTuning::JustTable(true));
  EXPECT_EQ(sSharedRootNote.load(), 16);
}

TEST_F(ZentarilDispatch, EditorOperations)
{
  Zentaril& z = *plug;
  EXPECT_EQ(z.GetAmpMode(7, 0), 0);
  // The phase grid has no row 6, though the amp grid does: the read answers 1, the neutral "x1"
  // scale, and the label below is empty.
  EXPECT_EQ(z.GetPhaseScale(6, 0), 1);
  EXPECT_EQ(z.MatrixCellLabel(false, 6, 0), "");
  EXPECT_EQ(z.MatrixCellLabel(true, 6, 6), "AM");
  z.SetAmpMode(2, 3, 2);
  EXPECT_EQ(z.GetAmpMode(2, 3), 2);
  EXPECT_EQ(plug.Shared().ampMode[2][3].Get(), 2);
  EXPECT_EQ(z.MatrixCellLabel(true, 2, 3), "Pong");
  z.SetAmpMode(2, 3, 3); // out of range: nothing
  EXPECT_EQ(z.GetAmpMode(2, 3), 2);
  // Written straight into the live state, past the setter. The getter and the label must cope with
  // it by themselves, so 9 reads as 1.
  ZentarilTestAccess::Live(z).phaseScale[1][1] = 9; // a stored value beyond the table
  EXPECT_EQ(z.GetPhaseScale(1, 1), 1);
  EXPECT_EQ(z.MatrixCellLabel(false, 1, 1), "x1");
  z.SetPhaseScale(5, 6, 4);
  EXPECT_EQ(z.MatrixCellLabel(false, 5, 6), "isqrt");

  // A scale that is too large is clamped, 250 to 100, but a strip index that does not exist is
  // ignored: after the call for strip 7, no strip may hold 10.
  z.SetStripModScale(2, 250.0);
  EXPECT_EQ(ZentarilTestAccess::Live(z).stripModScale[2], 100.0);
  EXPECT_EQ(plug.Shared().stripModScale[2].Get(), 100.0);
  z.SetStripModScale(7, 10.0);
  for (int s = 0; s < kNumStrips; ++s) EXPECT_NE(ZentarilTestAccess::Live(z).stripModScale[s], 10.0);
  z.SetOscStripMute(5, true);
  EXPECT_EQ(plug.Shared().oscStripMute[5].Get(), 1);

  z.StartUserCCLearn(1);
  // The controller slots are 0 to 2, so this start is ignored and the learn on slot 1 goes on.
  z.StartUserCCLearn(3);
  EXPECT_EQ(z.UserCCLearnSlot(), 1);
  z.CancelUserCCLearn();
  EXPECT_EQ(z.UserCCLearnSlot(), -1);
}

TEST_F(ZentarilDispatch, RouteAndControllerEditsKeepTheirRulesInBothCopies)
{
  Zentaril& z = *plug;
  IPlugTaskThread::ScopeLock lock;
  // Edits are kept in the active slot, which is why the stored copies are read from slot 1 below.
  z.Slots().SetActiveSlot(1);
  struct Case
  {
    int route;
    ModRoute edit;
    bool stored;
    uint16_t mask;
    uint8_t law;
  };
  // Laws run from 0 to 18, so 19 is refused. Sources fill the low eleven bits: 0xFFFF is cut to
  // 0x07FF, while 0x0403, bits 0, 1 and 10, passes unchanged.
  const Case cases[] = {
    {3, {0x0403, 18, 0}, true, 0x0403, 18},
    {47, {0xFFFF, 0, 9}, true, 0x07FF, 0}, // unknown sources and the pad byte are dropped
    {12, {0x0001, 19, 0}, false, 0, 0},    // no such law
    {48, {0x0002, 1, 0}, false, 0, 0},     // no such route
    {-1, {0x0002, 1, 0}, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.route);
    // Routes 48 and -1 must not index the array, so they get an empty placeholder; for them the
    // test only makes the call.
    const ModRoute before =
      c.route >= 0 && c.route < kNumModRoutes ? ZentarilTestAccess::Live(z).modRouting[c.route] : ModRoute{};
    z.SetModRoute(c.route, c.edit);
    if (c.route < 0 || c.route >= kNumModRoutes) continue;
    const ModRoute live = ZentarilTestAccess::Live(z).modRouting[c.route];
    const ModRoute engine = plug.Shared().modRoutes[c.route];
    const ModRoute kept = z.Slots().Slot(1).modRouting[c.route];
    // A refused edit is refused whole: with law 19 the valid source mask is not stored either.
    EXPECT_EQ(live.sourceMask, c.stored ? c.mask : before.sourceMask);
    EXPECT_EQ(live.law, c.stored ? c.law : before.law);
    EXPECT_EQ(live.pad, 0);
    for (const ModRoute& copy : {engine, kept})
    {
      EXPECT_EQ(copy.sourceMask, live.sourceMask);
      EXPECT_EQ(copy.law, live.law);
    }
  }

  // A typed controller ends a learn in progress; a number outside 0..127 means none.
  for (const auto& [typed, stored] : {std::pair{64, 64}, {0, 0}, {127, 127}, {128, -1}, {-5, -1}})
  {
    SCOPED_TRACE(typed);
    // A learn is started for each number, so that even the refused 128 and -5 are shown to end it.
    z.StartUserCCLearn(2);
    z.SetUserCC(2, typed);
    EXPECT_EQ(z.UserCCLearnSlot(), -1);
    EXPECT_EQ(ZentarilTestAccess::Live(z).userCC[2], stored);
    EXPECT_EQ(plug.Shared().userCCs[2].Get(), stored);
    EXPECT_EQ(z.Slots().Slot(1).userCC[2], stored);
  }
  // Slot 3 does not exist, and the edit must not spill into another slot; 0 and 1 were never set
  // and still hold -1.
  z.SetUserCC(3, 10);
  for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(ZentarilTestAccess::Live(z).userCC[slot], -1);
}

TEST_F(ZentarilDispatch, CurveAndMarkerEditsStayInTheirRanges)
{
  Zentaril& z = *plug;
  IPlugTaskThread::ScopeLock lock;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float stage[ZentarilLiveState::kStageHandles] = {0.1f, 1.5f, -0.5f, 0.9f, nan, 0.2f, 0.3f, 0.4f};
  z.SetOscEnvHandles(2, 0, stage);
  // Values are clamped to 0..1, so 1.5 becomes 1 and -0.5 becomes 0. NaN has to be caught
  // separately, because it fails every comparison and would slip through a plain clamp; it is
  // stored as 0.
  const float expected[] = {0.1f, 1.f, 0.f, 0.9f, 0.f, 0.2f, 0.3f, 0.4f};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), ZentarilTestAccess::Live(z).oscEnvHandles[2][0]));
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), z.Slots().Slot(0).oscEnvHandles[2][0]));
  // The decay stage is its own block; an edit aimed at it through the stage handles changes nothing.
  const float decayBefore = ZentarilTestAccess::Live(z).oscEnvHandles[2][1][0];
  z.SetOscEnvHandles(2, 1, stage);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscEnvHandles[2][1][0], decayBefore);
  z.SetMonoEnvHandles(2, stage);
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), ZentarilTestAccess::Live(z).monoEnvHandles[2]));

  float decay[ZentarilLiveState::kDecayHandles] = {};
  // Decay handles may be negative, down to -1: -3 is clamped to -1 and 0.25 passes.
  decay[0] = -3.f;
  decay[11] = 0.25f;
  z.SetOscDecayHandles(5, decay);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscDecayHandles[5][0], -1.f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscDecayHandles[5][11], 0.25f);

  z.SetOscAttackHiVel(4, 1.75f);
  z.SetMonoAttackHiVel(nan);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscAttackHiVel[4], 1.f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).spdAttackHiVel, 0.f);
  EXPECT_EQ(z.Slots().Slot(0).oscAttackHiVel[4], 1.f);

  z.SetOscPageView(1, 2);
  // A view number or oscillator out of range is refused, not clamped, so the 2 set before remains.
  z.SetOscPageView(1, 3);
  z.SetOscPageView(6, 1);
  EXPECT_EQ(ZentarilTestAccess::Live(z).showTable[1], 2);
  EXPECT_EQ(z.Slots().Slot(0).showTable[1], 2);

  // Drawn waves: tangents within 4 of the axis, morph times 0..1, roundness 0..2.
  TableHandles table = {};
  table[5] = 9.f;
  table[6] = -9.f;
  table[7] = 0.5f;
  z.SetOscTableHandles(3, table);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscTableHandles[3][5], 4.f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscTableHandles[3][6], -4.f);
  EXPECT_EQ(z.Slots().Slot(0).oscTableHandles[3][7], 0.5f);
  MorphPoints morph = {};
  morph[4] = 1.5f;
  morph[kMorphRoundnessSlot] = 3.f;
  // With false the points go to morphLast; the first set must keep its values, which the last two
  // checks confirm in the live state and the slot.
  z.SetOscMorphPoints(0, false, morph);
  EXPECT_EQ(ZentarilTestAccess::Live(z).morphLast[0][4], 1.f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).morphLast[0][kMorphRoundnessSlot], 2.f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).morphFirst[0][4], z.Slots().Slot(0).morphFirst[0][4]);
  EXPECT_NE(ZentarilTestAccess::Live(z).morphFirst[0][4], 1.f);
}
