#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/BlockBuffer.h"
#include "engine/EngineShared.h"
#include "engine/EnvelopeRows.h"
#include "engine/FreeBeatClock.h"
#include "engine/LUTEnvelope.h"
#include "engine/MasterSection.h"
#include "engine/MonoEnvKeys.h"
#include "engine/RouteMeters.h"
#include "engine/SilenceWatch.h"
#include "engine/SpacePremixes.h"
#include "engine/TablePublisher.h"
#include "engine/VoiceTables.h"
#include "engine/ZentarilVoice.h"
#include "framework/dsp/MidiSynth.h"
#include "framework/dsp/OverSampler.h"
#include "framework/plug/IMidiMsg.h"

// The synthesis engine: 32 voices on the framework's voice synth, the
// oversampler, the shared block of sound values, the mono envelope, the
// controller smoothers, the section after the voice sum and the route
// meters. The parameter dispatch writes EngineShared from any thread;
// everything else runs on the audio thread unless its comment says so.
template <typename T>
class ZentarilDSP final : private iplug::VoiceBatchRenderer
{
public:
  using Voice = ZentarilVoice<T>;

  static constexpr int kNumVoices = 32;
  static constexpr int kControlBlock = 32;
  static constexpr int kMaxOversampleFactor = 16;
  static constexpr int kSpdPowerLUTSize = 8196;

  ZentarilDSP();
  ZentarilDSP(const ZentarilDSP&) = delete;
  ZentarilDSP& operator=(const ZentarilDSP&) = delete;

  // The audio thread enters and leaves a call of the host (nested calls count
  // once). Entering takes the voice table set published last: the envelopes and
  // the key-scaling gains read it until the next call.
  void BeginAudioCall();
  void EndAudioCall() { callGate.Leave(); }
  // One call held open for a scope: MIDI handled outside the host's process (tests,
  // tools) still reads tables that are alive.
  class AudioCallScope
  {
  public:
    explicit AudioCallScope(ZentarilDSP& dsp) : mDsp(dsp) { mDsp.BeginAudioCall(); }
    ~AudioCallScope() { mDsp.EndAudioCall(); }
    AudioCallScope(const AudioCallScope&) = delete;
    AudioCallScope& operator=(const AudioCallScope&) = delete;

  private:
    ZentarilDSP& mDsp;
  };

  // The engine side of the plug-in reset, for the host rate, the host's
  // largest block and oversampleModeWanted. Sizes every buffer for that
  // block at the largest factor (allocating only when the rate or the block
  // size grew, which happens at activation), then clears the post-sum state,
  // the mono envelope and its held keys, the smoothers, applies the mode and
  // silences every voice.
  void Reset(double sampleRate, int maxBlockSize);

  // One host block into nOutputs channels (2), through the oversampler when
  // the factor is above 1. The outputs are overwritten.
  void ProcessBlock(T** outputs, int nOutputs, int nFrames);
  // The block body at the running rate.
  void ProcessBlockBody(T** outputs, int nOutputs, int nFrames, double coeff);
  void AdvanceMonoEnv(int nFrames);
  void AdvanceModSourceSmoothersBlock(int nFrames, double coeff);
  void PostSumChain(T** outputs, int nOutputs, int nFrames, const double* monoEnvValues, double coeff);
  void PublishModMeters(int lastIndex, double lastMonoValue);

  void ApplyOversampleMode(int mode);
  // Max Voices choice 0..5 to its limit (32 above 5).
  static int VoiceLimitForChoice(int choice);
  // Parks the voices at or above the limit and marks all voices mono when
  // it is 1; the synth switches to its mono mode with it.
  void SetMaxVoices(int limit);
  void HardResetAllVoices();
  // Stage times in milliseconds, from any thread: stage 0 attack, 1 decay,
  // 3 release.
  void SetEnvStage(int osc, int stage, double ms);
  void SetMonoEnvStage(int stage, double ms);
  // The attack high-velocity amounts from the handle records.
  void SetAttackHiVel(const float oscAmounts[kNumOscs], float monoAmount);

