#pragma once
#include <cstdint>
#include <vector>

#include "core/Zentaril.h"
#include "framework/plug/IByteChunk.h"

// One plug-in instance for a fuzz target's whole run, built the way the host's factory
// builds it, active at 48 kHz, with HOME pointing at an empty folder so that no file of
// the user's is read. The oracles every target shares: a refused input changes nothing,
// and whatever an accepted input holds, the instrument keeps playing finite samples.
class FuzzPlayer
{
public:
  static FuzzPlayer& Get();

  Zentaril& Plug() { return *mPlug; }
  iplug::IByteChunk Save() const;
  // Aborts with a message naming the check unless the state saves as `before`.
  void ExpectUnchanged(const iplug::IByteChunk& before, const char* what) const;
  // Plays a short chord; aborts on the first sample that is not finite.
  void ExpectFiniteOutput(const char* what);
  // The same after recalling each slot in turn, ending on the active one.
  void ExpectFiniteOutputInEverySlot(const char* what);
  // The record becomes the active slot's and is recalled, as a preset load does.
  void ApplyRecord(const ZentarilPreset& record);
  // Back to the instance's first state, so one input cannot steer the next.
  void Restore();

private:
  FuzzPlayer();
  void Run();

  Zentaril* mPlug = nullptr;
  iplug::IByteChunk mInitial;
  std::vector<double> mLeft, mRight;
  double* mOuts[2] = {};
};

[[noreturn]] void FuzzFail(const char* what, const char* detail);
