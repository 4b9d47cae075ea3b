#include "presets/PresetFileIO.h"
#include "presets/PresetJson.h"
#include "presets/PresetNumbers.h"

#include <cmath>

namespace
{
const ZentarilPreset& DefaultRecord()
{
  static const ZentarilPreset sDefaults;
  return sDefaults;
}

void AppendEscapedName(std::string& out, const char* name)
{
  static constexpr char kHex[] = "0123456789abcdef";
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

template <typename T>
void AppendReals(std::string& out, const char* key, const T* values, const T* fallbacks, int count)
{
  ArrayLine line(out, key);
  for (int i = 0; i < count; ++i) line.Real(static_cast<double>(values[i]), static_cast<double>(fallbacks[i]));
}

void AppendBytes(std::string& out, const char* key, const uint8_t* values, int count)
{
  ArrayLine line(out, key);
  for (int i = 0; i < count; ++i) line.Integer(values[i]);
}

using MorphSet = float[kPresetNumOscs][kMorphPointCount];

void AppendMorphPositions(std::string& out, const char* key, const MorphSet& points, const MorphSet& fallback)
{
  ArrayLine line(out, key);
  for (int osc = 0; osc < kPresetNumOscs; ++osc)
    for (int k = 0; k < 10; ++k) line.Real(points[osc][k], fallback[osc][k]);
}

void AppendMorphRoundness(std::string& out, const char* key, const MorphSet& points, const MorphSet& fallback)
{
  ArrayLine line(out, key);
  for (int osc = 0; osc < kPresetNumOscs; ++osc)
    line.Real(points[osc][kMorphRoundnessIndex], fallback[osc][kMorphRoundnessIndex]);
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
      line.Real(setup ? 0.0 : r.params[i], d.params[i]);
    }
  }
  AppendBytes(out, "ampMode", r.ampMode, 49);
  AppendBytes(out, "phaseScale", r.phaseScale, 42);
  AppendReals(out, "tuningTable", r.tuningTable, d.tuningTable, 12);
  AppendBytes(out, "cosineFlip", r.cosineFlip, kPresetNumOscs);
  AppendBytes(out, "cosineMod", r.cosineMod, kPresetNumOscs);
  AppendBytes(out, "showTable", r.showTable, kPresetNumOscs);
  AppendReals(out, "oscEnvHandles", &r.oscEnvHandles[0][0][0], &d.oscEnvHandles[0][0][0], 144);
  AppendReals(out, "monoEnvHandles", &r.monoEnvHandles[0][0], &d.monoEnvHandles[0][0], 24);
  AppendReals(out, "oscDecayHandles", &r.oscDecayHandles[0][0], &d.oscDecayHandles[0][0], 72);
  AppendReals(out, "oscAttackHiVel", r.oscAttackHiVel, d.oscAttackHiVel, kPresetNumOscs);
  AppendReals(out, "spdAttackHiVel", &r.spdAttackHiVel, &d.spdAttackHiVel, 1);
  AppendReals(out, "oscTableHandles", &r.oscTableHandles[0][0], &d.oscTableHandles[0][0], 126);
  AppendMorphPositions(out, "morphFirst", r.morphFirst, d.morphFirst);
  AppendMorphPositions(out, "morphLast", r.morphLast, d.morphLast);
  AppendMorphRoundness(out, "morphRoundFirst", r.morphFirst, d.morphFirst);
  AppendMorphRoundness(out, "morphRoundLast", r.morphLast, d.morphLast);
  AppendReals(out, "oscKlsHandles", &r.oscKlsHandles[0][0], &d.oscKlsHandles[0][0], 66);
  {
    ArrayLine line(out, "modRouting");
    for (const ModRoute& route : r.modRouting)
    {
      line.Integer(route.sourceMask);
      line.Integer(route.law);
    }
  }
  AppendReals(out, "stripModScale", r.stripModScale, d.stripModScale, 7);
  AppendBytes(out, "oscStripMute", r.oscStripMute, kPresetNumOscs);
  {
    ArrayLine line(out, "userCC");
    for (int32_t cc : r.userCC) line.Integer(cc);
  }
  {
    ArrayLine line(out, "spaceStack");
    for (int osc = 0; osc < kPresetNumOscs; ++osc)
    {
      line.Integer(r.spaceStackCount[osc] > kPresetStackDepth ? kPresetStackDepth : r.spaceStackCount[osc]);
      for (const auto& image : r.spaceStack[osc])
        for (int field = 0; field < kSpaceKeyFieldCount; ++field)
          line.Integer(SpaceKeyImageGet(image, static_cast<SpaceKeyField>(field)));
    }
  }
  out.resize(out.size() - 2); // the last key line has no comma
  out += "\n}\n";
  return out;
}

bool SaveZentarilPresetJson(const char* path, const ZentarilPreset& record, const char* name)
{
  return ZentarilWriteFileReplacing(path, ZentarilPresetJsonText(record, name));
}
