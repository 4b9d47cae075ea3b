#pragma once

// The tags by which the plug-in finds controls again; every other control is attached
// with no tag.
namespace layouttags
{
enum EControlTag
{
  kCtrlTagMainRoot = 0, // "Root" menu button of the main page
  kCtrlTagSlotA = 1,    // slot buttons "A", "B", "C"
  kCtrlTagSlotB = 2,
  kCtrlTagSlotC = 3,
  kCtrlTagMasterFader = 4,
  kCtrlTagPresetLoad = 5,    // "Load"
  kCtrlTagTopFolderMenu = 6, // preset drop-downs
  kCtrlTagFolderMenu = 7,
  kCtrlTagPresetMenu = 8,
  kCtrlTagPresetPrev = 9, // preset arrows "<" and ">"
  kCtrlTagPresetNext = 10,
  kCtrlTagFolderQuick0 = 11, // folder quick buttons "A".."H": 11..18
  kCtrlTagPresetQuick0 = 19, // preset quick buttons "1".."8": 19..26
  kCtrlTagGlide = 27,
  kCtrlTagTuningEdit = 28,
  kCtrlTagSetupRoot = 29,
  kCtrlTagSilent = 30,
  kCtrlTagPBLo = 31,
  kCtrlTagPBHi = 32,
  kCtrlTagTranspose = 33,
  kCtrlTagOversampleCaption = 34,
  kCtrlTagOversample = 35,
  kCtrlTagMaxVoicesCaption = 36,
  kCtrlTagMaxVoices = 37,
  kCtrlTagUserRowLoad0 = 38, // user tuning rows: "Load", "Save" of row 0, then of row 1
  kCtrlTagUserRowSave0 = 39,
  kCtrlTagUserRowLoad1 = 40,
  kCtrlTagUserRowSave1 = 41,
  kCtrlTagUserRowCaption0 = 42,
  kCtrlTagUserRowCaption1 = 43,
  kCtrlTagUserRowCells0 = 44, // 12 cells of row 0: 44..55
  kCtrlTagUserRowCells1 = 56, // 12 cells of row 1: 56..67
  kCtrlTagKnobSetPane = 68,
  kCtrlTagSliderSetPane = 69,
  kCtrlTagWaveSheetPane = 70
};

inline constexpr int kNumQuickButtons = 8;
inline constexpr int kUserRowCells = 12;
} // namespace layouttags
