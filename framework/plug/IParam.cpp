/*
 * Sets up a parameter and converts between its real value, the host's normalised value and the
 * text shown to the user. The typed Init methods all end in InitCommon, and conversions in either
 * direction pass through Constrain, so they agree on range and rounding. Display texts are found
 * by exact comparison with a real value. Init clears them, so SetDisplayText has to be called
 * afterwards.
 */
#include "framework/plug/IParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplug
{
namespace
{
// Gives the decimals needed for a step: 0.01 gives 2, and 1 or more gives 0. The small subtraction
// stops a logarithm that lands a hair above a whole number from adding a digit.
int PrecisionOfStep(double step)
{
  if (step >= 1.0 || step <= 0.0) return 0;
  return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}
} // namespace

void IParam::InitCommon(const char* name, EParamType type, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit)
{
  mName = name ? name : "";
  mType = type;
  mMin = minVal;
  // A maximum below the minimum collapses the range to one value, since std::clamp in Constrain
  // needs ordered bounds.
  mMax = std::max(maxVal, minVal);
  // Constrain divides by the step, so zero, a negative number or NaN is replaced by 1.
  mStep = step > 0.0 ? step : 1.0;
  mDisplayPrecision = type == kTypeDouble ? PrecisionOfStep(mStep) : 0;
  mLabel = label ? label : "";
  mFlags = flags;
  mGroup = group ? group : "";
  // The parameter owns a copy, so the caller's shape may be a temporary.
  mShape = shape.Clone();
  mUnit = unit;
  mDisplayTexts.clear();
  // Comes after the type, flags, range and step, all of which Constrain reads.
  mDefault = Constrain(defaultVal);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  InitCommon(name, kTypeBool, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group,
             ShapeLinear(), kUnitCustom);
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags, const char* group)
{
  // Values count from 0, so three items give the range 0..2; no items leave the single value 0.
  InitCommon(name, kTypeEnum, defaultValue, 0.0, std::max(nEnums - 1, 0), 1.0, label, flags | kFlagStepped, group,
             ShapeLinear(), kUnitCustom);
}

void IParam::InitEnum(const char* name, int defaultValue, std::initializer_list<const char*> items, int flags,
                      const char* group)
{
  InitEnum(name, defaultValue, static_cast<int>(items.size()), "", flags, group);
  int i = 0;
  for (const char* item : items) SetDisplayText(i++, item);
}

void IParam::InitInt(const char* name, int defaultValue, int minVal, int maxVal, const char* label, int flags,
                     const char* group)
{
  InitCommon(name, kTypeInt, defaultValue, minVal, maxVal, 1.0, label, flags | kFlagStepped, group, ShapeLinear(),
             kUnitCustom);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit)
{
  InitCommon(name, kTypeDouble, defaultVal, minVal, maxVal, step, label, flags, group, shape, unit);
}

void IParam::InitMilliseconds(const char* name, double defaultVal, double minVal, double maxVal, int flags,
                              const char* group)
{
  InitDouble(name, defaultVal, minVal, maxVal, 1.0, "ms", flags, group, ShapeLinear(), kUnitMilliseconds);
}

void IParam::SetDisplayText(double value, const char* text)
{
  // Setting a text again for the same value replaces it in place, so the order by index stays that
  // of first insertion.
  for (auto& entry : mDisplayTexts)
  {
    if (entry.first == value)
    {
      entry.second = text ? text : "";
      return;
    }
  }
  mDisplayTexts.emplace_back(value, text ? text : "");
}

double IParam::Constrain(double value) const
{
  // NaN would pass through the clamp unchanged, as its comparisons are all false.
  if (std::isnan(value)) value = mDefault;
  // Rounding comes before the clamp, so a result beyond the range is pulled back: with step 3 and
  // maximum 10, 10.6 rounds to 12 and ends at 10.
  if (GetStepped()) value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

double IParam::ToNormalized(double value) const
{
  if (mMax <= mMin) return 0.0;
  return std::clamp(mShape->ValueToNormalized(Constrain(value), mMin, mMax), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  if (std::isnan(normalized)) return mDefault;
  normalized = std::clamp(normalized, 0.0, 1.0);
  return Constrain(mShape->NormalizedToValue(normalized, mMin, mMax));
}

// The returned pointer belongs to the stored text and may dangle once display texts are changed.
const char* IParam::GetDisplayText(double value) const
{
  for (const auto& entry : mDisplayTexts)
    if (entry.first == value) return entry.second.c_str();
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  if (value) *value = mDisplayTexts[static_cast<size_t>(idx)].first;
  return mDisplayTexts[static_cast<size_t>(idx)].second.c_str();
}

bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text) return false;
  for (const auto& entry : mDisplayTexts)
  {
    // The whole text must match, including case; if two values share a text, the first entry wins.
    if (entry.second == text)
    {
      *value = entry.first;
      return true;
    }
  }
  return false;
}

void IParam::GetDisplay(double value, bool normalized, std::string& display, bool withDisplayText) const
{
  value = normalized ? FromNormalized(value) : Constrain(value);
  if (withDisplayText)
  {
    if (const char* text = GetDisplayText(value))
    {
      display = text;
      return;
    }
  }
  // The sign flips only after the text lookup, so display texts are keyed by the real value.
  // StringToValue flips a parsed number back.
  if (mFlags & kFlagNegateDisplay) value = -value;
  char buf[64];
  if (mType == kTypeDouble)
  {
    const char* fmt = (mFlags & kFlagSignDisplay) ? "%+.*f" : "%.*f";
    std::snprintf(buf, sizeof buf, fmt, mDisplayPrecision, value);
    // "-0.0" reads oddly; show zero without a sign.
    if (buf[0] == '-' && std::strtod(buf, nullptr) == 0.0) std::memmove(buf, buf + 1, std::strlen(buf));
  }
  else
  {
    std::snprintf(buf, sizeof buf, (mFlags & kFlagSignDisplay) ? "%+d" : "%d", static_cast<int>(std::lround(value)));
  }
  display = buf;
}

void IParam::GetDisplayWithLabel(double value, bool normalized, std::string& display) const
{
  GetDisplay(value, normalized, display);
  // GetDisplay does not report whether it used a display text, so the value is worked out again to
  // look. A text such as "off" then gets no unit.
  const double real = normalized ? FromNormalized(value) : Constrain(value);
  if (!mLabel.empty() && !GetDisplayText(real))
  {
    display += ' ';
    display += mLabel;
  }
}

bool IParam::StringToValue(const char* text, double* value) const
{
  if (!text) return false;
  // Texts go first, so one like "1/4" is not read as the number 1.
  if (MapDisplayText(text, value)) return true;
  while (*text == ' ' || *text == '\t') ++text;
  // std::from_chars rejects a leading plus, which GetDisplay writes under kFlagSignDisplay.
  if (*text == '+') ++text;
  double parsed = 0.0;
  const char* end = text + std::strlen(text);
  // Reading stops at the first character that is not part of the number, so "12 ms" gives 12.
  const auto result = std::from_chars(text, end, parsed);
  // std::from_chars accepts "nan", which Constrain would otherwise turn into the default.
  if (result.ec != std::errc() || std::isnan(parsed)) return false;
  if (mFlags & kFlagNegateDisplay) parsed = -parsed;
  *value = Constrain(parsed);
  return true;
}
} // namespace iplug
