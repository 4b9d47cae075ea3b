#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/ZentarilEditorHooks.h"
#include "core/ZentarilLiveState.h"
#include "core/ZentarilTuning.h"
#include "engine/EnvCurveBuilder.h"
#include "engine/KlsCurve.h"
#include "engine/MorphBaker.h"
#include "engine/ZentarilDSP.h"
#include "framework/plug/IPlugTaskThread.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetFiles.h"
#include "presets/PresetHost.h"
#include "presets/PresetSlots.h"
#include "presets/UserScalaRows.h"
#include "space/OscSpaceHost.h"
#include "space/OscSpaceTables.h"
#include "space/WaveBrowser.h"
#include "platform/linux/IGEditorDelegate.h"

struct ZentarilStateRecord;

// The plug-in: one object per instance, owning its parameters, engine and state.
// Each concern lives in its own file: construction here, the state chunk, the
// parameter dispatch, MIDI, block processing, tuning sharing, idle handler, editor
// operations, the space-table and preset hosts and the curve tables beside it.
class Zentaril final : public iplug::IGEditorDelegate, public OscSpaceHost, public WaveBrowseHost, public PresetHost
{
public:
  using DSP = ZentarilDSP<double>;

  // "ZEN1" with the Z in the most significant byte.
  static constexpr int kStateMagic = iplug::FourCC("ZEN1");
  static constexpr int kStateVersion = 29;
  static constexpr int kMsgTagMeter = iplug::FourCC("cMET");
  static constexpr int kMsgTagUserCCLearnt = iplug::FourCC("uCCL");
  static constexpr int kCtrlTagMasterFader = 4;
  static constexpr int kCtrlTagKnobSetPane = 68;
  static constexpr int kCtrlTagSliderSetPane = 69;
  static constexpr int kNumSlots = 3;

  explicit Zentaril(const iplug::InstanceInfo& info);
  ~Zentaril() override;

  // --- framework overrides ---
  void OnParamChange(int index) override;
  void OnParamChangeUI(int index, iplug::EParamSource source) override;
  bool SerializeState(iplug::IByteChunk& chunk) const override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  void OnIdle() override;
  bool IdleStillMoving() const override;
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  bool IsAsleep() const override;
  void SkipSilentBlock(int64_t nFrames) override;
  void CatchUpSilentFrames() override { mDsp.CatchUpSleptTime(); }
  bool TakeSilentEvents() override;
  uint32_t TailSamples() const override { return mTailSamples.load(std::memory_order_relaxed); }
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
  void ProcessNoteExpression(const iplug::INoteExpression& expression) override;
  void OnReset() override;
  void OnActivate(bool active) override;
  void OnAudioCallBegin() override { mDsp.BeginAudioCall(); }
  void OnAudioCallEnd() override { mDsp.EndAudioCall(); }
  // The editor is closing: every editor hook is dropped (ZentarilEditorHooks.cpp).
  void OnUIClose() override;

  bool StateRestored() const { return mStateRestored; }
  // A controller learn finished on the audio thread and waits for the next idle tick.
  bool LearnCompletionPending() const { return mLearnCompleted.load(std::memory_order_acquire); }

  // --- parameter dispatch (ZentarilParamDispatch.cpp) ---
  // Re-applies the parameters whose engine value follows the running rate.
  void RefreshSRDependentParams();
  // The parameter's engine value only, without mirroring it into the active slot.
  void ApplyEngineValue(int index);
  // Every parameter's engine value again, as activation needs it: values the live state
  // already holds, so nothing is mirrored, no wave stack emptied, no handle rebuilt.
  void ReapplyAllParams();
  // True while such a re-application runs.
  bool ReapplyingValues() const { return mReapplying.load(std::memory_order_relaxed); }

  // --- MIDI (ZentarilMidi.cpp) ---
  // From the editor's piano strip (task thread): played at the start of the next block.
  void UISendNote(int key, bool noteOn, int velocity);
  void HandleMonoEnvNoteOn(int key, double velocity);
  void HandleMonoEnvNoteOff(int key);

