#include <atomic>
#include <filesystem>
#include <system_error>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "presets/PresetPaths.h"
#include "space/WaveBankNaming.h"

// The plug-in's side of the editor: each operation reaches the editor's controls
// through the hooks its layout installed, and does nothing while no editor is open.
// The idle tick, the slots, the preset and wave browsers and the tuning rows call
// them on the task thread or the main thread; the audio thread never reaches a hook
// (key-scaling redraws it needs wait for the idle tick as flags).

namespace
{
bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }

// Why every Space oscillator plays sine and where a bank goes, while no bank is installed.
std::string NoWaveBankHint()
{
  const std::string bank = WaveBankRoot();
  std::error_code error;
  if (!bank.empty() && std::filesystem::is_directory(bank, error)) return {};
  return "No wave bank is installed, so Space oscillators play sine until one is.\n" +
         (bank.empty() ? std::string("Without a home folder there is no place for one.")
                       : "A wave bank's .spc files go in the folder\n" + bank);
}
} // namespace

void Zentaril::OnUIClose()
{
  // Dropped before the closing hook runs, so nothing it sets off reaches a control.
  const std::function<void()> closing = std::move(mEditorHooks.editorClosing);
  mEditorHooks = EditorHooks{};
  mFileDialog = nullptr;
  if (closing) closing();
}

// --- PresetHost ---

void Zentaril::RedrawSlotButtons() { CallEditorHook(mEditorHooks.redrawSlotButtons); }

void Zentaril::ApplyPresetBrowseControls(const PresetBrowseControlsState& state)
{
  CallEditorHook(mEditorHooks.applyPresetBrowseControls, state);
}

void Zentaril::RefreshOscAfterPaste(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(mEditorHooks.refreshOscAfterPaste, osc);
}

void Zentaril::OnUserTuningRowChanged(int row)
{
  PublishTuningRows();
  StateEdited();
  if (row >= 0 && row < UserScalaRows::kRows) CallEditorHook(mEditorHooks.refreshUserTuningRow, row);
}

// --- WaveBrowseHost and OscSpaceHost ---

std::string Zentaril::CurrentPageName() const
{
  if (OnProcessingSide()) return {};
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen()) return {};
  // An editor without pages shows everything on the main page.
  return mEditorHooks.currentPage ? mEditorHooks.currentPage() : std::string("M");
}

void Zentaril::ApplyWaveBrowseControls(int osc, const WaveBrowseControlsState& state)
{
  if (ValidOsc(osc)) CallEditorHook(mEditorHooks.applyWaveBrowseControls, osc, state);
}

bool Zentaril::HasWaveSheet() const
{
  if (OnProcessingSide()) return false;
  IPlugTaskThread::ScopeLock lock;
  return EditorIsOpen() && mEditorHooks.setWaveSheetVisible;
}

void Zentaril::SetWaveSheetVisible(bool visible) { CallEditorHook(mEditorHooks.setWaveSheetVisible, visible); }

void Zentaril::SetAllControlsDirty()
{
  if (OnProcessingSide()) return;
  IPlugTaskThread::ScopeLock lock;
  if (iplug::igraphics::IGraphics* ui = GetUI()) ui->SetAllControlsDirty();
}

bool Zentaril::ShowSpaceFallbackAlert(const std::string& text)
{
  if (text.empty() || OnProcessingSide()) return false;
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen() || !mEditorHooks.showSpaceFallbackAlert) return false;
  mEditorHooks.showSpaceFallbackAlert(text);
  return true;
}

bool Zentaril::ShowSpaceFallbacks(const std::string& lines)
{
  // Said with the first fallbacks an editor shows, whether the tables failed
  // before it opened or while it was open.
  const std::string hint = mWaveBankHinted.load() ? std::string() : NoWaveBankHint();
  if (!ShowSpaceFallbackAlert(hint.empty() ? lines : hint + "\n" + lines)) return false;
  mWaveBankHinted.store(true);
  return true;
}

void Zentaril::ShowSpaceFallbacksAtOpening(bool firstOpening)
{
  // Without a wave bank every Space oscillator plays sine from the start, before any
  // editor could say so: the first opening lists them all.
  const bool all = firstOpening && !NoWaveBankHint().empty();
  const std::string lines = mSpace.TakeFallbackLines(!all);
  if (!lines.empty()) ShowSpaceFallbacks(lines);
}

void Zentaril::ShowHomeNoticeOnce()
{
  // Once per process: every instance reads the same HOME.
  static std::atomic<bool> sShown{false};
  if (sShown.load(std::memory_order_relaxed) || OnProcessingSide() || !ZentarilHomeVariableIgnored()) return;
  IPlugTaskThread::ScopeLock lock;
  if (!EditorIsOpen() || !mEditorHooks.showNotice || sShown.exchange(true)) return;
  const std::string home = ZentarilHomeDir();
  mEditorHooks.showNotice("Home folder not used",
                          "HOME is not an absolute path, so Zentaril does not use it.\n" +
                            (home.empty() ? std::string("Presets, tunings and wave banks have no folder.")
                                          : "Presets, tunings and wave banks are looked for under " + home + "."));
}

void Zentaril::ShowImportAlert(const std::string& text) { ShowNotice("Bank not imported", text); }

void Zentaril::ShowNotice(const std::string& heading, const std::string& text)
{
  if (!text.empty()) CallEditorHook(mEditorHooks.showNotice, heading, text);
}

// --- the idle tick and the editor operations ---

void Zentaril::RedrawKlsEditor(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(mEditorHooks.redrawKlsEditor, osc);
}

void Zentaril::RedrawStripSlider(int osc)
{
  if (ValidOsc(osc)) CallEditorHook(mEditorHooks.redrawStripSlider, osc);
}

void Zentaril::ShowRouteMetersInEditor() { CallEditorHook(mEditorHooks.showRouteMeters); }
