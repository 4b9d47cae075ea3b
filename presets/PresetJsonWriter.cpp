/*
 * Turns one preset record into JSON text and saves that text to a file. The head comes first
 * (magic, version, escaped name), then the params array, then the key lines that ForEachSoundField
 * produces through AppendField. ArrayLine frames each array and ends it with a comma and a
 * newline, so the closing code must strip the last pair. A real that is not finite is replaced by
 * the same element of a default record.
 */
#include "presets/PresetFileIO.h"
#include "presets/PresetJson.h"
#include "presets/PresetNumbers.h"
#include "presets/SoundFields.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// Built on the first call and kept for the life of the program, so references into it stay valid.
const ZentarilPreset& DefaultRecord()
{
  static const ZentarilPreset sDefaults;
  return sDefaults;
}

void AppendEscapedName(std::string& out, const char* name)
{
  static constexpr char kHex[] = "0123456789abcdef";
  // A null name writes nothing and leaves an empty JSON text.
  for (const char* p = name; p && *p; ++p)
  {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\')
    {
      out += '\\';
      out += static_cast<char>(c);
    }
    else if (c < 0x20)
    {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    else
    {
      out += static_cast<char>(c);
    }
  }
}

// Builds one "  \"key\": [a,b,c]," line; the text's end drops the last comma.
class ArrayLine
{
public:
  ArrayLine(std::string& out, const char* key) : mOut(out)
  {
    mOut += "  \"";
    mOut += key;
    mOut += "\": [";
  }
  // The line is closed only when the object leaves its scope, so nothing else may be appended to
  // the text before then.
  ~ArrayLine() { mOut += "],\n"; }
  ArrayLine(const ArrayLine&) = delete;
  ArrayLine& operator=(const ArrayLine&) = delete;

  void Real(double value, double fallback)
  {
    Separate();
    ZentarilAppendDouble(mOut, std::isfinite(value) ? value : fallback);
  }
  void Integer(long long value)
  {
    Separate();
    mOut += std::to_string(value);
  }

private:
  void Separate()
  {
    if (!mFirst) mOut += ',';
    mFirst = false;
  }
  std::string& mOut;
  bool mFirst = true;
};

// One field's key line in its file form; fallback is the field in the default record.
template <typename Field>
void AppendField(std::string& out, const SoundField& field, const Field& values, const Field& fallback,
                 const ZentarilPreset& record)
{
  using Value = SoundValue<Field>;
  // Views the field as one flat run of elements, so a nested array is written in memory order.
  const Value* v = reinterpret_cast<const Value*>(&values);
  const Value* d = reinterpret_cast<const Value*>(&fallback);
  const int count = static_cast<int>(sizeof values / sizeof(Value));
  ArrayLine line(out, field.key);
  if constexpr (std::is_same_v<Value, ModRoute>)
  {
    for (int i = 0; i < count; ++i)
    {
      line.Integer(v[i].sourceMask);
      line.Integer(v[i].law);
    }
  }
  else if constexpr (std::is_floating_point_v<Value>)
  {
    // Both morph forms walk the same values: morphRoundness keeps the roundness element of each
    // group, morphPositions keeps the others.
    const bool morph = field.form == FileForm::morphPositions || field.form == FileForm::morphRoundness;
    for (int i = 0; i < count; ++i)
    {
      const bool roundness = i % kMorphPointCount == kMorphRoundnessIndex;
      if (morph && roundness != (field.form == FileForm::morphRoundness)) continue;
      line.Real(static_cast<double>(v[i]), static_cast<double>(d[i]));
    }
  }
  else if (field.form == FileForm::spaceStacks)
  {
    for (int osc = 0; osc < kPresetNumOscs; ++osc)
    {
      // The limited count goes before each oscillator's images. Images beyond the count are
      // written too, which keeps the array's length fixed.
      line.Integer(std::min<int>(record.spaceStackCount[osc], kPresetStackDepth));
      for (const auto& image : record.spaceStack[osc])
        for (int key = 0; key < kSpaceKeyFieldCount; ++key)
          line.Integer(SpaceKeyImageGet(image, static_cast<SpaceKeyField>(key)));
    }
  }
  else
  {
    for (int i = 0; i < count; ++i) line.Integer(v[i]);
  }
}
} // namespace

std::string ZentarilPresetJsonText(const ZentarilPreset& r, const char* name)
{
  const ZentarilPreset& d = DefaultRecord();
  std::string out;
  out.reserve(20000);
  out += "{\n  \"magic\": \"Zentaril\",\n  \"version\": ";
  out += std::to_string(kPresetFileVersion);
  out += ",\n  \"name\": \"";
  AppendEscapedName(out, name);
  out += "\",\n";

  {
    ArrayLine line(out, "params");
    for (int i = 0; i < kPresetNumParams; ++i)
    {
      const bool setup = i >= kPresetSetupFirst && i <= kPresetSetupLast;
      // Setup parameters are written as 0 rather than left out, so an element's place still equals
      // its parameter index.
      line.Real(setup ? 0.0 : r.params[i], d.params[i]);
    }
  }
  ForEachSoundField([&](const SoundField& field, const auto& values,
                        const auto& fallback) { AppendField(out, field, values, fallback, r); },
                    r, d);
  out.resize(out.size() - 2); // the last key line has no comma
  out += "\n}\n";
  return out;
}

bool SaveZentarilPresetJson(const char* path, const ZentarilPreset& record, const char* name)
{
  return ZentarilWriteFileReplacing(path, ZentarilPresetJsonText(record, name));
}