  // --- tuning (ZentarilSharedTuning.cpp) ---
  // The user rows as the audio thread reads them, after they changed (off the audio thread).
  void PublishTuningRows();
  // The active table and root of "Root Note", "Tuning" and the published user rows.
  ZentarilTuning CurrentTuning() const;
  // Pitch in octaves relative to A at "Tune A".
  double MidiNoteToPitch(int key) const;
  // Audio thread, every block: take over a root note or tuning another instance published.
  void SyncSharedGlobals();
  // End of every reset: claim the shared values when unset, else take them over.
  void AdoptSharedGlobals();

  // --- operations for the editor (ZentarilEditorOps.cpp), task thread ---
  int GetAmpMode(int row, int column) const;
  int GetPhaseScale(int row, int column) const;
  static std::string MatrixCellLabel(bool amGrid, int row, int column, int storedValue);
  std::string MatrixCellLabel(bool amGrid, int row, int column) const;
  void SetAmpMode(int row, int column, int mode);
  void SetPhaseScale(int row, int column, int scale);
  void SetStripModScale(int strip, double value);
  void SetOscStripMute(int osc, bool mute);
  void SetCosineMode(int osc, bool flip, bool mod);
  void StartUserCCLearn(int slot);
  void CancelUserCCLearn();
  void PushStripModToDSP();
  // Every engine copy of the live non-parameter state (cell modes, cosine modes,
  // routes, user controllers, strips, attack amounts), after a bulk restore.
  void PushNonParamStateToDSP();
  // The curve and route editors' edits. Each keeps its field in the range a stored sound
  // may hold, updates the engine's copy or table with it, and has the active slot keep it.
  void SetKlsHandles(int osc, const KlsHandles& handles);
  void SetOscEnvHandles(int osc, int stage, const float (&handles)[ZentarilLiveState::kStageHandles]);
  void SetMonoEnvHandles(int stage, const float (&handles)[ZentarilLiveState::kStageHandles]);
  void SetOscDecayHandles(int osc, const float (&handles)[ZentarilLiveState::kDecayHandles]);
  void SetOscTableHandles(int osc, const TableHandles& handles);
  // firstShape: the "1" shape, else the "0" shape.
  void SetOscMorphPoints(int osc, bool firstShape, const MorphPoints& points);
  void SetOscAttackHiVel(int osc, float amount);
  void SetMonoAttackHiVel(float amount);
  // Sources outside the known ones are dropped; an unknown law leaves the route as it is.
  void SetModRoute(int route, ModRoute r);
  // A controller number 0..127, anything else none (-1). Ends a learn in progress first, so
  // that a controller arriving now cannot overwrite the typed number.
  void SetUserCC(int slot, int cc);
  // The oscillator page's view: 0 envelope, 1 wave, 2 key scaling.
  void SetOscPageView(int osc, int view);

  // --- hooks of the dispatch, idle handler and teardown: space tables (ZentarilSpaceHost.cpp),
  // slots (ZentarilPresetHost.cpp), curve tables and the baker (ZentarilTables.cpp), and the
  // editor's controls (ZentarilEditorHooks.cpp) ---
  void RequestOscSpaceTable(int osc) override;
  void ClearWaveStack(int osc);
  void FlushSpaceFallbackAlerts() override;
  void SoundApplied() override;
  void ActiveSoundReplaced() override;
  void RebuildOscWaveLUT(int osc);
  void RebuildAllOscCustomVizLUTs();
  void BuildKlsHandlesFromParams(int osc);
  void BuildKlsHandlesFromParams(int osc, KlsHandles& out) const;
  void RebuildOscKlsLut(int osc);
  void RebuildAllOscKlsLuts();
  // The editor's curve edits: the stage table follows and reaches the voices.
  void RebuildOscEnvTable(int osc, int stage);
  void RebuildMonoEnvTable(int stage);
  // Hands the voices a copy of mTableDraft (off the audio thread, task lock held).
  void PublishVoiceTables();
  void MirrorParamToActiveSlot(int index, double value);
  void SyncActiveSlotNonParamState() override;
  // The user changed the saved state outside the parameters; the host marks its project.
  void StateEdited() override { InformHostOfStateChange(); }
  void CaptureToSlot(int slot);
  void EnsurePresetDir();
  void SpaceIdleTick();
  // Each Space oscillator's arrays mixed for its A/B and AB/C (task thread, task lock held).
  void UpdateSpacePremixes();
  void PumpMorphBaker();
  void StopMorphBaker();
  void ReleaseSpaceTables();
  void RedrawKlsEditor(int osc);
  void RedrawStripSlider(int osc);
  void ShowRouteMetersInEditor();

