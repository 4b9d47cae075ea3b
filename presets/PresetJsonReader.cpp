/*
 * Turns preset text into a record, writing over what the record already held. A key index finds
 * each array by name, the pieces between commas become doubles, and Store converts them to the
 * field's own type. The version is checked first, then the parameters are read, then the list of
 * sound fields drives the rest. Parameters must come before the fields, because older files have
 * their key-scaling handles and part of their decay handles worked out from them. The first
 * refusal ends the reading and its reason goes back to the caller.
 */
#include "presets/KlsHandlesBuild.h"
#include "presets/PresetFileIO.h"
#include "presets/PresetJson.h"
#include "presets/PresetKeyIndex.h"
#include "presets/PresetNumbers.h"
#include "presets/SoundFields.h"
#include "presets/ZentarilParamIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <vector>

namespace
{
// A preset file is about 15 kB; anything far larger is not one.
constexpr size_t kMaxPresetFileBytes = 4u << 20;

// Reads the comma-separated numbers of an array body in order, at most maxCount of them.
// False at the first piece that is not a number; the numbers before it stay in values.
// A comma right before the end closes the list.
bool ReadPieces(std::string_view body, size_t maxCount, std::vector<double>& values)
{
  values.clear();
  size_t position = 0;
  // The position test is what lets "1,2," give two values, and an empty body succeed with none.
  // Text after the first maxCount numbers is not looked at.
  while (position < body.size() && values.size() < maxCount)
  {
    const size_t comma = body.find(',', position);
    const std::string_view piece =
      body.substr(position, comma == std::string_view::npos ? std::string_view::npos : comma - position);
    double value = 0.0;
    if (!ZentarilParseDouble(piece, value)) return false;
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    position = comma + 1;
  }
  return true;
}

uint8_t LowByte(double value)
{
  // Saturating comes first because casting an out-of-range double straight to an integer is
  // undefined. The low byte then wraps: 300 gives 44 and -1 gives 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(ZentarilSaturateToInt32(value)) & 0xFFu);
}

// A value too large for a float is refused like a NaN: the record keeps what it held.
void StoreFloat(float& field, double value)
{
  const float narrowed = static_cast<float>(value);
  if (std::isfinite(narrowed)) field = narrowed;
}

// Holds the record by reference, so the record must outlive the reader. Fields are written as they
// are read, not gathered until the end.
class PresetTextReader
{
public:
  PresetTextReader(std::string_view text, ZentarilPreset& record) : mKeys(text), mRecord(record) {}

  bool Read()
  {
    const auto versionText = mKeys.ValueOf("version");
    int32_t version = 0;
    if (!versionText || !ZentarilParseInt32(*versionText, version))
      return Refuse("not a preset file: it has no version");
    if (version < kPresetOldestVersion || version > kPresetFileVersion)
      return Refuse("preset version " + std::to_string(version) + " is not one this Zentaril reads (" +
                    std::to_string(kPresetOldestVersion) + " to " + std::to_string(kPresetFileVersion) + ")");
    if (!ReadParams()) return Refuse("the \"params\" list is missing or damaged");

    mVersion = version;
    bool refused = false;
    // The callback has no way to end the walk, so once a field is refused the flag turns the
    // remaining calls into no-ops and keeps the first reason.
    ForEachSoundField(
      [&](const SoundField& field, auto& values) {
        if (!refused && !ReadField(field, values)) refused = true;
      },
      mRecord);
    return !refused;
  }

  // Why Read refused the text; empty after a success.
  const std::string& Why() const { return mWhy; }

private:
  using Values = std::vector<double>;

  bool Refuse(std::string why)
  {
    mWhy = std::move(why);
    return false;
  }

  // Fills buffer with n values: the key's numbers, then prefill for the ones it lacks.
  bool Fill(const char* key, size_t n, double prefill, Values& buffer) const
  {
    const auto body = mKeys.ArrayOf(key);
    if (!body || !ReadPieces(*body, n, buffer)) return false;
    // ReadPieces stops at n, so this can only lengthen the list: three numbers for a field of six
    // are followed by three prefills.
    buffer.resize(n, prefill);
    return true;
  }

  // How many numbers the key holds for the field.
  template <typename Field>
  static size_t FileCount(const SoundField& field, const Field& values)
  {
    // Counts the elements of the whole array, whatever its dimensions. The cases below adjust that
    // where the file's layout differs from the record's: a route, for example, is one element here
    // but two numbers in the file.
    const size_t count = sizeof values / sizeof(SoundValue<Field>);
    switch (field.form)
    {
      case FileForm::morphPositions: return count / kMorphPointCount * kMorphRoundnessIndex;
      case FileForm::morphRoundness: return count / kMorphPointCount;
      case FileForm::routes: return 2 * count;
      case FileForm::spaceStacks: return kPresetNumOscs * (1 + kPresetStackDepth * kSpaceKeyFieldCount);
      default: return count;
    }
  }

