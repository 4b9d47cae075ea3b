#pragma once
#include <atomic>
#include <memory>

#include "core/Zentaril.h"

// The one way tests (and the fuzz targets) reach an instance's private state: the live
// sound and the engine to set up or inspect what the operations would not reach, and the
// handful of values the MIDI, tuning and idle paths keep.
struct ZentarilTestAccess
{
  static ZentarilLiveState& Live(Zentaril& z) { return z.live; }
  static const ZentarilLiveState& Live(const Zentaril& z) { return z.live; }
  static Zentaril::DSP& Dsp(Zentaril& z) { return z.dsp; }
  static const Zentaril::DSP& Dsp(const Zentaril& z) { return z.dsp; }
  static const VoiceTables& TableDraft(const Zentaril& z) { return z.tableDraft; }
  static std::atomic<int>& LastSeenRoot(Zentaril& z) { return z.lastSeenRoot; }
  static EngineValue<int>& Octave(Zentaril& z) { return z.octave; }
  static EngineValue<int>& Transpose(Zentaril& z) { return z.transpose; }
  static int& HeldRootKeys(Zentaril& z) { return z.heldRootKeys; }
  static std::atomic<int>& OversampleRequest(Zentaril& z) { return z.oversampleRequest; }
  static std::atomic<int>& MaxVoicesRequest(Zentaril& z) { return z.maxVoicesRequest; }
  static std::atomic<bool>& PastingOsc(Zentaril& z) { return z.pastingOsc; }
  static Zentaril::FileDialog& FileDialog(Zentaril& z) { return z.fileDialog; }
  static std::shared_ptr<void>& EditorFrame(Zentaril& z) { return z.editorFrame; }
  static float* HeldRouteOut(Zentaril& z) { return z.heldRouteOut; }
};
