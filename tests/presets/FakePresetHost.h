#pragma once
#include "presets/PresetHost.h"
#include "presets/PresetSlots.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

using KeyImage = std::array<uint8_t, kSpaceKeyImageSize>;

// A key image whose year field tells it apart.
KeyImage TestKey(int tag);

// A plug-in stand-in that keeps the live state in plain members and records what the
// preset classes ask of it.
class FakePresetHost : public PresetHost
{
public:
  FakePresetHost();

  // A user edit: stored, and mirrored into the active slot as the dispatch would.
  void EditParam(int index, double value);

  double ParamValue(int index) const override { return params[index]; }
  void ApplyParamFromRecord(int index, double value) override;
  const PresetParamRange* ParamRanges() const override { return ranges.data(); }
  void CaptureNonParamState(ZentarilPreset& record) const override;
  void ApplyNonParamState(const ZentarilPreset& record) override;
  void CopyActiveTuning(double out[12]) const override;
  int WaveStackCount(int osc) const override { return static_cast<int>(stacks[osc].size()); }
  void WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const override;
  void ReplaceWaveStack(int osc, const uint8_t (*images)[kSpaceKeyImageSize], int count) override;
  void RestoreSpaceStackFromSlot(const ZentarilPreset& record) override;
  void RequestOscSpaceTable(int osc) override { events.push_back("request " + std::to_string(osc)); }
  void FlushSpaceFallbackAlerts() override { events.push_back("flush"); }
  void SetPastingOsc(bool pasting) override { pastingOsc = pasting; }
  bool EditorOpen() const override { return editorOpen; }
  std::string CurrentPageName() const override { return page; }
  void RedrawSlotButtons() override { ++slotButtonRedraws; }
  void RefreshOscAfterPaste(int osc) override { events.push_back("refresh osc " + std::to_string(osc)); }
  void ApplyPresetBrowseControls(const PresetBrowseControlsState& state) override { browseUI.push_back(state); }
  void OnUserTuningRowChanged(int row) override { tuningRowsChanged.push_back(row); }
  void ShowNotice(const std::string& heading, const std::string& text) override
  {
    notices.push_back(heading + " | " + text);
  }
  bool PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                     const char* extension) override;

  // Live state.
  std::array<PresetParamRange, kPresetNumParams> ranges;
  double params[kPresetNumParams];
  ZentarilPreset live; // the non-parameter fields only
  std::vector<KeyImage> stacks[kPresetNumOscs];
  double tuning[12];
  double cosineEngineValue[kPresetNumOscs] = {};
  bool pastingOsc = false;
  PresetSlots* slots = nullptr; // the mirror target of EditParam and of applied params

  // Editor.
  bool editorOpen = true;
  std::vector<std::string> notices; // heading | text
  std::string page = "M";

  // What was asked.
  std::vector<std::string> events;
  std::vector<int> appliedParams;
  std::vector<int> kbdAppliedWhilePasting;
  int nonParamApplies = 0;
  int slotButtonRedraws = 0;
  std::vector<PresetBrowseControlsState> browseUI;
  std::vector<int> tuningRowsChanged;

  // Scripted dialog answers: a path (or "" for cancel); nullopt: the dialog cannot start.
  std::deque<std::optional<std::string>> promptAnswers;
  struct PromptCall
  {
    std::string fileName;
    std::string folder;
    PresetFileAction action;
    std::string extension;
  };
  std::vector<PromptCall> prompts;
};

// Sets HOME for the life of the object.
class ScopedHome
{
public:
  explicit ScopedHome(const std::string& home);
  ~ScopedHome();
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

private:
  std::optional<std::string> mOld;
};