  // False when the file is refused.
  template <typename Field>
  bool ReadField(const SoundField& field, Field& values)
  {
    // The file predates this field, so the record keeps what it held. Key-scaling handles are the
    // exception and are built from the parameters just read.
    if (mVersion < field.sinceVersion)
    {
      if (field.form == FileForm::klsHandles) BuildKlsFromParams();
      return true;
    }
    // These handles exist in two lengths, which the fixed count used below could not tell apart.
    if (field.form == FileForm::decayHandles)
    {
      ReadDecayHandles();
      return true;
    }
    const size_t n = FileCount(field, values);
    Values buffer;
    // A lenient field takes the numbers before a bad piece and is not padded, so its buffer may be
    // shorter than n. An optional field that is missing or damaged is skipped whole, and any other
    // need refuses the file.
    if (field.need == FileNeed::lenient)
    {
      const auto body = mKeys.ArrayOf(field.key);
      if (!body) return true;
      ReadPieces(*body, n, buffer); // values before a bad piece still count
    }
    else if (!Fill(field.key, n, field.prefill, buffer))
    {
      if (field.need == FileNeed::optional) return true;
      return Refuse(std::string("the \"") + field.key + "\" list is missing or damaged");
    }
    Store(field, values, buffer);
    return true;
  }

  template <typename Field>
  void Store(const SoundField& field, Field& values, const Values& v)
  {
    using Value = SoundValue<Field>;
    // Views a possibly multi-dimensional array as one run of elements, so v[i] lands on element i.
    // The caller has limited v to the field's size; a shorter v leaves the remaining elements
    // unchanged.
    Value* p = reinterpret_cast<Value*>(&values);
    if constexpr (std::is_same_v<Value, ModRoute>)
      StoreRoutes(p, v);
    else if constexpr (std::is_same_v<Value, float>)
      StoreFloats(field.form, p, v);
    else if constexpr (std::is_same_v<Value, double>)
      std::copy(v.begin(), v.end(), p);
    else if constexpr (std::is_same_v<Value, int32_t>)
      for (size_t i = 0; i < v.size(); ++i) p[i] = ZentarilSaturateToInt32(v[i]);
    else if (field.form == FileForm::spaceStacks)
      StoreSpaceStacks(v);
    else if (field.form == FileForm::flags)
      for (size_t i = 0; i < v.size(); ++i) p[i] = ZentarilSaturateToInt32(v[i]) != 0 ? 1 : 0;
    else
      for (size_t i = 0; i < v.size(); ++i) p[i] = LowByte(v[i]);
  }

  bool ReadParams()
  {
    // The file's list covers the setup parameters as well, so their values are set aside here and
    // put back after the copy. A list shorter than kPresetNumParams leaves the later parameters as
    // they were.
    double kept[kPresetNumParams];
    std::copy(std::begin(mRecord.params), std::end(mRecord.params), kept);
    const auto body = mKeys.ArrayOf("params");
    if (!body) return false;
    Values values;
    const bool parsed = ReadPieces(*body, kPresetNumParams, values);
    std::copy(values.begin(), values.end(), mRecord.params);
    if (!parsed) return false;
    // A preset never changes the setup parameters.
    std::copy(kept + kPresetSetupFirst, kept + kPresetSetupLast + 1, mRecord.params + kPresetSetupFirst);
    return true;
  }

  // 72 values as they stand, or the older 66 (eleven per oscillator) with the sustain
  // level taken from the oscillator's Sustain parameter; any other count is ignored.
  void ReadDecayHandles()
  {
    const auto body = mKeys.ArrayOf("oscDecayHandles");
    if (!body || body->empty()) return;
    // Counts commas rather than numbers, so 71 commas mean 72 values. A comma after the last value
    // counts as one more, and such a list is ignored.
    const size_t count = static_cast<size_t>(std::count(body->begin(), body->end(), ',')) + 1;
    Values buffer;
    if (count == 72)
    {
      if (Fill("oscDecayHandles", 72, 0.0, buffer)) StoreFloats(&mRecord.oscDecayHandles[0][0], buffer);
    }
    else if (count == 66 && Fill("oscDecayHandles", 66, 0.0, buffer))
    {
      for (int osc = 0; osc < kPresetNumOscs; ++osc)
      {
        // Each oscillator takes eleven numbers in a row, so oscillator 2 starts at buffer[22].
        // Index 11 is absent from this layout and is filled in below.
        for (int i = 0; i < 11; ++i) StoreFloat(mRecord.oscDecayHandles[osc][i], buffer[11 * osc + i]);
        // Sustain is a percentage: 70 becomes 0.7, while 0 and 100 are pulled in to 0.01 and 0.99.
        // The value is only right because ReadParams has already run.
        const float sustain = static_cast<float>(mRecord.params[OscParam(osc, kOscSustain)] / 100.0);
        mRecord.oscDecayHandles[osc][11] = std::clamp(sustain, 0.01f, 0.99f);
      }
    }
  }

