/*
 * Converts between numbers and text without regard to the process locale. The parsers find the
 * extent of the number by hand and write their result only on success, so a caller's value
 * survives a failed read. Formatting goes through to_chars, and saturation guards the cast from
 * double to int32_t.
 */
#include "presets/PresetNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace
{
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view text, size_t i)
{
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

size_t SkipDigits(std::string_view text, size_t i)
{
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}
} // namespace

bool ZentarilParseDouble(std::string_view text, double& out)
{
  size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
  {
    negative = text[i] == '-';
    ++i;
  }
  // The sign is kept apart and applied at the end. In " -1.5e3x" the mantissa starts at index 2,
  // the measured span is "1.5e3", and the x is ignored.
  const size_t mantissa = i;
  i = SkipDigits(text, i);
  size_t digits = i - mantissa;
  if (i < text.size() && text[i] == '.')
  {
    const size_t fraction = i + 1;
    i = SkipDigits(text, fraction);
    digits += i - fraction;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass this test while "."
  // fails.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
  {
    // Like formatted stream input: an exponent mark without digits spoils the number.
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const size_t exponentEnd = SkipDigits(text, e);
    if (exponentEnd == e) return false;
    i = exponentEnd;
  }
  // from_chars takes no leading '+' and is locale-independent by definition.
  const char* first = text.data() + mantissa;
  const char* last = text.data() + i;
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range)
  {
    // Out of range is either an overflow (refused) or an underflow (accepted, rounded
    // to 0 or a subnormal). strtod in the classic locale tells them apart.
    static const locale_t sClassic = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (sClassic == locale_t{}) return false;
    // strtod_l needs a terminating null, which a view into a longer text does not have at the
    // number's end.
    const std::string copy(first, last);
    value = strtod_l(copy.c_str(), nullptr, sClassic);
    if (std::isinf(value)) return false;
  }
  else if (result.ec != std::errc() || result.ptr != last)
  {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

bool ZentarilParseDouble(const char* text, double& out)
{
  // The null test comes first because a string_view must not be built from a null pointer.
  return text != nullptr && ZentarilParseDouble(std::string_view(text), out);
}

bool ZentarilParseInt32(std::string_view text, int32_t& out)
{
  size_t i = SkipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
  {
    negative = text[i] == '-';
    ++i;
  }
  const size_t digitsStart = i;
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
  {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Stopping here keeps the 64-bit value from overflowing on long digit runs. A magnitude of
    // exactly 2147483648 is let through, since it is valid with a minus sign; the range test below
    // refuses it without one.
    if (magnitude > int64_t{1} << 31) return false;
  }
  if (i == digitsStart) return false;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

void ZentarilAppendDouble(std::string& out, double value)
{
  char buffer[64];
  // The longest results, such as -1.23457e+308, fit the buffer easily, so the error code is not
  // tested. Six digits lose precision: 1234567 becomes 1.23457e+06.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  out.append(buffer, result.ptr);
}

std::string ZentarilFormatDouble(double value)
{
  std::string text;
  ZentarilAppendDouble(text, value);
  return text;
}

int32_t ZentarilSaturateToInt32(double value)
{
  // NaN is tested first because both comparisons below would be false for it and the cast would be
  // undefined.
  if (std::isnan(value)) return 0;
  // The limits are compared as doubles before the cast, since casting a value outside the range is
  // undefined. 3e9 gives 2147483647 and -2.9 gives -2.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
