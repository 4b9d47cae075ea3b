/*
 * Runs the synth block by block: the mono envelope and the controller smoothers are rendered into
 * shared buffers, the allocator plays the voices, and the master chain works on their sum.
 * ProcessBlock brackets this with BeginAudioCall, which also takes a newly published table set,
 * and EndAudioCall, and runs the body either directly or inside the oversampler. The shared
 * pointers must be set before synth.ProcessBlock, since the voices read them while they render in
 * RenderVoices. Reset reserves memory for the highest oversampling factor first, then applies the
 * wanted mode. The stage setters write straight into the envelopes of all voices.
 */
#include "engine/ZentarilDSP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/ModLaw.h"
#include "engine/ModSources.h"
#include "engine/SpdPowerLUT.h"

namespace
{
constexpr int kOversampleFactors[5] = {1, 2, 4, 8, 16};
constexpr int kVoiceLimits[6] = {1, 2, 4, 8, 16, 32};
// The oversampler is reset for this block first when its factor changes.
constexpr int kOverSamplerSettleBlock = 512;
} // namespace

template <typename T>
ZentarilDSP<T>::ZentarilDSP()
{
  shared.spacePremixes = &spacePremixes;
  for (int i = 0; i < kNumVoices; ++i)
  {
    auto* voice = new Voice();
    voice->Attach(i, &voiceLimit, &shared, this);
    // Slots are spaced two apart for each oscillator of each voice: with six oscillators, voice 1
    // and oscillator 2 start at slot 2 * (6 + 2) = 16.
    for (int k = 0; k < kNumOscs; ++k)
      voice->oscState[k].speed.UseRings(&voiceFavRings[size_t(2 * (kNumOscs * i + k))]);
    voices[i] = voice;
    synth.AddVoice(voice, 0);
  }
  monoEnv.monoMode = true;
  synth.GetAllocator().SetBatchRenderer(this);
}

template <typename T>
void ZentarilDSP<T>::RenderVoices(iplug::SynthVoice* const* busy, int count, iplug::sample**, iplug::sample** outputs,
                                  int, int nOutputs, int startIdx, int nFrames)
{
  Voice* group[voicegroup::kLanes];
  int grouped = 0;
  mGroup->oversampleFactor = oversampleFactor;
  auto renderGroup = [&] {
    if (grouped > 0)
    {
      Voice::RenderGroup(group, grouped, *mGroup, outputs, nOutputs, startIdx, nFrames);
      groupedVoiceStretches += grouped;
    }
    grouped = 0;
  };
  // Voices collect in group until kLanes of them are ready and are then rendered together; the
  // call after the loop renders a last group that is not full. A voice whose StartStretch returns
  // false takes no lane.
  for (int n = 0; n < count; ++n)
  {
    auto* voice = static_cast<Voice*>(busy[n]);
    if (!voice->StartStretch(outputs, nFrames)) continue;
    if (renderAlone)
    {
      voice->FlushGroupLane();
      renderAlone(*voice, outputs, nOutputs, startIdx, nFrames);
      continue;
    }
    group[grouped++] = voice;
    if (grouped == voicegroup::kLanes) renderGroup();
  }
  renderGroup();
}

template <typename T>
void ZentarilDSP<T>::BeginAudioCall()
{
  callGate.Enter();
  const VoiceTables* tables = voiceTables.Current();
  // The sets are told apart by address, so the rewiring of all voices runs when a different set
  // arrives and not on each call.
  if (tables != mTakenTables) TakeVoiceTables(tables);
}

