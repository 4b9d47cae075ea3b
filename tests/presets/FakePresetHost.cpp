/*
 * Implements a preset host that runs without a plug-in: parameters, the non-parameter fields,
 * tuning and per-oscillator key stacks sit in plain members, and calls from the preset classes
 * read or overwrite them. Many of the mutating calls also append to logs such as `events`, so a
 * test can check both the resulting state and the order of the requests. Parameter changes are
 * passed on to `slots` once a test has set that pointer; until then they stay local. File dialogs
 * are answered from a queue the test fills beforehand, and a scoped object redirects HOME and puts
 * it back.
 */
#include "FakePresetHost.h"

#include "TestParamRanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KeyImage TestKey(int tag)
{
  // The defaults go in first and the year second, so keys with different tags differ in that field
  // alone; tag 5 gives the year 1905.
  KeyImage image{};
  SpaceKeyImageSetDefault(image.data());
  SpaceKeyImageSet(image.data(), SpaceKeyField::year, 1900 + tag);
  return image;
}

FakePresetHost::FakePresetHost() : ranges(TestParamRanges())
{
  // `params` and `tuning` have no initialisers in the class, so both are filled here before
  // anything can read them.
  for (int i = 0; i < kPresetNumParams; ++i) params[i] = ranges[static_cast<size_t>(i)].defaultValue;
  for (int d = 0; d < 12; ++d) tuning[d] = d;
}

void FakePresetHost::EditParam(int index, double value)
{
  // Unlike a value applied from a record, an edit is stored unclamped and leaves no trace in
  // `appliedParams` or `events`. Tests can therefore tell the two routes apart.
  params[index] = value;
  if (slots != nullptr) slots->MirrorParam(index, value);
}

void FakePresetHost::ApplyParamFromRecord(int index, double value)
{
  const PresetParamRange& range = ranges[static_cast<size_t>(index)];
  // Out-of-range record values are held at the limits here, and the mirror call at the end passes
  // on this clamped value rather than the argument.
  params[index] = std::clamp(value, range.minValue, range.maxValue);
  appliedParams.push_back(index);
  // Oscillator parameters start at index 27, in six blocks of 44. Index 85 gives 58, which is
  // offset 14 of the second block, so it is logged during a paste; index 291 gives 264 and falls
  // outside the blocks.
  const int oscParam = index - 27;
  if (pastingOsc && oscParam >= 0 && oscParam < 6 * 44 && oscParam % 44 >= 14 && oscParam % 44 <= 18)
    kbdAppliedWhilePasting.push_back(index);
  events.push_back("param " + std::to_string(index));
  // The dispatch mirrors into the active slot; a recall must have switched that off.
  if (slots != nullptr) slots->MirrorParam(index, params[index]);
}

void FakePresetHost::CaptureNonParamState(ZentarilPreset& record) const
{
  // Only the fields listed below are written, so parameters and key stacks already in the record
  // keep their values. A field added here must be added to ApplyNonParamState too, or it will not
  // survive a round trip.
  const ZentarilPreset& s = live;
  std::memcpy(record.ampMode, s.ampMode, sizeof s.ampMode);
  std::memcpy(record.phaseScale, s.phaseScale, sizeof s.phaseScale);
  std::memcpy(record.cosineFlip, s.cosineFlip, sizeof s.cosineFlip);
  std::memcpy(record.cosineMod, s.cosineMod, sizeof s.cosineMod);
  std::memcpy(record.showTable, s.showTable, sizeof s.showTable);
  std::memcpy(record.oscEnvHandles, s.oscEnvHandles, sizeof s.oscEnvHandles);
  std::memcpy(record.monoEnvHandles, s.monoEnvHandles, sizeof s.monoEnvHandles);
  std::memcpy(record.oscDecayHandles, s.oscDecayHandles, sizeof s.oscDecayHandles);
  std::memcpy(record.oscAttackHiVel, s.oscAttackHiVel, sizeof s.oscAttackHiVel);
  record.spdAttackHiVel = s.spdAttackHiVel;
  std::memcpy(record.oscTableHandles, s.oscTableHandles, sizeof s.oscTableHandles);
  std::memcpy(record.morphFirst, s.morphFirst, sizeof s.morphFirst);
  std::memcpy(record.morphLast, s.morphLast, sizeof s.morphLast);
  std::memcpy(record.oscKlsHandles, s.oscKlsHandles, sizeof s.oscKlsHandles);
  std::memcpy(record.modRouting, s.modRouting, sizeof s.modRouting);
  std::memcpy(record.stripModScale, s.stripModScale, sizeof s.stripModScale);
  std::memcpy(record.oscStripMute, s.oscStripMute, sizeof s.oscStripMute);
  std::memcpy(record.userCC, s.userCC, sizeof s.userCC);
}