  // Mono envelope keys (audio thread, from the MIDI handling, before the
  // note reaches the voice synth). monoSource is the "Spd Mono Src" choice.
  void MonoEnvNoteOn(int key, double velocity, int monoSource);
  void MonoEnvNoteOff(int key);
  void ClearHeldKeys() { monoKeys.Clear(); }

  // Controller smoothers start at the current controller values.
  void SnapModSmoothers();
  // Queues a message for the voice synth; the offset is at the running rate.
  bool QueueMidiMsg(const iplug::IMidiMsg& msg) { return synth.AddMidiMsgToQueue(msg); }

  // A key-scaling row rebuilt where its change arrived on the audio thread
  // (no allocation): the voices read it from the next stretch on, and until a
  // published set built after it holds it too.
  void SetAudioKlsRow(int osc, const double (&gains)[kKlsTableSize]);
  // The rows the audio thread has rebuilt for an oscillator so far; read
  // before the parameters a published row is built from.
  uint64_t KlsAudioCount(int osc) const { return mKlsAudioCount[osc].load(std::memory_order_acquire); }

  // Speed power tables for a "Spd Power" value other than 1 (audio thread,
  // no allocation).
  void RebuildSpdPowerLUT(double power);

  // Silent with the tail over: no voice, envelope or resonator note sounds,
  // nothing is queued and the outputs stayed below audibility long enough.
  // Until an event arrives the plug-in may skip its blocks (audio thread).
  bool Asleep() const { return silence.Over() && synth.NumQueuedMessages() == 0; }
  // Frames passed asleep without a block, skipped or slept through by the host. A
  // skip still completes a block (frame sets are let go by it); the smoothers catch
  // up on the whole stretch at once, at the next event or block (CatchUpSleptTime).
  void SkipSilentBlock(int64_t nFrames)
  {
    shared.BlockDone();
    sleptFrames += nFrames > 0 ? nFrames : 0;
  }
  // Moves the smoothers, in O(1), to where the slept frames would have taken them.
  void CatchUpSleptTime();
  // Asleep: hands the queued messages to the voice synth without rendering. False,
  // with nothing taken, when one of them starts a note.
  bool TakeQueuedSilently() { return synth.TakeQueueSilently(); }
  bool SomethingSounds() const;

  Voice* GetVoice(int index) const { return (index >= 0 && index < kNumVoices) ? voices[index] : nullptr; }
  double RunRate() const { return baseRate * oversampleFactor; }

  EngineShared shared;
  // The voice tables, published whole from other threads (one writer at a time).
  AudioCallGate callGate;
  TablePublisher<VoiceTables> voiceTables{callGate};
  // Built by the idle tick (UpdateSpacePremixes), read by the voices through shared.
  SpacePremixes spacePremixes{callGate};
  // Offline the voices leave the premixes alone: the idle tick makes them at
  // wall-clock times, and a bounce must repeat bit for bit (audio thread).
  bool usePremixes = true;
  iplug::MidiSynth synth{iplug::VoiceAllocator::kPolyModePoly, kControlBlock};
  iplug::OverSampler<T> overSampler{iplug::k2x, 2, 2};
  Voice* voices[kNumVoices] = {}; // owned by the synth's allocator
  // The voices' "Fav" rings (Speed follower), two per oscillator, apart from
  // the voices and left uninitialised: resident only once "Fav" plays.
  std::unique_ptr<spd::FavRings[]> voiceFavRings{new spd::FavRings[kNumVoices * kNumOscs * 2]};