  void BuildKlsFromParams()
  {
    for (int osc = 0; osc < kPresetNumOscs; ++osc)
    {
      // Reads five neighbouring parameters starting at kOscKbdBreak, so their index order must
      // stay in step with the arguments of ZentarilBuildKlsHandles.
      const double* kbd = &mRecord.params[OscParam(osc, kOscKbdBreak)];
      ZentarilBuildKlsHandles(kbd[0], kbd[1], kbd[2], kbd[3], kbd[4], mRecord.oscKlsHandles[osc]);
    }
  }

  static void StoreFloats(float* field, const Values& v)
  {
    for (size_t i = 0; i < v.size(); ++i) StoreFloat(field[i], v[i]);
  }

  // Morph points come as positions (ten per oscillator) or roundness (one per oscillator).
  static void StoreFloats(FileForm form, float* field, const Values& v)
  {
    // The file packs positions without the roundness, while the record keeps it after each
    // oscillator's ten positions. So v[23] goes to position 3 of oscillator 2, stepping over the
    // roundness of the two oscillators before it.
    if (form == FileForm::morphPositions)
      for (size_t i = 0; i < v.size(); ++i)
        StoreFloat(field[i / kMorphRoundnessIndex * kMorphPointCount + i % kMorphRoundnessIndex], v[i]);
    else if (form == FileForm::morphRoundness)
      for (size_t i = 0; i < v.size(); ++i) StoreFloat(field[i * kMorphPointCount + kMorphRoundnessIndex], v[i]);
    else
      StoreFloats(field, v);
  }

  static void StoreRoutes(ModRoute* routes, const Values& v)
  {
    // Numbers come in pairs of source mask and law. An unpaired last number is dropped, so five
    // numbers set two routes.
    for (size_t route = 0; 2 * route + 1 < v.size(); ++route)
    {
      // Only the low 16 bits of the mask are kept: 65537 is stored as 1.
      routes[route].sourceMask =
        static_cast<uint16_t>(static_cast<uint32_t>(ZentarilSaturateToInt32(v[2 * route])) & 0xFFFFu);
      routes[route].law = LowByte(v[2 * route + 1]);
    }
  }

  void StoreSpaceStacks(const Values& v)
  {
    // Each oscillator's block is its count followed by the fields of every stack entry, used or
    // not. v must hold all the blocks, since values are fetched by fixed position and not by
    // v.size().
    constexpr int kPerOsc = 1 + kPresetStackDepth * kSpaceKeyFieldCount;
    for (int osc = 0; osc < kPresetNumOscs; ++osc)
    {
      const double* values = &v[kPerOsc * osc];
      // Limited to the stack's depth, so a count of 12 is stored as 8 and -3 as 0. Entries beyond
      // the count are still written below.
      mRecord.spaceStackCount[osc] =
        static_cast<uint8_t>(std::clamp(ZentarilSaturateToInt32(values[0]), 0, kPresetStackDepth));
      for (int entry = 0; entry < kPresetStackDepth; ++entry)
        for (int field = 0; field < kSpaceKeyFieldCount; ++field)
          SpaceKeyImageSet(mRecord.spaceStack[osc][entry], static_cast<SpaceKeyField>(field),
                           ZentarilSaturateToInt32(values[1 + kSpaceKeyFieldCount * entry + field]));
    }
  }

  PresetKeyIndex mKeys;
  ZentarilPreset& mRecord;
  int32_t mVersion = 0;
  std::string mWhy;
};
} // namespace

bool ZentarilParsePresetJson(std::string_view text, ZentarilPreset& record, std::string* why)
{
  PresetTextReader reader(text, record);
  if (reader.Read()) return true;
  // The caller's reason is set only on a refusal; after a success it keeps whatever it held.
  ZentarilSayWhy(why, reader.Why());
  return false;
}

bool LoadZentarilPresetJson(const char* path, ZentarilPreset& record, std::string* why)
{
  std::string text;
  bool truncated = false;
  if (!ZentarilReadRegularFile(path, kMaxPresetFileBytes, text, &truncated, why)) return false;
  // A file cut at the cap is refused here, before parsing, so that a partial text never reaches
  // the record. One of exactly the cap's size is still parsed.
  if (truncated)
  {
    ZentarilSayWhy(why, "not a preset file: it is far larger than any preset");
    return false;
  }
  return ZentarilParsePresetJson(text, record, why);
}
