#pragma once
#include <string>

#include "presets/PresetHost.h"
#include "presets/ScalaFile.h"

// The two user tuning rows (A for major roots, B for minor roots) with the names of the
// Scala files last loaded into or saved from them, and their load and save through the
// file dialog in the Tuning Tables folder. Runs under the task lock; a row other than
// 0 or 1 does nothing.
class UserScalaRows
{
public:
  static constexpr int kRows = 2;

  explicit UserScalaRows(PresetHost& host);

  // Only while the editor is open.
  FileSaveResult SaveUserScl(int row);
  void LoadUserScl(int row);
  // Degree 1..11; the value is stored unchanged.
  void SetUserTableValue(int row, int degree, double semitones);

  const ZentarilTuningRow& Row(int row) const { return mRows[IsRow(row) ? row : 0]; }
  const std::string& RowName(int row) const { return mNames[IsRow(row) ? row : 0]; }
  // For construction and the state restore; tells the host nothing.
  void SetRow(int row, const ZentarilTuningRow& semitones, const std::string& name);

private:
  static bool IsRow(int row) { return row >= 0 && row < kRows; }

  PresetHost& mHost;
  ZentarilTuningRow mRows[kRows] = {};
  std::string mNames[kRows];
};
