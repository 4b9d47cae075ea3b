#include <algorithm>
#include <memory>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"

// The instance's tuning and the root note and tuning shared by every instance of
// the process. The user rows reach the audio thread as a published copy; the
// active table is made from them and the two parameters where a pitch is needed. Publishing happens in the parameter dispatch; taking over happens
// here, on the audio thread at the start of each block and at every reset. The
// editor learns a taken-over value through the lock-free processor queue.

void Zentaril::PublishTuningRows()
{
  IPlugTaskThread::ScopeLock lock;
  auto rows = std::make_unique<ZentarilTuningRows>();
  std::copy_n(mUserScala.Row(0), 12, rows->major.begin());
  std::copy_n(mUserScala.Row(1), 12, rows->minor.begin());
  mTuningRows.Publish(std::move(rows));
}

// On the audio thread inside its call (the gate keeps the rows alive), elsewhere
// with the task lock held or before the idle timer runs.
ZentarilTuning Zentaril::CurrentTuning() const
{
  const int root = static_cast<int>(GetParam(kRootNote)->Value());
  ZentarilTuning t;
  t.rootPitchClass = root % 12;
  if (const ZentarilTuningRows* rows = mTuningRows.Current())
    t.RebuildActiveTuningTable(root, static_cast<int>(GetParam(kTuning)->Value()), rows->major.data(),
                               rows->minor.data());
  return t;
}

double Zentaril::MidiNoteToPitch(int key) const { return CurrentTuning().MidiNoteToPitch(key, mOctave, mTranspose); }

void Zentaril::SyncSharedGlobals()
{
  const int root = sSharedRootNote.load(std::memory_order_acquire);
  if (root != kSharedUnset && root != mLastSeenRoot.load(std::memory_order_relaxed))
  {
    mLastSeenRoot.store(root, std::memory_order_relaxed); // so the dispatch does not publish it again
    SetParamAndTellEditor(kRootNote, root);
  }
  const int tuningChoice = sSharedTuning.load(std::memory_order_acquire);
  if (tuningChoice != kSharedUnset && tuningChoice != mLastSeenTuning.load(std::memory_order_relaxed))
  {
    mLastSeenTuning.store(tuningChoice, std::memory_order_relaxed);
    SetParamAndTellEditor(kTuning, tuningChoice);
  }
}

void Zentaril::AdoptSharedGlobals()
{
  auto adopt = [this](std::atomic<int>& shared, std::atomic<int>& lastSeen, int index) {
    const int current = static_cast<int>(GetParam(index)->Value());
    int seen = kSharedUnset;
    if (shared.compare_exchange_strong(seen, current, std::memory_order_acq_rel))
    {
      lastSeen.store(current, std::memory_order_relaxed); // ours becomes the shared value
      return;
    }
    lastSeen.store(seen, std::memory_order_relaxed);
    if (current != seen) SetParamAndTellEditor(index, seen);
  };
  adopt(sSharedRootNote, mLastSeenRoot, kRootNote);
  adopt(sSharedTuning, mLastSeenTuning, kTuning);
}