  std::function<void()> rateCallback;
  // Voices render side by side. Tests set a renderer that takes each
  // started voice on its own instead (the reference loop).
  using AloneRenderer = void (*)(Voice& voice, iplug::sample** outputs, int nOutputs, int startIdx, int nFrames);
  AloneRenderer renderAlone = nullptr;
  // The group render's working memory (the audio thread's alone).
  voicegroup::GroupState& GroupMemory() { return *mGroup; }
  // One voice's stretch, rendered as the busy voices are (a voice asked on its own).
  void RenderVoice(Voice& voice, iplug::sample** outputs, int nOutputs, int startIdx, int nFrames)
  {
    iplug::SynthVoice* one = &voice;
    ++stretchSerial;
    RenderVoices(&one, 1, nullptr, outputs, 0, nOutputs, startIdx, nFrames);
  }
  uint64_t groupedVoiceStretches = 0; // voice stretches rendered in groups so far
  // The block values every voice shares, worked out by the first voice of a
  // stretch; the version moves when they differ from the last ones.
  struct SharedBlock
  {
    VoiceBlockValues values, scratch;
    uint64_t builtFor = 0;
    uint64_t version = 1;
  };
  SharedBlock sharedBlock;
  uint64_t stretchSerial = 1; // moves with every block body and every voice rendered on its own
  // The engine values the voices' smoothing moves toward, taken once a block;
  // the version moves only when they differ from the stretch before's.
  VoiceSmoothed smoothTargets, smoothTargetsScratch;
  uint64_t smoothTargetsFor = 0;
  uint64_t smoothTargetsVersion = 0;
  // Moves when they move outside the matrix cells' amounts.
  uint64_t smoothTargetsOutsideCells = 0;
  // The last distance to those targets a voice worked out, and from where:
  // voices smoothing from the same values (a chord) take it as it is.
  struct SmoothDistance
  {
    VoiceSmoothed from, distance;
    uint16_t rows[VoiceSmoothed::kRows] = {};
    int rowCount = 0;
    uint64_t targetsVersion = ~uint64_t(0); // none yet
  };
  SmoothDistance lastSmoothDistance;

  int oversampleModeWanted = 1;
  int oversampleMode = 1;
  int oversampleFactor = 2;
  double baseRate = 44100;
  int maxBlockSize = 512;
  int voiceLimit = kNumVoices;
  double smoothCoeffBase = 0;
  double smoothCoeff = 0;

  // Mono (Speed) envelope.
  LUTEnvelope<T> monoEnv;
  BlockBuffer monoEnvBuf;
  MonoEnvKeys monoKeys;
  EngineValue<int> lastNote{60};
  EngineValue<double> lastVelocity{0.0};
  EngineValue<uint8_t> noteHeld{0};

  double modSourceState[kNumModSmoothers] = {};
  BlockBuffer modSourceBuf[kNumModSmoothers];
  // How many of a buffer's first frames already hold the resting value
  // (its bits below): a smoother at rest refills them only when that changes.
  int modSourceRestFrames[kNumModSmoothers] = {};
  uint64_t modSourceRestBits[kNumModSmoothers] = {};

  MasterSection master;
  RouteMeters routeMeters;
  SilenceWatch silence;

  // Host time kept by the block processing.
  uint8_t transportRunning = 0;
  FreeBeatClock freeBeat;
  int64_t sleptFrames = 0; // host-rate frames the smoothers have yet to catch up on
  EngineValue<double> velocityDyn{0.0};

  double spdPowerLut[2][kSpdPowerLUTSize] = {};
  double spdPowerBuiltFor = -1;

private:
  void RenderVoices(iplug::SynthVoice* const* busy, int count, iplug::sample** inputs, iplug::sample** outputs,
                    int nInputs, int nOutputs, int startIdx, int nFrames) override;
  void ReserveBuffers();
  bool AnyRouteUsesControllers() const;

  void TakeVoiceTables(const VoiceTables* tables);

  const VoiceTables* mTakenTables = nullptr;
  // The oscillators' stage tables' rows: attack, decay, release, second
  // decay; then the mono envelope's attack, decay and release.
  EnvelopeRows mEnvelopeRows{kNumOscs * 4 + 3};
  // The key-scaling gains the voices read while rows rebuilt on the audio
  // thread are newer than the published ones.
  double mAudioKls[kNumOscs][kKlsTableSize] = {};
  std::atomic<uint64_t> mKlsAudioCount[kNumOscs] = {};
  std::unique_ptr<voicegroup::GroupState> mGroup = std::make_unique<voicegroup::GroupState>();
  double mReservedRate = 0;
  int mReservedBlock = 0;
};