  int ActiveSlot() const { return mSlots.ActiveSlot(); }
  // The user tuning row 0 (major roots) or 1 (minor roots).
  const ZentarilTuningRow& UserTuningRow(int row) const { return mUserScala.Row(row); }

  // --- OscSpaceHost (ZentarilSpaceHost.cpp) ---
  SpaceKeyParamValues SpaceParamValues(int osc) const override;
  int WaveMode(int osc) const override;
  bool SlotsLive() const override { return mSlots.SlotsLive(); }
  bool OnAudioThread() const override { return OnProcessingSide(); }
  bool MayTouchEditor() const override;
  void SetSpaceParamFromKey(int osc, SpaceKeyParam param, double value) override;
  void PublishOscSpaceTable(int osc, const SpaceTableView* view) override;
  bool ShowSpaceFallbackAlert(const std::string& text) override;
  // Without a wave bank, the first fallbacks an editor shows say why and where a bank goes.
  bool ShowSpaceFallbacks(const std::string& lines) override;
  // An editor opened: the fallbacks no open editor has shown yet; at the first opening
  // without a wave bank, every Space oscillator playing sine.
  void ShowSpaceFallbacksAtOpening(bool firstOpening);
  // A HOME that is set but relative is not used; the first editor to open says so, once.
  void ShowHomeNoticeOnce();
  bool SpaceStatusShown(int osc) const override;
  std::string SpaceStatusText(int osc) const override;
  void SetSpaceStatusText(int osc, const std::string& text) override;

  // --- WaveBrowseHost (ZentarilSpaceHost.cpp; the editor's side in ZentarilEditorHooks.cpp) ---
  bool EditorOpen() const override { return EditorIsOpen(); }
  std::string CurrentPageName() const override;
  int OscPageView(int osc) const override;
  void ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state) override;
  bool HasWaveSheet() const override;
  void SetWaveSheetVisible(bool visible) override;
  void SetAllControlsDirty() override;

  // --- PresetHost (ZentarilPresetHost.cpp; the editor's side in ZentarilEditorHooks.cpp) ---
  double ParamValue(int index) const override;
  void ApplyParamFromRecord(int index, double value) override;
  const PresetParamRange* ParamRanges() const override;
  void CaptureNonParamState(ZentarilPreset& record) const override;
  void ApplyNonParamState(const ZentarilPreset& record) override;
  void CopyActiveTuning(double out[12]) const override;
  int WaveStackCount(int osc) const override;
  void WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const override;
  void ReplaceWaveStack(int osc, const uint8_t (*images)[kSpaceKeyImageSize], int count) override;
  void RestoreSpaceStackFromSlot(const ZentarilPreset& record) override;
  void SetPastingOsc(bool pasting) override { mPastingOsc = pasting; }
  void RedrawSlotButtons() override;
  void RefreshOscAfterPaste(int osc) override;
  void ApplyPresetBrowseControls(const PresetBrowseControlsState& state) override;
  void OnUserTuningRowChanged(int row) override;
  void ShowImportAlert(const std::string& text) override;
  void ShowNotice(const std::string& heading, const std::string& text) override;
  bool PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                     const char* extension) override;

  // The plug-in module registers the factory that gives each new instance its
  // editor; without one an instance has no editor.
  using EditorFactory = std::shared_ptr<void> (*)(Zentaril& plug);
  static void SetEditorFactory(EditorFactory factory);

  // --- what the editor reads and reaches ---
  // The sound state no parameter carries; edits go through the operations above.
  const ZentarilLiveState& Live() const { return mLive; }
  // Whether the mono envelopes hold the key; it only colours the editor's keys, so a
  // relaxed read of the audio thread's count is enough.
  bool MonoKeyHeld(int key) const { return mDsp.monoKeys.HeldCount(key) != 0; }
  // The user controller slot waiting for a controller, or -1.
  int UserCCLearnSlot() const { return mLearnSlot.load(std::memory_order_acquire); }
  // The route meters as the idle tick last held them, kNumModRoutes each.
  const float* RouteMetersIn() const { return mHeldRouteIn; }
  const float* RouteMetersOut() const { return mHeldRouteOut; }
  // The parts this instance owns: slots, preset files, the preset tree, the user tuning
  // rows, the space tables and the wave browser.
  PresetSlots& Slots() { return mSlots; }
  const PresetSlots& Slots() const { return mSlots; }
  PresetFiles& PresetFileStore() { return mPresetFiles; }
  PresetBrowser& PresetBrowse() { return mPresetBrowser; }
  const PresetBrowser& PresetBrowse() const { return mPresetBrowser; }
  UserScalaRows& UserScala() { return mUserScala; }
  const UserScalaRows& UserScala() const { return mUserScala; }
  OscSpaceTables& SpaceTables() { return mSpace; }
  WaveBrowser& Waves() { return mWaves; }
  // Installed by the editor's layout at each build, dropped at each close.
  EditorHooks& Hooks() { return mEditorHooks; }
  // The file dialog the editor installs; without one PromptForFile reports failure.
  using FileDialog = std::function<bool(std::string&, const std::string&, PresetFileAction, const char*)>;
  void SetFileDialog(FileDialog dialog) { mFileDialog = std::move(dialog); }
  // The editor's side of this instance (its frame), or null without one.
  void* EditorSide() const { return mEditorFrame.get(); }

