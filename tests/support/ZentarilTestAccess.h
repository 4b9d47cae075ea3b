#pragma once
#include <atomic>
#include <memory>

#include "core/Zentaril.h"

// The one way tests (and the fuzz targets) reach an instance's private state: the live
// sound and the engine to set up or inspect what the operations would not reach, and the
// handful of values the MIDI, tuning and idle paths keep.
struct ZentarilTestAccess
{
  static ZentarilLiveState& Live(Zentaril& z) { return z.mLive; }
  static const ZentarilLiveState& Live(const Zentaril& z) { return z.mLive; }
  static Zentaril::DSP& Dsp(Zentaril& z) { return z.mDsp; }
  static const Zentaril::DSP& Dsp(const Zentaril& z) { return z.mDsp; }
  static const VoiceTables& TableDraft(const Zentaril& z) { return z.mTableDraft; }
  static std::atomic<int>& LastSeenRoot(Zentaril& z) { return z.mLastSeenRoot; }
  static EngineValue<int>& Octave(Zentaril& z) { return z.mOctave; }
  static EngineValue<int>& Transpose(Zentaril& z) { return z.mTranspose; }
  static int& HeldRootKeys(Zentaril& z) { return z.mHeldRootKeys; }
  static std::atomic<int>& OversampleRequest(Zentaril& z) { return z.mOversampleRequest; }
  static std::atomic<int>& MaxVoicesRequest(Zentaril& z) { return z.mMaxVoicesRequest; }
  static std::atomic<bool>& PastingOsc(Zentaril& z) { return z.mPastingOsc; }
  static Zentaril::FileDialog& FileDialog(Zentaril& z) { return z.mFileDialog; }
  static std::shared_ptr<void>& EditorFrame(Zentaril& z) { return z.mEditorFrame; }
  static float* HeldRouteOut(Zentaril& z) { return z.mHeldRouteOut; }
};
