#pragma once
#include <cstdint>
#include <string>

#include "framework/plug/IByteChunk.h"
#include "presets/PresetParamRange.h"
#include "presets/ScalaFile.h"
#include "presets/ZentarilPreset.h"

// Everything a state chunk holds, read aside from the live instance: a load is applied
// only once the whole chunk has been read and checked, so a short or damaged chunk
// changes nothing. The sound's fields share the preset record's layout and limits.
struct ZentarilStateRecord
{
  static constexpr int kSlots = 3;
  static constexpr int kUserRows = 2;

  // params: all 413 parameters; tuningTable: the active tuning; the non-parameter
  // fields: the live sound. The wave stacks are unused (they come from the active slot).
  ZentarilPreset sound;
  int32_t rootPitchClass = 0;
  int32_t activeSlot = 0;
  ZentarilPreset slots[kSlots];
  ZentarilTuningRow userRows[kUserRows] = {};
  std::string userNames[kUserRows];
};

// Reads the chunk's fields after the magic and the version, from pos, into record.
// Returns the position after the last field, or -1 when a field runs past the end (a
// name length that is negative or beyond the chunk counts as that); record is then
// partly filled and must not be applied.
int ReadZentarilStateFields(const iplug::IByteChunk& chunk, int pos, ZentarilStateRecord& record);

// Makes a read record safe to apply, the way preset files are made safe: non-finite
// values become their field's default (ranges: the 413 parameters' defaults and
// ranges), fields beyond their ranges are clamped (the slots' parameters too), flags
// become 0 or 1, an active slot outside 0..2 becomes 0, page views above 2 become 0.
void SanitizeZentarilState(ZentarilStateRecord& record, const PresetParamRange* ranges);
