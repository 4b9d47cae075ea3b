/*
 * Converts parameter values from their displayed units into the forms the engine reads, such as
 * percents into fractions and decibels into gain. OnParamChange copies a value to the active slot
 * and then calls ApplyEngineValue, which picks a section by index range; callers that need only
 * the engine form refreshed go straight to ApplyEngineValue and leave the slots alone. Where a
 * result depends on several parameters, the case reads the others back through GetParam, so the
 * order in which they arrive does not matter. Heavier work is handed on through atomic requests
 * and pending flags.
 */
#include <cmath>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "core/ZentarilTransforms.h"
#include "framework/plug/IPlugTaskThread.h"

// Every parameter value reaches the engine here, on whichever thread delivered it:
// plain stores of engine values, one generation step per call, and the rebuilds
// and posted settings a few parameters ask for.

namespace
{
// Holds only while the flips and the strip levels are numbered in the same order. Adding it to a
// level's index gives its flip, subtracting it from a flip's index gives the level.
constexpr int kStripFlipOffset = kMFlipBase - kOsc1Level; // MFlip%d -> strip level

// No clamp: 200 gives 2.0 and -50 gives -0.5, so the limits are those of the parameter itself.
double Percent(double v) { return v / 100.0; }
uint8_t Flag(double v) { return v >= 0.5 ? 1 : 0; }
int Poles(double v)
{
  // Anything outside 0 to 4 falls back to one pole, which is also the parameters' default.
  const int poles = static_cast<int>(v);
  return (poles >= 0 && poles <= 4) ? poles : 1;
}
} // namespace

void Zentaril::ReapplyAllParams()
{
  // Only while inactive and under the task lock: no other thread runs the dispatch then.
  mReapplying.store(true, std::memory_order_relaxed);
  // While mReapplying is set, OnParamChange skips the slot copy and the keyboard cases skip their
  // handle rebuild, so a full pass changes neither.
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i);
    OnParamChangeUI(i, iplug::kReset);
  }
  mReapplying.store(false, std::memory_order_relaxed);
}

void Zentaril::OnParamChange(int index)
{
  if (index < 0 || index >= kNumParams) return;
  // Setup parameters are left out of the slots, so a slot does not carry tuning or voice settings.
  // Values being re-applied, or arriving before the slots are live, are not copied either.
  if (!ReapplyingValues() && SlotsLive() && (index < kFirstSetupParam || index > kLastSetupParam))
    MirrorParamToActiveSlot(index, GetParam(index)->Value());
  ApplyEngineValue(index);
}

void Zentaril::ApplyEngineValue(int index)
{
  // Checked again because this method is also entered without OnParamChange, by the rate refresh
  // and by its own flip branch.
  if (index < 0 || index >= kNumParams) return;
  const double v = GetParam(index)->Value();
  mDsp.shared.BumpParamGeneration();

  // The chain relies on the id blocks being in ascending order. Within the oscillator block the
  // quotient is the oscillator and the remainder the offset: kOscParamBase + 2 * kOscParamCount +
  // 3 is offset 3 of oscillator 2, counted from zero.
  if (index < kOscParamBase)
    ApplyGlobalParam(index, v);
  else if (index < kAmpMatrixBase)
    ApplyOscParam((index - kOscParamBase) / kOscParamCount, (index - kOscParamBase) % kOscParamCount, v);
  else if (index < kMFlipBase)
    ApplyMatrixParam(index, v);
  else if (index < kSpdMix)
    ApplyEngineValue(index - kStripFlipOffset); // the strip level again, with its new sign
  else
    ApplySpeedOrSetupParam(index, v);
}

// Run it once the new sample rate is in place, since the kSpeed case reads GetSampleRate() at the
// time of the call.
void Zentaril::RefreshSRDependentParams()
{
  // The values are unchanged, only their engine forms follow the rate: no slot changes.
  ApplyEngineValue(kSpeed);
  ApplyEngineValue(kGlide);
  // Sustain is missing on purpose: it is a level, not a time, and does not depend on the rate.
  for (int osc = 0; osc < kNumOscBlocks; ++osc)
  {
    ApplyEngineValue(OscParam(osc, kOscAttack));
    ApplyEngineValue(OscParam(osc, kOscDecay));
    ApplyEngineValue(OscParam(osc, kOscRelease));
  }
  ApplyEngineValue(kSpdAttack);
  ApplyEngineValue(kSpdDecay);
  ApplyEngineValue(kSpdRelease);
}