private:
  friend struct ZentarilTestAccess;

  // --- state ---
  DSP mDsp;
  ZentarilLiveState mLive;

  // The voice tables as last built from the handles, off the audio thread; the
  // voices read published copies (mDsp.voiceTables).
  std::unique_ptr<VoiceTables> mTableDraftStore = std::make_unique<VoiceTables>();
  VoiceTables& mTableDraft = *mTableDraftStore;
  EnvCurveBuilder mEnvCurves{mLive.oscEnvHandles, mLive.monoEnvHandles, mLive.oscDecayHandles,
                             mTableDraft.osc,     mTableDraft.decay2,   mTableDraft.mono};

  // The user tuning rows the pitch of a note reads.
  TablePublisher<ZentarilTuningRows> mTuningRows{mDsp.callGate};
  // The shared root and tuning this instance saw last (audio and main thread).
  std::atomic<int> mLastSeenRoot{0};
  std::atomic<int> mLastSeenTuning{0};
  EngineValue<int> mOctave{0};
  EngineValue<int> mTranspose{0};

  // MIDI handling.
  std::atomic<int> mLearnSlot{-1};
  int mHeldRootKeys = 0;

  // Settings posted for the audio thread; -1 when nothing is posted.
  std::atomic<int> mOversampleRequest{-1};
  std::atomic<int> mMaxVoicesRequest{-1};
  // What the tail extension reports, updated after every block.
  std::atomic<uint32_t> mTailSamples{0};

  // While set, a Kbd parameter change leaves the key-scaling handles alone.
  std::atomic<bool> mPastingOsc{false};

  // Space tables and wave browsing of the six oscillators (ZentarilSpaceHost.cpp).
  OscSpaceTables mSpace{*this};
  // What each oscillator's premix was last asked for: a premix waits until its
  // table and values held for one idle tick.
  struct PremixAsk
  {
    const SpaceTableView* table = nullptr;
    uint64_t tableSerial = 0;
    double ab = 0, mix = 0, cosPhase = 0;
    bool operator==(const PremixAsk&) const = default;
  };
  PremixAsk mPremixAsked[kNumOscs] = {};
  WaveBrowser mWaves{mSpace, *this};

  // Slots A/B/C, preset files, the preset tree and the user tuning rows
  // (ZentarilPresetHost.cpp).
  PresetSlots mSlots{*this};
  PresetFiles mPresetFiles{mSlots};
  PresetBrowser mPresetBrowser{mPresetFiles};
  UserScalaRows mUserScala{*this};

  // The file dialog the editor installs; without one PromptForFile reports failure.
  FileDialog mFileDialog;
  // Installed by the editor's layout at each build, dropped at each close.
  EditorHooks mEditorHooks;
  // The editor's side of this instance (its frame), made by the editor factory
  // when one is registered. After mEditorHooks: it is released first and may
  // still clear them.
  std::shared_ptr<void> mEditorFrame;

  // Idle handler.
  float mHeldOutMeters[MasterSection::kNumMeters] = {};
  // The editor the meters were last sent to: compared, never followed.
  const void* mMetersShownIn = nullptr;
  float mHeldRouteIn[kNumModRoutes] = {};
  float mHeldRouteOut[kNumModRoutes] = {};
  int mHeldKeyTotalShown = 0;

  void ApplyGlobalParam(int index, double v);
  void ApplyOscParam(int osc, int offset, double v);
  void ApplyMatrixParam(int index, double v);
  void ApplySpeedOrSetupParam(int index, double v);
  void UpdateOscPitch(int osc);
  void UpdateResoRatio();
  void SpaceChange(int osc, OscSpaceTables::SpaceParam param);
  // Every table the curve handles feed, after a bulk restore of the handles.
  void ApplyRestoredHandles();
  // The parts of the state chunk after the parameters (ZentarilState.cpp).
  void PutFixedBlocks(iplug::IByteChunk& chunk) const;
  // A state chunk read aside and made safe becomes the live state, in one step.
  void ApplyStateRecord(const ZentarilStateRecord& record);
  void RequestKlsRedraw(int osc);
  // Runs the hook when it is set and an editor is open, off the audio thread, holding
  // the task lock so that the editor cannot close under the call.
  template <class Hook, class... Args>
  void CallEditorHook(const Hook& hook, const Args&... args)
  {
    if (OnProcessingSide()) return;
    IPlugTaskThread::ScopeLock lock;
    if (EditorIsOpen() && hook) hook(args...);
  }

  bool RequestPosted() const;
  // Takes the posted voice-limit and oversampling settings into the engine; true if any.
  bool TakePostedSettings();
  bool HandleRootKey(const iplug::IMidiMsg& msg);
  void StartResoNote(int key, int velocity);
  void ReleaseResoNotes(int key);
  void QueueForSynth(const iplug::IMidiMsg& msg);
  // Stores a parameter from the audio thread (or any thread): tells the host, runs
  // OnParamChange and hands the editor the value through the lock-free queue.
  void SetParamAndTellEditor(int index, double value);

  void TakeRouteMeters(float takenOut[kNumModRoutes]);
  void DecayRouteMeters(const float takenOut[kNumModRoutes]);

  void FillParamRanges();

  PresetParamRange mParamRanges[kPresetNumParams] = {};
  // Table and morph frame sets; released first at teardown (StopMorphBaker).
  std::unique_ptr<MorphBaker> mBaker =
    std::make_unique<MorphBaker>(mDsp.shared, mLive.oscTableHandles, mLive.morphFirst, mLive.morphLast);
  bool mStateRestored = false;
  // Whether an editor has shown the tables' fallbacks with the wave-bank hint
  // (the idle tick and an opening editor both show them).
  std::atomic<bool> mWaveBankHinted{false};
  std::atomic<bool> mReapplying{false};
  // Set on the audio thread, taken by the next idle tick.
  std::atomic<bool> mLearnCompleted{false};
  // Controllers learnt on the audio thread, per user slot (-1: none); the idle
  // tick moves them into the live state.
  std::atomic<int> mLearntCC[kNumUserCCs] = {-1, -1, -1};
  std::atomic<bool> mKlsRedrawPending[kNumOscs] = {};
  // A Kbd parameter changed on the audio thread; the idle tick rebuilds the handles.
  std::atomic<bool> mKlsRebuildPending[kNumOscs] = {};
  void TakeKlsRebuilds();
};
