#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Reads one decimal number at the start of text (leading white space skipped, optional
// sign, fraction and exponent; trailing text ignored), always with a "." decimal point,
// whatever the process locale. False for no number and for a magnitude beyond a double;
// an underflow gives 0 or a subnormal and is accepted. "nan" and "inf" are not numbers.
bool ZentarilParseDouble(std::string_view text, double& out);
bool ZentarilParseDouble(const char* text, double& out);

// Reads a decimal integer at the start of text (white space, optional sign, digits);
// false without digits or outside the 32-bit signed range.
bool ZentarilParseInt32(std::string_view text, int32_t& out);

// Six significant digits, plain or exponent form, trailing zeros dropped (the classic
// "%g" look), independent of the process locale.
void ZentarilAppendDouble(std::string& out, double value);
std::string ZentarilFormatDouble(double value);

// Truncates toward zero into the 32-bit range, saturating at its ends; NaN gives 0.
int32_t ZentarilSaturateToInt32(double value);
