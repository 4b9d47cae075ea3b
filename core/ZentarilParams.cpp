/*
 * Declares the name, default, range, step and automation rule of the plug-in's parameters, one
 * helper per section. InitZentarilParams runs the helpers, which look parameters up by id, so the
 * parameter objects must exist before it is called. Values are in displayed units, and the
 * dispatch code turns them into engine units, so a range changed here also changes what the engine
 * receives. Hosts work with normalised values, so a new range or shape also shifts the meaning of
 * recorded automation. Several choice lists are read by index elsewhere, which makes their order
 * part of the contract.
 */
#include "core/ZentarilParams.h"

#include <cstdio>
#include <string>

#include "engine/WaveModes.h"
#include "presets/ZentarilParamIds.h"
#include "framework/plug/IPlugAPIBase.h"
#include "space/SpaceNames.h"

using iplug::IParam;
using iplug::ShapeExp;
using iplug::ShapePowCurve;

namespace
{
// Put on most switches and setup choices; the pole counts are choices that stay open to
// automation.
constexpr int kNoAuto = IParam::kFlagCannotAutomate;

// Takes a zero-based oscillator and prints it one-based: 0 with "Osc%d Fine" gives "Osc1 Fine".
// The format must hold exactly one %d.
std::string OscName(int osc, const char* format)
{
  char buf[64];
  // Longer names are cut to 63 characters rather than overrunning the buffer.
  std::snprintf(buf, sizeof buf, format, osc + 1);
  return buf;
}

// N is deduced from the name table, so the number of choices follows the table when an entry is
// added. It needs a real array; a plain pointer does not compile. The default is an index into the
// same table.
template <size_t N>
void InitEnumFromNames(IParam& param, const char* name, int defaultValue, const char* const (&names)[N], int flags)
{
  param.InitEnum(name, defaultValue, static_cast<int>(N), "", flags);
  for (size_t i = 0; i < N; ++i) param.SetDisplayText(static_cast<double>(i), names[i]);
}

void InitGlobals(iplug::IPlugAPIBase& plug)
{
  // The pointer is dereferenced unchecked, so each id used here must belong to an existing
  // parameter.
  auto p = [&](int idx) -> IParam& { return *plug.GetParam(idx); };
  p(kOctave).InitInt("Octave", 0, -2, 2);
  p(kDyn).InitDouble("Dyn", 0., -100., 100., 1.);
  p(kAMMaster).InitDouble("AM Master", 100., 0., 200., 1.);
  p(kFMMaster).InitDouble("FM Master", 100., 0., 200., 1.);
  p(kSpeed).InitDouble("Speed", 0., -48., 0., 0.1);
  // The exponential shape puts the geometric mean at the centre of the control: the root of 25 *
  // 400 is 100, the default. It needs a minimum above zero.
  p(kTime).InitDouble("Time", 100., 25., 400., 1., "", 0, "", ShapeExp());
  // Only the first oscillator starts with a level, so a new sound is that oscillator alone at the
  // strips.
  for (int osc = 0; osc < kNumOscBlocks; ++osc)
    p(kOsc1Level + osc).InitDouble(OscName(osc, "Osc%d").c_str(), osc == 0 ? 50. : 0., 0., 100., 1.);
  p(kMaster).InitDouble("Master", 50., 0., 100., 1.);
  // The top is -0.1 rather than 0, so the linear value stays just below 1, at about 0.989.
  p(kSoftClip).InitDouble("SoftClip", -3., -60., -0.1, 0.1);
  p(kCThresh).InitDouble("C.Thresh", -20., -60., 0., 0.1, "dB");
  // Changes only the label at the top of the range; the value handed on is still 0.
  p(kCThresh).SetDisplayText(0., "Off");
  p(kAMDyn).InitDouble("AM Dyn", 0., -100., 100., 1.);
  p(kFMDyn).InitDouble("FM Dyn", 0., -100., 100., 1.);
  p(kSpeedDyn).InitDouble("Speed Dyn", 0., -24., 24., 0.1);
  p(kTimeDyn).InitDouble("Time Dyn", 0., -100., 100., 1.);
  p(kEGPitch).InitDouble("EG>Pitch", 0., -24., 24., 0.01, "semi");
  // Entry 0 is off, so the stored number equals the number of the envelope: 3 is Env3.
  p(kPitchSrc).InitEnum("Pitch Src", 0, {"Off", "Env1", "Env2", "Env3", "Env4", "Env5", "Env6", "Env7"}, kNoAuto);
  p(kOscSync).InitEnum("Osc Sync", 1, {"On", "R.Per", "Off"}, kNoAuto);
  p(kResoCoarse).InitInt("Reso Coarse", 1, 0, 64);
  // Starts at 1 to keep zero out of the denominator, while coarse may be 0.
  p(kResoDenom).InitInt("Reso Denom", 1, 1, 32);
  p(kResoDetune).InitInt("Reso Detune", 0, -7, 7);
  p(kResoFeedback).InitDouble("Reso Feedback", 0., -200., 200., 0.1);
  p(kResoMix).InitDouble("Reso Mix", 0., -100., 100., 0.1);
}

void InitOscillator(iplug::IPlugAPIBase& plug, int osc)
{
  auto p = [&](int offset) -> IParam& { return *plug.GetParam(OscParam(osc, offset)); };
  auto n = [&](const char* format) { return OscName(osc, format); };
  p(kOscCoarse).InitInt(n("Osc%d Coarse").c_str(), 1, 0, 64);
  p(kOscDenom).InitInt(n("Osc%d Denom").c_str(), 1, 1, 32);
  p(kOscFine).InitInt(n("Osc%d Fine").c_str(), 0, 0, 99);
  p(kOscDetune).InitInt(n("Osc%d Detune").c_str(), 0, -7, 7);
  p(kOscSine).InitDouble(n("Osc%d Sine").c_str(), 100., 0., 100., 1.);
  p(kOscCosine).InitDouble(n("Osc%d Cosine").c_str(), 25., 0., 100., 1.);
  p(kOscCosPhase).InitDouble(n("Osc%d CosPhase").c_str(), 0., -180., 180., 1., "°");
  p(kOscPhase).InitDouble(n("Osc%d Phase").c_str(), 0., -180., 180., 1., "°");
  // Times use the exponential shape for fine control of short values: the centre of 1 to 3000 is
  // about 55, not 1500.
  p(kOscAttack).InitDouble(n("Osc%d Attack").c_str(), 5., 1., 3000., 0.1, "", 0, "", ShapeExp());
  p(kOscDecay).InitDouble(n("Osc%d Decay").c_str(), 50., 1., 9000., 0.1, "", 0, "", ShapeExp());
  p(kOscSustain).InitDouble(n("Osc%d Sustain").c_str(), 100., 0., 100., 1.);
  p(kOscRelease).InitDouble(n("Osc%d Release").c_str(), 100., 2., 3000., 1., "", 0, "", ShapeExp());
  // The default sits in the middle of the range and becomes 1.0 in the engine, leaving equal room
  // down to 0 and up to 2.
  p(kOscAB).InitDouble(n("Osc%d A/B").c_str(), 100., 0., 200., 1., "%");
  p(kOscABC).InitDouble(n("Osc%d AB/C").c_str(), 100., 0., 200., 1., "%");
  // A MIDI key number, hence 0 to 127. A change to this or to the four depth and curve values
  // below makes the dispatch rebuild the keyboard scaling handles.
  p(kOscKbdBreak).InitInt(n("Osc%d KbdBreak").c_str(), 60, 0, 127);
  p(kOscKbdLDepth).InitDouble(n("Osc%d KbdLDepth").c_str(), 0., -100., 100., 1.);
  p(kOscKbdRDepth).InitDouble(n("Osc%d KbdRDepth").c_str(), 0., -100., 100., 1.);
  p(kOscKbdLCurve).InitDouble(n("Osc%d KbdLCurve").c_str(), 0., -100., 100., 1.);
  p(kOscKbdRCurve).InitDouble(n("Osc%d KbdRCurve").c_str(), 0., -100., 100., 1.);
  p(kOscKbdRate).InitDouble(n("Osc%d KbdRate").c_str(), 0., 0., 7., 0.01);
  p(kOscPhaseDyn).InitDouble(n("Osc%d PhaseDyn").c_str(), 0., -180., 180., 1., "°");
  p(kOscSineDyn).InitDouble(n("Osc%d SineDyn").c_str(), 0., -100., 100., 1.);
  p(kOscCosineDyn).InitDouble(n("Osc%d CosineDyn").c_str(), 0., -100., 100., 1.);
  p(kOscDecayLo).InitDouble(n("Osc%d DecayLo").c_str(), 0., 0., 100., 1.);
  p(kOscCosPhaseDyn).InitDouble(n("Osc%d CosPhaseDyn").c_str(), 0., -180., 180., 1., "°");
  p(kOscABDyn).InitDouble(n("Osc%d A/B Dyn").c_str(), 0., -100., 100., 1.);
  p(kOscABCDyn).InitDouble(n("Osc%d AB/C Dyn").c_str(), 0., -100., 100., 1.);
  p(kOscOn).InitBool(n("Osc%d On").c_str(), true, "", kNoAuto);
  p(kOscIsLFO).InitBool(n("Osc%d IsLFO").c_str(), false, "", kNoAuto);
  p(kOscKeyMode).InitBool(n("Osc%d KeyMode").c_str(), true, "", kNoAuto);
  InitEnumFromNames(p(kOscWaveMode), n("Osc%d WaveMode").c_str(), kWaveModeSpace, kWaveModeNames, kNoAuto);
  p(kOscFixed).InitBool(n("Osc%d Fixed").c_str(), false, "", kNoAuto, "", "Ratio", "Fixed");
  // The five entries match the 0 to 4 that Poles() accepts; a sixth would fall back to one pole
  // there.
  p(kOscSpdPoles).InitEnum(n("Spd Osc%d Poles").c_str(), 1, {"0", "1", "2", "3", "4"});
  p(kOscSpaceMode).InitEnum(n("Osc%d Space Mode").c_str(), 0, {"Cosmic", "Earth"}, kNoAuto);
  InitEnumFromNames(p(kOscSpacePlanet), n("Osc%d Space Planet").c_str(), 2, kSpacePlanetNames, kNoAuto);
  p(kOscSpaceTune).InitBool(n("Osc%d Space Tune").c_str(), false, "", kNoAuto, "", "Avg", "Tune");
  // The cubic curve gives most of the travel to short fades: the centre is 1024 / 8 = 128, and the
  // default 16 sits at a quarter of the way.
  p(kOscSpaceXFade)
    .InitDouble(n("Osc%d Space XFade").c_str(), 16., 0., 1024., 1., "per", kNoAuto, "", ShapePowCurve(3.));
  InitEnumFromNames(p(kOscSpaceMod), n("Osc%d Space Mod").c_str(), 0, kSpaceModulatorNames, kNoAuto);
  p(kOscSpaceYear).InitInt(n("Osc%d Space Year").c_str(), 2000, 1000, 3000, "", kNoAuto);
  p(kOscSpaceMonth).InitInt(n("Osc%d Space Month").c_str(), 1, 1, 12, "", kNoAuto);
  p(kOscSpaceDay).InitInt(n("Osc%d Space Day").c_str(), 1, 1, 31, "", kNoAuto);
  p(kOscSpaceLon).InitDouble(n("Osc%d Space Lon").c_str(), 0., -180., 180., 0.01, "°", kNoAuto);
  p(kOscSpaceLat).InitDouble(n("Osc%d Space Lat").c_str(), 0., -90., 90., 0.01, "°", kNoAuto);
  InitEnumFromNames(p(kOscSpaceCurve), n("Osc%d Space Curve").c_str(), 0, kSpaceCurveNames, kNoAuto);
}

void InitMatrices(iplug::IPlugAPIBase& plug)
{
  // One buffer serves all the names in turn, which works because the framework keeps its own copy
  // of each.
  char name[32];
  for (int dest = 1; dest <= kNumOscBlocks; ++dest)
  {
    // Both loops count from 1, as the names and the id helpers do. The name puts the source first,
    // while the helpers take the destination first.
    for (int src = 1; src <= kMatrixParamSources; ++src)
    {
      std::snprintf(name, sizeof name, "%d->%d", src, dest);
      plug.GetParam(AmpMatrixParam(dest, src))->InitDouble(name, 0., -100., 100., 1.);
      // The spaces around the arrow are all that separates the two names: "3->1" is the amplitude
      // cell and "3 -> 1" the phase cell.
      std::snprintf(name, sizeof name, "%d -> %d", src, dest);
      plug.GetParam(PhaseMatrixParam(dest, src))->InitDouble(name, 0., -100., 100., 1.);
    }
  }
  // Numbered in the order of the strip levels, since the dispatch finds a level from its flip by a
  // fixed offset.
  for (int strip = 0; strip < 7; ++strip)
  {
    std::snprintf(name, sizeof name, "MFlip%d", strip + 1);
    plug.GetParam(kMFlipBase + strip)->InitBool(name, false, "", kNoAuto);
  }
}

void InitSpeedSection(iplug::IPlugAPIBase& plug)
{
  auto p = [&](int idx) -> IParam& { return *plug.GetParam(idx); };
  p(kSpdMix).InitDouble("Spd Mix", 100., 0., 100., 1.);
  p(kSpdMasterPoles).InitEnum("Spd Master Poles", 1, {"0", "1", "2", "3", "4"});
  p(kSpdPoleSpread).InitDouble("Spd Pole Spread", 0., 0., 100., 1.);
  p(kSpdReso).InitDouble("Spd Reso", 0., 0., 100., 1.);
  // The exponential shape centres the control on 1, as 0.25 * 4 = 1, so halving and doubling take
  // equal travel.
  p(kSpdPower).InitDouble("Spd Power", 1., 0.25, 4., 0.001, "", 0, "", ShapeExp());
  p(kSpdKeyFollow).InitDouble("Spd Key Follow", 0., -6., 6., 0.1);
  p(kSpdAttack).InitDouble("Spd Attack", 10., 1., 3000., 0.1, "", 0, "", ShapeExp());
  p(kSpdDecay).InitDouble("Spd Decay", 50., 1., 9000., 0.1, "", 0, "", ShapeExp());
  p(kSpdSustain).InitDouble("Spd Sustain", 100., 0., 100., 1.);
  p(kSpdRelease).InitDouble("Spd Release", 100., 2., 3000., 0.1, "", 0, "", ShapeExp());
  p(kSpdFollowOwn).InitDouble("Spd Follow Own", 0., -100., 100., 1.);
  p(kSpdFollowSpd).InitDouble("Spd Follow Spd", 0., -100., 100., 1.);
  p(kSpdSrcMaster).InitDouble("Spd Src Master", 0., -100., 100., 1.);
  // The minimum of 1 keeps the engine's fraction at 0.01 or more, never zero.
  p(kCTime).InitDouble("C.Time", 100., 1., 200., 1., "%");
  p(kSpdMonoToAmp).InitDouble("Spd Mono To Amp", 0., -100., 100., 1.);
  p(kSpdDecayLo).InitDouble("Spd DecayLo", 0., 0., 100., 1.);
  p(kSpdType).InitEnum("Spd Type", 0, {"Speed", "Eco", "SVF", "Moo", "303", "Fav"}, kNoAuto);
  p(kSpdBrake).InitBool("Spd Brake", false, "", kNoAuto, "", "Off", "On");
  // The index is read when a note starts, so a new choice acts from the next note on.
  p(kSpdMonoSrc).InitEnum("Spd Mono Src", 3, {"First", "Low", "Hi", "Last"}, kNoAuto);
  p(kSpdMixFlip).InitBool("Spd Mix Flip", false, "", kNoAuto, "", "Off", "On");
}

void InitSetup(iplug::IPlugAPIBase& plug)
{
  auto p = [&](int idx) -> IParam& { return *plug.GetParam(idx); };
  p(kTuneA).InitDouble("Tune A", 440., 420., 460., 0.01, "Hz", kNoAuto);
  // The order is relied on by the root keys: 0 to 11 are the major roots, the same pitch class
  // plus 12 is its minor, and 24 is Equal. D is 2 and D min is 14.
  p(kRootNote).InitEnum("Root Note", 0,
                        {"C",      "C#",    "D",      "D#",    "E",      "F",     "F#",     "G",     "G#",
                         "A",      "A#",    "B",      "C min", "C# min", "D min", "D# min", "E min", "F min",
                         "F# min", "G min", "G# min", "A min", "A# min", "B min", "Equal"},
                        kNoAuto);
  // The index times 12 is the first root key, so 9 covers keys 108 to 119, still inside the MIDI
  // range.
  p(kRootOctave).InitEnum("Root Octave", 0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, kNoAuto);
  // HandleRootKey compares these indices with the ZentarilTuning constants, so the entries must
  // keep that order.
  p(kTuning).InitEnum("Tuning", 1, {"Equal", "Tavrolmede", "User"}, kNoAuto);
  p(kTranspose).InitInt("Transpose", 0, 0, 11, "semi");
  p(kGlide).InitMilliseconds("Glide", 0., 0., 666.);
  p(kPBLo).InitInt("PB Lo", 2, 1, 24, "semi");
  p(kPBHi).InitInt("PB Hi", 2, 1, 24, "semi");
  // Each index is the power of two of its factor: 0 is off, 1 is 2x and 4 is 16x.
  p(kOversample).InitEnum("Oversample", 1, {"Off", "2x", "4x", "8x", "16x"}, kNoAuto);
  // Powers of two again, so the default index 4 means 16 voices.
  p(kMaxVoices).InitEnum("Max Voices", 4, {"1", "2", "4", "8", "16", "32"}, kNoAuto);
  p(kResoFBDyn).InitDouble("Reso FB Dyn", 0., -100., 100., 1.);
}
} // namespace

void InitZentarilParams(iplug::IPlugAPIBase& plug)
{
  InitGlobals(plug);
  for (int osc = 0; osc < kNumOscBlocks; ++osc) InitOscillator(plug, osc);
  InitMatrices(plug);
  InitSpeedSection(plug);
  InitSetup(plug);
}