void Zentaril::ApplyGlobalParam(int index, double v)
{
  EngineShared& s = mDsp.shared;
  switch (index)
  {
    case kOctave: mOctave = static_cast<int>(v); break;
    case kDyn: mDsp.velocityDyn = Percent(v); break;
    case kAMMaster: s.amMaster = Percent(v); break;
    case kFMMaster: s.fmMaster = Percent(v); break;
    case kSpeed:
      // The coefficient depends on the oversampling choice as well as the rate, so a change of
      // either leaves it stale until kSpeed is applied again.
      s.speed = zentaril::SpeedCoefficient(v, static_cast<int>(GetParam(kOversample)->Value()), GetSampleRate());
      break;
    case kTime: s.time = Percent(v); break;
    // Decibels to linear gain: the default of -3 gives about 0.708.
    case kSoftClip: s.softClip = std::pow(10.0, v / 20.0); break;
    case kCThresh: s.compThresh = zentaril::CompThreshold(v); break;
    case kAMDyn: s.amDyn = Percent(v); break;
    case kFMDyn: s.fmDyn = Percent(v); break;
    case kSpeedDyn: s.speedDyn = v; break;
    case kTimeDyn: s.timeDyn = Percent(v); break;
    case kEGPitch: s.egPitch = v; break;
    // Adding a half before the cast rounds to the nearest choice, so 2.9999 selects 3 rather than
    // 2.
    case kPitchSrc: s.pitchSrc = static_cast<int>(v + 0.5); break;
    case kOscSync: s.oscSync = static_cast<int>(v); break;
    // The ratio needs all three values, so a change of any one rebuilds it.
    case kResoCoarse:
    case kResoDenom:
    case kResoDetune: UpdateResoRatio(); break;
    case kResoFeedback: s.resoFeedback = Percent(v); break;
    case kResoMix: s.resoMix = Percent(v); break;
    default:
      if (index >= kOsc1Level && index <= kMaster)
      {
        // The flip lives in its own parameter and shows up only as the sign: a level of 50 with
        // its flip on is stored as -0.5. A flip change comes back through this case.
        const bool flipped = GetParam(index + kStripFlipOffset)->Value() >= 0.5;
        s.stripLevel[index - kOsc1Level] = flipped ? -Percent(v) : Percent(v);
      }
      break;
  }
}

void Zentaril::UpdateResoRatio()
{
  const double ratio = zentaril::OscRatio(static_cast<int>(GetParam(kResoCoarse)->Value()),
                                          static_cast<int>(GetParam(kResoDenom)->Value()),
                                          static_cast<int>(GetParam(kResoDetune)->Value()));
  // StartResoNote divides by this ratio, so zero or a negative result is replaced by 1.
  mDsp.shared.resoRatio = ratio > 0.0 ? ratio : 1.0;
}

// Computes the ratio and the fixed frequency together, whichever mode is active, so switching
// kOscFixed needs nothing but its flag. Denom enters only the ratio and fine only the fixed
// frequency.
void Zentaril::UpdateOscPitch(int osc)
{
  auto value = [&](int offset) { return ParamValue(OscParam(osc, offset)); };
  const int coarse = static_cast<int>(value(kOscCoarse));
  const int denom = static_cast<int>(value(kOscDenom));
  const int detune = static_cast<int>(value(kOscDetune));
  mDsp.shared.osc[osc].ratio = zentaril::OscRatio(coarse, denom, detune);
  mDsp.shared.osc[osc].fixedFreq = zentaril::OscFixedFrequency(value(kOscFine), coarse, detune);
}