void FakePresetHost::ApplyNonParamState(const ZentarilPreset& record)
{
  // Starting from a copy of `live` keeps the fields that are not in the list, since the whole
  // struct is assigned back at the end.
  ZentarilPreset next = live;
  // The same field list as capture, the other way round.
  std::memcpy(next.ampMode, record.ampMode, sizeof next.ampMode);
  std::memcpy(next.phaseScale, record.phaseScale, sizeof next.phaseScale);
  std::memcpy(next.cosineFlip, record.cosineFlip, sizeof next.cosineFlip);
  std::memcpy(next.cosineMod, record.cosineMod, sizeof next.cosineMod);
  std::memcpy(next.showTable, record.showTable, sizeof next.showTable);
  std::memcpy(next.oscEnvHandles, record.oscEnvHandles, sizeof next.oscEnvHandles);
  std::memcpy(next.monoEnvHandles, record.monoEnvHandles, sizeof next.monoEnvHandles);
  std::memcpy(next.oscDecayHandles, record.oscDecayHandles, sizeof next.oscDecayHandles);
  std::memcpy(next.oscAttackHiVel, record.oscAttackHiVel, sizeof next.oscAttackHiVel);
  next.spdAttackHiVel = record.spdAttackHiVel;
  std::memcpy(next.oscTableHandles, record.oscTableHandles, sizeof next.oscTableHandles);
  std::memcpy(next.morphFirst, record.morphFirst, sizeof next.morphFirst);
  std::memcpy(next.morphLast, record.morphLast, sizeof next.morphLast);
  std::memcpy(next.oscKlsHandles, record.oscKlsHandles, sizeof next.oscKlsHandles);
  std::memcpy(next.modRouting, record.modRouting, sizeof next.modRouting);
  std::memcpy(next.stripModScale, record.stripModScale, sizeof next.stripModScale);
  std::memcpy(next.oscStripMute, record.oscStripMute, sizeof next.oscStripMute);
  std::memcpy(next.userCC, record.userCC, sizeof next.userCC);
  live = next;
  // The engine value is derived from the restored flags, so this has to follow the assignment to
  // `live`. Any non-zero flag becomes 1.0.
  for (int k = 0; k < kPresetNumOscs; ++k) cosineEngineValue[k] = live.cosineMod[k] != 0 ? 1.0 : 0.0;
  ++nonParamApplies;
  events.push_back("nonparam");
}

void FakePresetHost::CopyActiveTuning(double out[12]) const { std::copy(tuning, tuning + 12, out); }

void FakePresetHost::WaveStackKeyImage(int osc, int index, uint8_t out[kSpaceKeyImageSize]) const
{
  // The index is not checked; it must be below WaveStackCount for the same oscillator.
  std::memcpy(out, stacks[osc][static_cast<size_t>(index)].data(), kSpaceKeyImageSize);
}

void FakePresetHost::ReplaceWaveStack(int osc, const uint8_t (*images)[kSpaceKeyImageSize], int count)
{
  // The old stack is dropped first, so a count of zero leaves the oscillator with an empty stack.
  stacks[osc].clear();
  for (int i = 0; i < count; ++i)
  {
    KeyImage image;
    std::memcpy(image.data(), images[i], kSpaceKeyImageSize);
    stacks[osc].push_back(image);
  }
  events.push_back("stack " + std::to_string(osc) + " " + std::to_string(count));
}

void FakePresetHost::RestoreSpaceStackFromSlot(const ZentarilPreset& record)
{
  for (int k = 0; k < kPresetNumOscs; ++k)
  {
    stacks[k].clear();
    // The stored count is capped at the array depth, so a larger number in the record cannot read
    // past its images.
    const int count = std::min<int>(record.spaceStackCount[k], kPresetStackDepth);
    for (int i = 0; i < count; ++i)
    {
      KeyImage image;
      std::memcpy(image.data(), record.spaceStack[k][i], kSpaceKeyImageSize);
      stacks[k].push_back(image);
    }
  }
  events.push_back("stacks");
}

bool FakePresetHost::PromptForFile(std::string& fileName, const std::string& folder, PresetFileAction action,
                                   const char* extension)
{
  // The call is logged before `fileName` is overwritten, so the log holds the name the caller
  // proposed. `extension` must not be null, because it is turned into a std::string.
  prompts.push_back({fileName, folder, action, extension});
  if (promptAnswers.empty()) return false;
  // Each call uses up one answer, including a nullopt. An empty string still returns true and
  // clears `fileName`, which is how a cancel differs from a dialog that could not start.
  const std::optional<std::string> answer = promptAnswers.front();
  promptAnswers.pop_front();
  if (!answer) return false;
  fileName = *answer;
  return true;
}

ScopedHome::ScopedHome(const std::string& home)
{
  // The old value is copied because setenv may invalidate the pointer getenv returned. If HOME was
  // unset, `mOld` stays empty and the destructor removes the variable instead of leaving it blank.
  if (const char* old = std::getenv("HOME")) mOld = old;
  ::setenv("HOME", home.c_str(), 1);
}

ScopedHome::~ScopedHome()
{
  if (mOld)
    ::setenv("HOME", mOld->c_str(), 1);
  else
    ::unsetenv("HOME");
}