// Points the envelopes and the key-scaling gains at a set. A null set is allowed: the envelopes
// then get null tables and the gains fall back to unity.
template <typename T>
void ZentarilDSP<T>::TakeVoiceTables(const VoiceTables* tables)
{
  // The tables are handed over as bare pointers, so nothing else would notice a difference in
  // length.
  static_assert(zlut::kEnvLUTSize == LUTEnvelope<T>::kTableSize);
  mTakenTables = tables;
  using Rows = typename LUTEnvelope<T>::Rows;
  const T* taken[kNumOscs][4] = {};
  Rows takenRows[kNumOscs][4] = {};
  for (int k = 0; k < kNumOscs; ++k)
  {
    const T* attack = tables ? tables->osc[k][0] : nullptr;
    const T* decay = tables ? tables->osc[k][1] : nullptr;
    const T* decay2 = tables ? tables->decay2[k] : nullptr;
    const T* release = tables ? tables->osc[k][2] : nullptr;
    // Each oscillator uses four row slots: 4k attack, 4k + 1 decay, 4k + 2 release, 4k + 3 second
    // decay. With six oscillators the mono envelope follows at slots 24 to 26.
    Rows attackRows = mEnvelopeRows.For(4 * k, attack), decayRows = mEnvelopeRows.For(4 * k + 1, decay),
         releaseRows = mEnvelopeRows.For(4 * k + 2, release), decay2Rows = mEnvelopeRows.For(4 * k + 3, decay2);
    // A table holding an earlier oscillator's values bit for bit reads that
    // one and its rows: the group then steps both envelopes side by side.
    auto share = [&](int t, const T*& table, Rows& rows) {
      // Looks for a match at the same stage among earlier oscillators only. Their entries may
      // already be redirected, so if oscillators 0, 2 and 5 hold equal tables, all three end up on
      // oscillator 0's. The pointer test comes first to spare the full comparison.
      for (int j = 0; j < k && table; ++j)
        if (taken[j][t] &&
            (taken[j][t] == table || std::memcmp(taken[j][t], table, sizeof(T) * LUTEnvelope<T>::kTableSize) == 0))
        {
          table = taken[j][t];
          rows = takenRows[j][t];
          break;
        }
      taken[k][t] = table;
      takenRows[k][t] = rows;
    };
    share(0, attack, attackRows);
    share(1, decay, decayRows);
    share(2, decay2, decay2Rows);
    share(3, release, releaseRows);
    for (Voice* v : voices)
    {
      LUTEnvelope<T>& e = v->envs[k];
      e.attackLUT = attack;
      e.decayLUT = decay;
      e.decay2LUT = decay2;
      e.releaseLUT = release;
      e.attackRows = attackRows;
      e.decayRows = decayRows;
      e.decay2Rows = decay2Rows;
      e.releaseRows = releaseRows;
    }
  }
  monoEnv.attackLUT = tables ? tables->mono[0] : nullptr;
  monoEnv.decayLUT = tables ? tables->mono[1] : nullptr;
  monoEnv.decay2LUT = nullptr;
  monoEnv.releaseLUT = tables ? tables->mono[2] : nullptr;
  // Retriggered by every note, it moves on to a new segment about every
  // other sample of a short stage: rows spare it working each one out.
  monoEnv.attackRows = mEnvelopeRows.For(4 * kNumOscs, monoEnv.attackLUT);
  monoEnv.decayRows = mEnvelopeRows.For(4 * kNumOscs + 1, monoEnv.decayLUT);
  monoEnv.decay2Rows = nullptr;
  monoEnv.releaseRows = mEnvelopeRows.For(4 * kNumOscs + 2, monoEnv.releaseLUT);
  // Rows rebuilt on the audio thread since the set was built stay.
  const double(*published)[kKlsTableSize] = tables ? tables->klsGain : kUnityKlsGains.g;
  bool audioRows = false;
  // A row is newer than the set when its live count exceeds the count stored at build time: a set
  // built at count 3 does not replace a row that has since reached 4.
  for (int k = 0; k < kNumOscs; ++k)
    audioRows =
      audioRows || mKlsAudioCount[k].load(std::memory_order_relaxed) > (tables ? tables->klsAudioCount[k] : 0);
  if (audioRows)
  {
    // All rows are read through one pointer, so a single newer row means that the whole table
    // comes from mAudioKls. The rows the set is up to date for are copied in, and the newer ones
    // stay as they are.
    for (int k = 0; k < kNumOscs; ++k)
      if (mKlsAudioCount[k].load(std::memory_order_relaxed) <= (tables ? tables->klsAudioCount[k] : 0))
        std::copy_n(published[k], kKlsTableSize, mAudioKls[k]);
    shared.klsGain = mAudioKls;
  }
  else
    shared.klsGain = published;
  // Raised even if the pointer is the same as before, because the contents of mAudioKls can change
  // in place.
  ++shared.klsVersion;
}