void Zentaril::ApplyOscParam(int osc, int offset, double v)
{
  OscEngineValues& o = mDsp.shared.osc[osc];
  // The flip is not a parameter. Its sign goes into both the cosine level and the cosine dynamics,
  // so after a flip change both have to be applied again to agree.
  const double cosineSign = o.cosineFlip.Get() ? -1.0 : 1.0;
  switch (offset)
  {
    case kOscCoarse:
    case kOscDenom:
    case kOscFine:
    case kOscDetune: UpdateOscPitch(osc); break;
    case kOscSine: o.sine = Percent(v); break;
    case kOscCosine: o.cosine = cosineSign * Percent(v); break;
    // Degrees to turns, with the quarter turn that makes a sine a cosine: 0 gives 0.25, -180 gives
    // -0.25 and 180 gives 0.75. The plain phase below stays in degrees.
    case kOscCosPhase: o.cosPhase = (v + 90.0) / 360.0; break;
    case kOscPhase: o.phase = v; break;
    // Stages 0, 1 and 3 are the timed ones; sustain is a level and is stored directly.
    case kOscAttack: mDsp.SetEnvStage(osc, 0, v); break;
    case kOscDecay: mDsp.SetEnvStage(osc, 1, v); break;
    case kOscSustain: o.sustain = Percent(v); break;
    case kOscRelease: mDsp.SetEnvStage(osc, 3, v); break;
    case kOscAB: o.mixAB = Percent(v); break;
    case kOscABC: o.mixABC = Percent(v); break;
    case kOscKbdBreak:
    case kOscKbdLDepth:
    case kOscKbdRDepth:
    case kOscKbdLCurve:
    case kOscKbdRCurve:
      // The handles are stored with the sound in their own right. Rebuilding them during a
      // re-apply or an oscillator paste would replace them with a shape derived from these five
      // parameters.
      if (!ReapplyingValues() && SlotsLive() && !mPastingOsc)
      {
        // The handles belong to the task thread (the editor drags them there): the
        // idle tick rebuilds them, their table and the slot copy. The voices
        // take the new gains in this very block, from a row built here.
        if (OnProcessingSide())
        {
          // Local handles and gains keep this side off the shared ones; the one-argument overload
          // used below works on those instead.
          KlsHandles handles;
          BuildKlsHandlesFromParams(osc, handles);
          double gains[kKlsTableSize];
          BuildKlsLut(handles, gains);
          mDsp.SetAudioKlsRow(osc, gains);
          mKlsRebuildPending[osc].store(true, std::memory_order_release);
        }
        else
        {
          // Main or task thread: the idle tick reads the same handles and slot records.
          IPlugTaskThread::ScopeLock lock;
          // The order matters: the table is built from the fresh handles, and the slot copy comes
          // last so that it takes them up.
          BuildKlsHandlesFromParams(osc);
          RebuildOscKlsLut(osc);
          RequestKlsRedraw(osc);
          SyncActiveSlotNonParamState();
        }
      }
      break;
    case kOscKbdRate: o.kbdRate = v; break;
    case kOscPhaseDyn: o.phaseDyn = v; break;
    case kOscSineDyn: o.sineDyn = Percent(v); break;
    case kOscCosineDyn: o.cosineDyn = cosineSign * Percent(v); break;
    case kOscDecayLo: o.decayLo = Percent(v); break;
    case kOscCosPhaseDyn: o.cosPhaseDyn = v; break;
    case kOscABDyn: o.mixABDyn = Percent(v); break;
    case kOscABCDyn: o.mixABCDyn = Percent(v); break;
    case kOscOn: o.on = Flag(v); break;
    case kOscIsLFO: o.isLFO = Flag(v); break;
    case kOscKeyMode: o.keyMode = Flag(v); break;
    case kOscWaveMode:
    {
      const int mode = static_cast<int>(v + 0.5);
      // An unchanged mode ends here, which spares a full pass over the parameters the table
      // rebuilds.
      if (mode == o.waveMode) break;
      o.waveMode = mode;
      RebuildOscWaveLUT(osc);
      // Told only on a change into the space mode, after the wave table has been rebuilt.
      if (mode == OscSpaceTables::kSpaceWaveMode) mSpace.OnWaveModeSpace(osc);
      break;
    }
    case kOscFixed: o.fixed = Flag(v); break;
    case kOscSpdPoles: o.spdPoles = Poles(v); break;
    case kOscSpaceMode: SpaceChange(osc, OscSpaceTables::SpaceParam::Mode); break;
    case kOscSpaceTune: SpaceChange(osc, OscSpaceTables::SpaceParam::Tune); break;
    // The five date and place values share one kind of change, so each of them triggers the same
    // update.
    case kOscSpaceYear:
    case kOscSpaceMonth:
    case kOscSpaceDay:
    case kOscSpaceLon:
    case kOscSpaceLat: SpaceChange(osc, OscSpaceTables::SpaceParam::DateOrPlace); break;
    case kOscSpacePlanet: SpaceChange(osc, OscSpaceTables::SpaceParam::Planet); break;
    // The fraction is cut before scaling, so the result is a multiple of 256: the default 16 gives
    // 4096.
    case kOscSpaceXFade: o.spaceXfade = static_cast<int>(v) * 256; break;
    case kOscSpaceMod: SpaceChange(osc, OscSpaceTables::SpaceParam::Mod); break;
    case kOscSpaceCurve: SpaceChange(osc, OscSpaceTables::SpaceParam::Curve); break;
    default: break;
  }
}

