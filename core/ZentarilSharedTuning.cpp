#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"

// The instance's tuning and the root note and tuning shared by every instance of
// the process. Publishing happens in the parameter dispatch; taking over happens
// here, on the audio thread at the start of each block and at every reset. The
// editor learns a taken-over value through the lock-free processor queue.

void Zentaril::RebuildActiveTuningTable()
{
  tuning.RebuildActiveTuningTable(static_cast<int>(GetParam(kRootNote)->Value()),
                                  static_cast<int>(GetParam(kTuning)->Value()), mUserScala.Row(0), mUserScala.Row(1));
}

double Zentaril::MidiNoteToPitch(int key) const { return tuning.MidiNoteToPitch(key, octave, transpose); }

void Zentaril::SyncSharedGlobals()
{
  const int root = sSharedRootNote.load(std::memory_order_acquire);
  if (root != kSharedUnset && root != lastSeenRoot)
  {
    lastSeenRoot = root; // so the dispatch does not publish it again
    SetParamAndTellEditor(kRootNote, root);
  }
  const int tuningChoice = sSharedTuning.load(std::memory_order_acquire);
  if (tuningChoice != kSharedUnset && tuningChoice != lastSeenTuning)
  {
    lastSeenTuning = tuningChoice;
    SetParamAndTellEditor(kTuning, tuningChoice);
  }
}

void Zentaril::AdoptSharedGlobals()
{
  auto adopt = [this](std::atomic<int>& shared, int& lastSeen, int index)
  {
    const int current = static_cast<int>(GetParam(index)->Value());
    int seen = kSharedUnset;
    if (shared.compare_exchange_strong(seen, current, std::memory_order_acq_rel))
    {
      lastSeen = current; // ours becomes the shared value
      return;
    }
    lastSeen = seen;
    if (current != seen) SetParamAndTellEditor(index, seen);
  };
  adopt(sSharedRootNote, lastSeenRoot, kRootNote);
  adopt(sSharedTuning, lastSeenTuning, kTuning);
}