template <typename T>
void ZentarilDSP<T>::SetAudioKlsRow(int osc, const double (&gains)[kKlsTableSize])
{
  if (osc < 0 || osc >= kNumOscs) return;
  // The first row set this way moves the readers to mAudioKls, so the gains now in force are
  // copied there first; otherwise the other oscillators would lose theirs.
  if (shared.klsGain != mAudioKls)
    for (int k = 0; k < kNumOscs; ++k) std::copy_n(shared.klsGain[k], kKlsTableSize, mAudioKls[k]);
  std::copy_n(gains, kKlsTableSize, mAudioKls[osc]);
  shared.klsGain = mAudioKls;
  ++shared.klsVersion;
  // The count goes up last and with release order, so a thread that reads it with acquire also
  // sees the writes made before it. A separate load and store is enough as long as one thread
  // alone raises the count.
  mKlsAudioCount[osc].store(mKlsAudioCount[osc].load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <typename T>
void ZentarilDSP<T>::ReserveBuffers()
{
  const int block = std::max(maxBlockSize, 1);
  if (baseRate <= mReservedRate && block <= mReservedBlock) return;
  // Rate and block size grow independently and never shrink: after 48000 with 512 frames, a
  // request for 96000 with 256 reserves for 96000 with 512.
  mReservedRate = std::max(baseRate, mReservedRate);
  mReservedBlock = std::max(block, mReservedBlock);

  // Room for every mode, so a posted Oversample change that the audio thread
  // applies never allocates.
  const iplug::EFactor current = overSampler.GetOverSampling();
  overSampler.SetOverSampling(iplug::k16x);
  overSampler.Reset(std::max(mReservedBlock, kOverSamplerSettleBlock));
  overSampler.SetOverSampling(current);

  const int frames = mReservedBlock * kMaxOversampleFactor;
  monoEnvBuf.Reserve(frames);
  for (BlockBuffer& b : modSourceBuf) b.Reserve(frames);
  master.Reserve(frames, mReservedRate * kMaxOversampleFactor);
}

template <typename T>
void ZentarilDSP<T>::Reset(double sampleRate, int blockSize)
{
  baseRate = sampleRate > 0 ? sampleRate : 44100.0;
  maxBlockSize = std::max(blockSize, 1);
  // Must follow the two assignments above, since the reserved sizes are taken from baseRate and
  // maxBlockSize.
  ReserveBuffers();

  master.Reset(shared);
  monoEnv.SilenceNow();
  // Note-offs dropped in the silent block that follows a reset would leave
  // their keys counted and the mono envelope stuck in its sustain.
  monoKeys.Clear();
  noteHeld = 0;
  // The smoothers jump to their targets, so no ramp from before the reset goes on. The slept time
  // is dropped with it, or the next block would catch up on time that no longer counts.
  SnapModSmoothers();
  sleptFrames = 0;

  oversampleMode = -1;
  ApplyOversampleMode(oversampleModeWanted);
  HardResetAllVoices();
  // Longer than the resonator's delay lines (1/20 s): what went in has left.
  silence.Reset(static_cast<int>(0.2 * baseRate));
}

template <typename T>
bool ZentarilDSP<T>::SomethingSounds() const
{
  // Queued messages count as sound because a waiting note has not reached an envelope yet, and the
  // resonator can ring on after the voices have ended.
  if (synth.NumQueuedMessages() > 0 || !monoEnv.IsIdle() || master.ResonatorPlaying()) return true;
  // Envelopes, not GetBusy: a parked voice counts as busy to the allocator.
  for (const Voice* v : voices)
    for (int k = 0; v && k < kNumOscs; ++k)
      if (!v->envs[k].IsIdle()) return true;
  return false;
}

template <typename T>
void ZentarilDSP<T>::ApplyOversampleMode(int mode)
{
  oversampleMode = mode;
  oversampleFactor = (mode >= 0 && mode <= 4) ? kOversampleFactors[mode] : 4;

  const iplug::EFactor setting = (mode >= 1 && mode <= 4) ? static_cast<iplug::EFactor>(mode) : iplug::kNone;
  if (setting != overSampler.GetOverSampling())
  {
    overSampler.SetOverSampling(setting);
    overSampler.Reset(kOverSamplerSettleBlock);
  }
  overSampler.Reset(maxBlockSize);

  const double runRate = RunRate();
  // The voices' block grows with the factor, so one control block covers the same number of output
  // frames in each mode.
  synth.SetSampleRateAndBlockSize(runRate, kControlBlock * oversampleFactor);

  // One-pole coefficients for a time constant of 10 ms. At 48000 that is 480 samples, so the
  // coefficient is 1 - exp(-1/480), about 0.00208. The base version serves blocks at 1x, the other
  // one the oversampled rate.
  smoothCoeffBase = 1.0 - std::exp(-1.0 / (0.01 * baseRate));
  smoothCoeff = 1.0 - std::exp(-1.0 / (0.01 * runRate));

  master.ApplyRate(runRate, shared);
  monoEnv.SetRate(runRate);

  if (rateCallback) rateCallback();
}

// Choice 3 gives 8 voices; a choice outside 0..5 gives all of them.
template <typename T>
int ZentarilDSP<T>::VoiceLimitForChoice(int choice)
{
  return (choice >= 0 && choice <= 5) ? kVoiceLimits[choice] : kNumVoices;
}

template <typename T>
void ZentarilDSP<T>::SetMaxVoices(int limit)
{
  // Stored before the voices are told, because each of them also holds a pointer to this value
  // from Attach.
  voiceLimit = std::clamp(limit, 1, kNumVoices);
  synth.SetPolyMode(voiceLimit == 1 ? iplug::VoiceAllocator::kPolyModeMono : iplug::VoiceAllocator::kPolyModePoly);
  for (Voice* v : voices) v->ApplyVoiceLimit(voiceLimit);
}

template <typename T>
void ZentarilDSP<T>::HardResetAllVoices()
{
  for (Voice* v : voices) v->HardReset();
}

template <typename T>
void ZentarilDSP<T>::SetEnvStage(int osc, int stage, double ms)
{
  // Stage 2, the sustain, has no duration and is turned away together with unknown stages and
  // oscillators out of range.
  if (osc < 0 || osc >= kNumOscs || (stage != 0 && stage != 1 && stage != 3)) return;
  for (Voice* v : voices)
  {
    LUTEnvelope<T>& e = v->envs[osc];
    const T inc = LUTEnvelope<T>::StageIncrement(e.rate, ms);
    if (stage == 0)
      e.attackInc = inc;
    else if (stage == 1)
      e.decayInc = inc;
    else
      e.releaseInc = inc;
  }
}

template <typename T>
void ZentarilDSP<T>::SetMonoEnvStage(int stage, double ms)
{
  const T inc = LUTEnvelope<T>::StageIncrement(monoEnv.rate, ms);
  if (stage == 0)
    monoEnv.attackInc = inc;
  else if (stage == 1)
    monoEnv.decayInc = inc;
  else if (stage == 3)
    monoEnv.releaseInc = inc;
}

template <typename T>
void ZentarilDSP<T>::SetAttackHiVel(const float oscAmounts[kNumOscs], float monoAmount)
{
  for (int k = 0; k < kNumOscs; ++k) shared.osc[k].attackHiVel = oscAmounts[k];
  shared.spdAttackHiVel = monoAmount;
}

template <typename T>
void ZentarilDSP<T>::MonoEnvNoteOn(int key, double velocity, int monoSource)
{
  if (key < 0 || key >= MonoEnvKeys::kNumKeys) return;
  // Without a restart the envelope runs on untouched, but the new key and velocity are already
  // stored, since the master chain and the meters use the last note.
  const bool restart = monoKeys.NoteOn(key, monoSource);
  lastNote = key;
  lastVelocity = velocity;
  noteHeld = 1;
  if (!restart) return;

  const double v = std::clamp(velocity, 0.0, 1.0);
  const double hv = std::clamp(shared.spdAttackHiVel.Get(), 0.0, 1.0);
  // Harder notes shorten the attack. With hv = 1 and v = 0.5, g is 0.25 and the attack runs 4
  // times as fast; with hv = 0, g stays 1. The limit of 10000 avoids a division by zero when hv
  // and v are both 1.
  const double g = hv * (1.0 - v) * (1.0 - v) + (1.0 - hv);
  monoEnv.attackSpeed = g < 0.0001 ? 10000.0 : (g > 1.0 ? 1.0 : 1.0 / g);
  // Softer notes enter the decay further along: an amount of 0.6 at v = 0.5 starts it at 0.3. The
  // attack then aims at the decay's level at that point, so the two stages meet without a step.
  monoEnv.decayStartPos = std::clamp(shared.spdDecayLo.Get() * (1.0 - v), 0.0, 1.0);
  monoEnv.attackEnd = monoEnv.DecayLevel(monoEnv.decayStartPos, shared.spdSustain.Get());
  // The attack starts from the present level, so a retrigger during a release does not jump.
  monoEnv.attackStart = monoEnv.value;
  monoEnv.stage = LUTEnvelope<T>::kAttack;
  monoEnv.pos = 0;
  monoEnv.gain = 1;
  monoEnv.timeScale = 1;
  monoEnv.envReleased = false;
}

template <typename T>
void ZentarilDSP<T>::MonoEnvNoteOff(int key)
{
  if (key < 0 || key >= MonoEnvKeys::kNumKeys) return;
  if (!monoKeys.NoteOff(key)) return; // keys still held: no release, no retrigger
  noteHeld = 0;
  monoEnv.Release();
}

template <typename T>
void ZentarilDSP<T>::SnapModSmoothers()
{
  for (int k = 0; k < kNumModSmoothers; ++k) modSourceState[k] = modsrc::SmootherTarget(shared, k);
}

template <typename T>
void ZentarilDSP<T>::RebuildSpdPowerLUT(double power)
{
  // The negated test also turns away NaN. An early return leaves the tables and spdPowerBuiltFor
  // as they were, so the two keep matching each other.
  if (power == 1.0 || power == spdPowerBuiltFor || !(power > 0)) return;
  static_assert(kSpdPowerLUTSize == zlut::SpdPowerLUT::kSize);
  zlut::SpdPowerLUT::Build(power, spdPowerLut[0], spdPowerLut[1]);
  spdPowerBuiltFor = power;
}

template <typename T>
void ZentarilDSP<T>::CatchUpSleptTime()
{
  if (sleptFrames <= 0) return;
  // Slept time is counted in output frames, while the smoothers step once per oversampled frame.
  const int64_t runFrames = sleptFrames * oversampleFactor;
  sleptFrames = 0;
  const double coeff = oversampleFactor == 1 ? smoothCoeffBase : smoothCoeff;
  master.CatchUp(runFrames, coeff, shared);
  // As in a rendered block: with no route listening the controller smoothers rest.
  if (!AnyRouteUsesControllers()) return;
  // Gives the result of runFrames single steps at once: each leaves 1 - coeff of the distance. At
  // 48000 and 1x, 480 slept frames leave about 37 percent of it.
  const double keep = std::pow(1.0 - coeff, static_cast<double>(runFrames));
  for (int k = 0; k < kNumModSmoothers; ++k)
  {
    const double target = modsrc::SmootherTarget(shared, k);
    modSourceState[k] = target + (modSourceState[k] - target) * keep;
  }
}

template <typename T>
void ZentarilDSP<T>::ProcessBlock(T** outputs, int nOutputs, int nFrames)
{
  if (!outputs || nFrames <= 0 || nOutputs <= 0) return;
  // Inside the plug-in's call already; on its own (tests, benchmarks) the block is the call.
  BeginAudioCall();
  // Has to come before the body, so that the smoothers continue from where the slept time would
  // have taken them.
  CatchUpSleptTime();
  const int channels = std::min(nOutputs, 2);
  // At 1x the body clears the channels it renders.
  for (int c = oversampleFactor == 1 ? channels : 0; c < nOutputs; ++c) std::fill_n(outputs[c], nFrames, T(0));
  // At 1x the body writes into the host's buffers directly. Otherwise it works on the
  // oversampler's longer buffers and needs the coefficient for the higher rate, or its ramps would
  // end too early.
  if (oversampleFactor == 1)
    ProcessBlockBody(outputs, channels, nFrames, smoothCoeffBase);
  else
    overSampler.ProcessBlock(nullptr, outputs, nFrames, 0, channels,
                             [this, channels](T**, T** highOutputs, int highFrames) {
                               ProcessBlockBody(highOutputs, channels, highFrames, smoothCoeff);
                             });
  // No voice holds a frame set replaced before this block any more.
  shared.BlockDone();
  silence.Block(outputs, channels, nFrames, [this] { return SomethingSounds(); });
  EndAudioCall();
}

template <typename T>
void ZentarilDSP<T>::ProcessBlockBody(T** outputs, int nOutputs, int nFrames, double coeff)
{
  const int n = std::max(nFrames, 0);
  for (int c = 0; c < nOutputs; ++c) std::fill_n(outputs[c], n, T(0));
  // The envelope and smoother buffers must be complete before synth.ProcessBlock, because the
  // voices read them sample by sample.
  AdvanceMonoEnv(n);
  AdvanceModSourceSmoothersBlock(n, coeff);
  // The master chain runs after the voices, so the analysis they get here stems from an earlier
  // pass through it.
  master.PublishAnalysis(shared.masterAnalysisOut);
  // What the voices share is taken once a block: nothing the audio thread writes
  // changes it between the block's stretches.
  ++stretchSerial;
  synth.ProcessBlock(nullptr, outputs, 0, nOutputs, n);
  PostSumChain(outputs, nOutputs, n, monoEnvBuf.Data(), coeff);
  if (n >= 1) PublishModMeters(n - 1, monoEnvBuf.Data()[n - 1]);
}

template <typename T>
void ZentarilDSP<T>::AdvanceMonoEnv(int nFrames)
{
  const int n = std::max(nFrames, 0);
  double* out = monoEnvBuf.Grow(n);
  const double sustain = shared.spdSustain;
  int i = 0;
  while (i < n)
  {
    if (monoEnv.stage == LUTEnvelope<T>::kSustain || monoEnv.IsIdle())
    {
      // Held or at rest: every sample left takes the same value.
      std::fill(out + i, out + n, monoEnv.Process(sustain, 1, 1));
      break;
    }
    // Fills as many samples as it can in one run and returns their number. On 0 a single Process
    // call moves the envelope on, so i grows in each round and the loop ends.
    const int done = monoEnv.RunAttackDecay(sustain, 1, out + i, 1, n - i);
    if (done > 0)
      i += done;
    else
      out[i++] = monoEnv.Process(sustain, 1, 1);
  }
  // The pointer leads into monoEnvBuf, so its values hold until the next block overwrites them.
  shared.monoEnvOut = out;
  shared.monoEnvCount = n;
}

template <typename T>
bool ZentarilDSP<T>::AnyRouteUsesControllers() const
{
  for (const auto& route : shared.modRoutes)
    if (route.Get().sourceMask & kControllerSourceMask) return true;
  return false;
}

template <typename T>
void ZentarilDSP<T>::AdvanceModSourceSmoothersBlock(int nFrames, double coeff)
{
  if (nFrames <= 0 || !AnyRouteUsesControllers())
  {
    // No route listens: the smoothers rest and keep their states.
    for (const double*& p : shared.modSourceOut) p = nullptr;
    shared.modSourceCount = 0;
    return;
  }
  double* buffers[kNumModSmoothers];
  double targets[kNumModSmoothers];
  // A smoother whose step changes no bit has come to rest: every sample of
  // the block holds that value. The others step side by side.
  int moving[kNumModSmoothers];
  int movingCount = 0;
  for (int k = 0; k < kNumModSmoothers; ++k)
  {
    buffers[k] = modSourceBuf[k].Grow(nFrames);
    targets[k] = modsrc::SmootherTarget(shared, k);
    const double state = modSourceState[k];
    const uint64_t bits = std::bit_cast<uint64_t>(state);
    // Near the target a step can become too small to change the double. Comparing bits finds that
    // point even if the state never equals the target exactly.
    if (std::bit_cast<uint64_t>(state + (targets[k] - state) * coeff) != bits)
    {
      moving[movingCount++] = k;
      // The samples of a moving smoother overwrite the constant stretch in its buffer, so that
      // stretch must be filled again once it rests.
      modSourceRestFrames[k] = 0;
    }
    else if (bits != modSourceRestBits[k] || modSourceRestFrames[k] < nFrames)
    {
      // Reached when the resting value is new or the block is longer than the stretch already
      // filled: after 256 frames, a block of 128 needs no work and one of 512 fills again.
      std::fill_n(buffers[k], nFrames, state);
      modSourceRestBits[k] = bits;
      modSourceRestFrames[k] = nFrames;
    }
  }
  for (int i = 0; i < nFrames; ++i)
    for (int m = 0; m < movingCount; ++m)
    {
      const int k = moving[m];
      modSourceState[k] += (targets[k] - modSourceState[k]) * coeff;
      buffers[k][i] = modSourceState[k];
    }
  for (int k = 0; k < kNumModSmoothers; ++k) shared.modSourceOut[k] = buffers[k];
  shared.modSourceCount = nFrames;
}

template <typename T>
void ZentarilDSP<T>::PostSumChain(T** outputs, int nOutputs, int nFrames, const double* monoEnvValues, double coeff)
{
  MasterBlockInputs in;
  in.monoEnv = monoEnvValues;
  in.coeff = coeff;
  in.lastNote = lastNote;
  in.lastVelocity = lastVelocity;
  in.powerShape = spdPowerLut[0];
  in.powerInverse = spdPowerLut[1];
  // Tells the master chain which power the two tables were built for, as RebuildSpdPowerLUT may
  // have left them at an older one.
  in.powerBuiltFor = spdPowerBuiltFor;
  master.Process(outputs, nOutputs, nFrames, in, shared);
}

template <typename T>
void ZentarilDSP<T>::PublishModMeters(int lastIndex, double lastMonoValue)
{
  // An index outside the buffer reads as 0, so a block without analysis values does no harm.
  auto analysisAt = [lastIndex](const BlockBuffer& b) {
    return (lastIndex >= 0 && lastIndex < b.Count()) ? b.Data()[lastIndex] : 0.0;
  };

  // With no key held the velocity source reads 0, while the key source keeps the last note: note
  // 64 gives 64 / 127, about 0.504.
  const double velocity = noteHeld ? lastVelocity.Get() : 0.0;
  const double key = std::clamp(lastNote.Get() / 127.0, 0.0, 1.0);
  for (int r = 0; r < kNumModRoutes; ++r)
  {
    const ModRoute route = shared.modRoutes[r];
    // The random source adds nothing outside a voice.
    const double in = modsrc::SumSources(shared, route.sourceMask, velocity, key, 0.0, lastIndex);
    double out = in;
    switch (route.law)
    {
      case kLawOff: break;
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
      case 13:
      case kLawRandom: out = 0.0; break;
      case kLawAdsr7: out = in * lastMonoValue; break;
      // Uses the mean of the left and right sums at the block's last sample.
      case kLawMPeak: out = in * 0.5 * (analysisAt(master.sumBufL) + analysisAt(master.sumBufR)); break;
      case kLawMVURMS: out = in * analysisAt(master.compLevelBuf); break;
      case kLawReso: out = in * analysisAt(master.resoLevelBuf); break;
      case kLawMCCV: out = in * master.compGain; break;
      default: break;
    }
    if (in > 0) RouteMeters::RaiseTo(routeMeters.in[r], static_cast<float>(in));
    if (route.law == kLawMCCV)
      RouteMeters::LowerTo(routeMeters.out[r], static_cast<float>(out));
    else if (out > 0)
      RouteMeters::RaiseTo(routeMeters.out[r], static_cast<float>(out));
  }
}

// The member functions are defined here and not in the header, so another sample type would need
// its own instantiation line to link.
template class ZentarilDSP<double>;