void Zentaril::RequestKlsRedraw(int osc)
{
  // The editor belongs to the task thread and may be closing: the idle tick redraws.
  mKlsRedrawPending[osc].store(true, std::memory_order_release);
}

void Zentaril::ApplyMatrixParam(int index, double v)
{
  if (index < kPhaseMatrixBase)
  {
    // Consecutive ids fill one row before the next: cell kMatrixParamSources + 2 is row 1, column
    // 2.
    const int cell = index - kAmpMatrixBase;
    mDsp.shared.amGrid[cell / kMatrixParamSources][cell % kMatrixParamSources] = Percent(v);
  }
  else
  {
    const int cell = index - kPhaseMatrixBase;
    mDsp.shared.pmGrid[cell / kMatrixParamSources][cell % kMatrixParamSources] = Percent(v);
  }
}

void Zentaril::ApplySpeedOrSetupParam(int index, double v)
{
  EngineShared& s = mDsp.shared;
  switch (index)
  {
    case kSpdMix: s.spdMix = Percent(v); break;
    case kSpdMasterPoles: s.spdMasterPoles = Poles(v); break;
    case kSpdPoleSpread: s.spdPoleSpread = Percent(v); break;
    case kSpdReso: s.spdReso = Percent(v); break;
    case kSpdPower: s.spdPower = v; break;
    case kSpdKeyFollow: s.spdKeyFollow = v; break;
    case kSpdAttack: mDsp.SetMonoEnvStage(0, v); break;
    case kSpdDecay: mDsp.SetMonoEnvStage(1, v); break;
    case kSpdSustain: s.spdSustain = Percent(v); break;
    case kSpdRelease: mDsp.SetMonoEnvStage(3, v); break;
    case kSpdFollowOwn: s.spdFollowOwn = Percent(v); break;
    case kSpdFollowSpd: s.spdFollowSpd = Percent(v); break;
    case kSpdSrcMaster: s.spdSrcMaster = Percent(v); break;
    case kCTime: s.compTime = Percent(v); break;
    case kSpdMonoToAmp: s.spdMonoToAmp = Percent(v); break;
    case kSpdDecayLo: s.spdDecayLo = Percent(v); break;
    case kSpdType: s.spdType = static_cast<int>(v); break;
    case kSpdBrake: s.spdBrake = Flag(v); break;
    case kSpdMonoSrc: break; // read where the mono envelope restarts
    case kSpdMixFlip: s.spdMixFlip = Flag(v); break;
    case kTuneA: s.tuneA = v; break;
    case kRootNote:
    {
      // Pitches follow by themselves: they read the parameter.
      const int root = static_cast<int>(v);
      // Only a real change is published. Applying the same root again leaves sSharedRootNote as it
      // stands instead of storing over it.
      if (root != mLastSeenRoot.load(std::memory_order_relaxed))
      {
        mLastSeenRoot.store(root, std::memory_order_relaxed);
        sSharedRootNote.store(root, std::memory_order_release);
      }
      break;
    }
    case kRootOctave: break; // read where the root keys are handled
    case kTuning:
    {
      const int t = static_cast<int>(v);
      // Same rule as for the root: a repeated value does not touch the shared tuning.
      if (t != mLastSeenTuning.load(std::memory_order_relaxed))
      {
        mLastSeenTuning.store(t, std::memory_order_relaxed);
        sSharedTuning.store(t, std::memory_order_release);
      }
      break;
    }
    case kTranspose: mTranspose = static_cast<int>(v); break;
    case kGlide: s.glide = v / 1000.0; break;
    case kPBLo:
    case kPBHi:
      // Either parameter refreshes both limits, read back as whole semitones.
      s.pbLo = static_cast<double>(static_cast<int>(GetParam(kPBLo)->Value()));
      s.pbHi = static_cast<double>(static_cast<int>(GetParam(kPBHi)->Value()));
      // The voices apply the two ranges themselves from a unit bend.
      mDsp.synth.SetPitchBendRange(1.0);
      break;
    // Posts the index of the choice, not the factor. Until the request is taken, ProcessMidiMsg
    // and ProcessNoteExpression drop what they receive, and this happens even when the value is
    // unchanged.
    case kOversample: mOversampleRequest.store(static_cast<int>(v), std::memory_order_release); break;
    // Also an index: 4 stands for the choice labelled 16.
    case kMaxVoices: mMaxVoicesRequest.store(static_cast<int>(v), std::memory_order_release); break;
    case kResoFBDyn: s.resoFbDyn = Percent(v); break;
    default: break;
  }
}
