/*
 * Holds two rows of twelve semitone values with a name for each, and moves them to and from Scala
 * files picked in the host's file dialog. A successful save or load, or an edit of one degree,
 * ends by telling the host which row changed, while SetRow stays silent. The methods here that
 * take a row return early on a bad index, before any dialog opens or array is touched.
 */
#include "presets/UserScalaRows.h"

#include "presets/PresetPaths.h"

#include <algorithm>

UserScalaRows::UserScalaRows(PresetHost& host) : mHost(host)
{
  for (auto& row : mRows)
    for (int degree = 0; degree < 12; ++degree) row[degree] = degree;
}

void UserScalaRows::SetRow(int row, const ZentarilTuningRow& semitones, const std::string& name)
{
  if (!IsRow(row)) return;
  std::copy(semitones, semitones + 12, mRows[row]);
  mNames[row] = name;
}

FileSaveResult UserScalaRows::SaveUserScl(int row)
{
  if (!IsRow(row) || !mHost.EditorOpen()) return FileSaveResult::notAsked;
  EnsureZentarilTuningTablesDir();
  std::string fileName;
  if (!mHost.PromptForFile(fileName, ZentarilTuningTablesDir(), PresetFileAction::save, "scl"))
    return FileSaveResult::notAsked;
  if (fileName.empty()) return FileSaveResult::cancelled;
  // The name is completed before writing, so "just" is saved, and shown as the row's name, as
  // "just.scl".
  const std::string path = ZentarilSclWithExtension(fileName);
  // A file that could not be written keeps the row's old name.
  if (!ZentarilSaveSclFile(path.c_str(), mRows[row])) return FileSaveResult::writeFailed;
  mNames[row] = ZentarilSclFileName(path);
  mHost.OnUserTuningRowChanged(row);
  return FileSaveResult::saved;
}

void UserScalaRows::LoadUserScl(int row)
{
  if (!IsRow(row) || !mHost.EditorOpen()) return;
  EnsureZentarilTuningTablesDir();
  std::string fileName;
  if (!mHost.PromptForFile(fileName, ZentarilTuningTablesDir(), PresetFileAction::open, "scl") || fileName.empty())
    return;
  // Loading fills a copy, so a refused file leaves the row and its name as they were.
  ZentarilTuningRow work;
  std::copy(mRows[row], mRows[row] + 12, work);
  std::string why;
  if (!ZentarilLoadSclFile(fileName.c_str(), work, &why))
  {
    mHost.ShowNotice("Tuning not loaded", ZentarilSclFileName(fileName) + ": " + why);
    return;
  }
  work[0] = 0.0;
  std::copy(work, work + 12, mRows[row]);
  mNames[row] = ZentarilSclFileName(fileName);
  mHost.OnUserTuningRowChanged(row);
}

void UserScalaRows::SetUserTableValue(int row, int degree, double semitones)
{
  // Degree 0 is refused because the root must stay at 0.
  if (!IsRow(row) || degree < 1 || degree > 11) return;
  mRows[row][degree] = semitones;
  mHost.OnUserTuningRowChanged(row);
}
