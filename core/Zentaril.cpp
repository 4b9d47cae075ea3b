#include "core/Zentaril.h"

#include <atomic>

#include <pthread.h>

#include <algorithm>
#include <mutex>

#include "core/ZentarilConfig.h"
#include "presets/ZentarilParamIds.h"
#include "core/ZentarilParams.h"

namespace
{
// Serialises construction: no two instances are built at once in one process.
// Recursive and priority-inheriting; created on first use.
class ConstructionLock
{
public:
  ConstructionLock()
  {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~ConstructionLock() { pthread_mutex_destroy(&mMutex); }
  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex;
};

ConstructionLock& sMutex()
{
  static ConstructionLock lock;
  return lock;
}
} // namespace

namespace
{
std::atomic<Zentaril::EditorFactory> sEditorFactory{nullptr};
} // namespace

void Zentaril::SetEditorFactory(EditorFactory factory) { sEditorFactory.store(factory, std::memory_order_release); }

iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info)
{
  std::lock_guard<ConstructionLock> lock(sMutex());
  return new Zentaril(info);
}

Zentaril::Zentaril(const iplug::InstanceInfo& info) : iplug::IGEditorDelegate(info, MakeZentarilConfig())
{
  // The engine with its 32 voices and the live state with its initial values are
  // members, built before this body runs.
  mDsp.rateCallback = [this] { RefreshSRDependentParams(); };
  EnsurePresetDir();
  for (int row = 0; row < UserScalaRows::kRows; ++row)
  {
    const ZentarilTuning::Table just = ZentarilTuning::JustTable(row == 1);
    ZentarilTuningRow values;
    std::copy(just.begin(), just.end(), values);
    mUserScala.SetRow(row, values, "");
  }

  PublishTuningRows();
  mEnvCurves.RebuildAll();
  mDsp.SetAttackHiVel(mLive.oscAttackHiVel, mLive.spdAttackHiVel);
  RebuildAllOscCustomVizLUTs();
  RebuildAllOscKlsLuts(); // publishes the voice tables

  InitZentarilParams(*this);
  FillParamRanges();

  mDsp.synth.GetAllocator().mKeyToPitchFn = [this](int key) { return static_cast<float>(MidiNoteToPitch(key)); };

  mLive.SetInitialRoutes();
  for (int r = 0; r < kNumModRoutes; ++r) mDsp.shared.modRoutes[r] = mLive.modRouting[r];
  for (int i = 0; i < kNumUserCCs; ++i) mDsp.shared.userCCs[i] = mLive.userCC[i];
  PushStripModToDSP();

  mSlots.SetActiveSlotIndex(0);
  for (int slot = 0; slot < kNumSlots; ++slot) CaptureToSlot(slot);
  mSlots.SetSlotsLive(true);
  PushStripModToDSP();

  // The editor installs itself (its window, layout and hooks); without it there is none.
  if (const EditorFactory factory = sEditorFactory.load(std::memory_order_acquire)) mEditorFrame = factory(*this);

  // The idle timer has been ticking since the base was built; let it reach OnIdle
  // only now that the object is whole.
  SetConstructed();
}

Zentaril::~Zentaril()
{
  // First, so that no idle tick can run while members are released.
  StopIdleTimer();
  CloseWindow();
  StopMorphBaker();
  ReleaseSpaceTables();
  // The members follow in reverse order, the engine (declared first) last.
}

void Zentaril::OnParamChangeUI(int index, iplug::EParamSource source)
{
  // Activation changes no value, and a host reactivates at will: an open editor already
  // shows every value, and its page views must not jump.
  if (source == iplug::kReset || index < 0 || index >= NParams()) return;
  CallEditorHook(mEditorHooks.paramChangedInEditor, index);
}

void Zentaril::OnActivate(bool active)
{
  if (!active) return;
  // Activation refreshes the engine's values from the parameters and changes nothing
  // else: restored wave stacks, drawn key-scaling curves and slots stay as they are.
  {
    IPlugTaskThread::ScopeLock lock;
    ReapplyAllParams();
    for (int osc = 0; osc < kNumOscs; ++osc)
      if (WaveMode(osc) == OscSpaceTables::kSpaceWaveMode) RequestOscSpaceTable(osc);
  }
  // The settings just posted are taken here, where the reset happens anyway: left for
  // the first block, they would silence it and drop the notes it brings.
  TakePostedSettings();
  OnReset();
}
