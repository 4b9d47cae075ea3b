#include <atomic>

#include "core/Zentaril.h"
#include "core/ZentarilParamIds.h"
#include "presets/PresetPaths.h"

// The plug-in's side of the editor: each operation reaches the editor's controls
// through the hooks its layout installed, and does nothing while no editor is open.
// The idle tick, the slots, the preset and wave browsers and the tuning rows call
// them on the task thread or the main thread; the audio thread never reaches a hook
// (key-scaling redraws it needs wait for the idle tick as flags).

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
} // namespace

void Zentaril::OnUIClose()
{
  // Dropped before the closing hook runs, so nothing it sets off reaches a control.
  const std::function<void()> closing = std::move(editorHooks.editorClosing);
  editorHooks = EditorHooks{};
  fileDialog = nullptr;
  if (closing) closing();
}

// --- PresetHost ---

void Zentaril::RedrawSlotButtons() { CallEditorHook(editorHooks.redrawSlotButtons); }

void Zentaril::ApplyPresetBrowseControls(const PresetBrowseControlsState& state)
{
  CallEditorHook(editorHooks.applyPresetBrowseControls, state);
}

void Zentaril::RefreshOscAfterPaste(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(editorHooks.refreshOscAfterPaste, osc);
}

void Zentaril::OnUserTuningRowChanged(int row)
{
  if (static_cast<int>(GetParam(kTuning)->Value()) == ZentarilTuning::kTuningUser) RebuildActiveTuningTable();
  if (row >= 0 && row < UserScalaRows::kRows) CallEditorHook(editorHooks.refreshUserTuningRow, row);
}

// --- WaveBrowseHost and OscSpaceHost ---

std::string Zentaril::CurrentPageName() const
{
  if (OnProcessingSide()) return {};
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen()) return {};
  // An editor without pages shows everything on the main page.
  return editorHooks.currentPage ? editorHooks.currentPage() : std::string("M");
}

void Zentaril::ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state)
{
  if (ValidOsc(osc)) CallEditorHook(editorHooks.applyWaveBrowseControls, osc, state);
}

bool Zentaril::HasWaveSheet() const
{
  if (OnProcessingSide()) return false;
  IPlugTaskThread::ScopeLock lock;
  return EditorIsOpen() && editorHooks.setWaveSheetVisible;
}

void Zentaril::SetWaveSheetVisible(bool visible) { CallEditorHook(editorHooks.setWaveSheetVisible, visible); }

void Zentaril::SetAllControlsDirty()
{
  if (OnProcessingSide()) return;
  IPlugTaskThread::ScopeLock lock;
  if (iplug::igraphics::IGraphics* ui = GetUI()) ui->SetAllControlsDirty();
}

void Zentaril::ShowSpaceFallbackAlert(const std::string& text)
{
  if (!text.empty()) CallEditorHook(editorHooks.showSpaceFallbackAlert, text);
}

void Zentaril::ShowImportAlert(const std::string& text)
{
  if (!text.empty()) CallEditorHook(editorHooks.showNotice, std::string("Bank not imported"), text);
}

void Zentaril::ShowHomeNoticeOnce()
{
  // Once per process: every instance reads the same HOME.
  static std::atomic<bool> sShown{false};
  if (sShown.load(std::memory_order_relaxed) || OnProcessingSide() || !ZentarilHomeVariableIgnored()) return;
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen() || !editorHooks.showNotice || sShown.exchange(true)) return;
  const std::string home = ZentarilHomeDir();
  editorHooks.showNotice("Home folder not used",
                         "HOME is not an absolute path, so Zentaril does not use it.\n" +
                           (home.empty() ? std::string("Presets, tunings and wave banks have no folder.")
                                         : "Presets, tunings and wave banks are looked for under " + home + "."));
}

// --- the idle tick and the editor operations ---

void Zentaril::RedrawKlsEditor(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(editorHooks.redrawKlsEditor, osc);
}

void Zentaril::RedrawStripSlider(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(editorHooks.redrawStripSlider, osc);
}

void Zentaril::ShowRouteMetersInEditor() { CallEditorHook(editorHooks.showRouteMeters); }
