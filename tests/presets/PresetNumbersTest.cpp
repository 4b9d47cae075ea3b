/*
 * Exercises the conversions between text and numbers that presets depend on: reading doubles and
 * 32-bit integers, writing doubles, and narrowing a double to an integer. Tables of inputs drive
 * the parse and format tests, which check the success flag first and compare the value where
 * parsing succeeds. The last test repeats a few conversions under a comma-decimal locale; it
 * changes state shared by the whole process, so it has to put the locale and environment back.
 */
#include "presets/PresetNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
// When ok is false, value is filler: the loop then checks the output variable against its starting
// value instead.
struct ParseCase
{
  const char* text;
  bool ok;
  double value;
};

const ParseCase kParseCases[] = {
  {"440", true, 440.0},       {"  -1.5e3xyz", true, -1500.0},
  {"+.5", true, 0.5},         {"7.", true, 7.0},
  {"\t\n2.25,3", true, 2.25}, {"1e-320", true, 1e-320}, // subnormal
  {"1e-400", true, 0.0},                                // underflow to zero is accepted
  {"1e400", false, 0.0},                                // overflow is refused
  {"-1e400", false, 0.0},     {"", false, 0.0},
  {"   ", false, 0.0},        {"abc", false, 0.0},
  {".", false, 0.0},          {"-", false, 0.0},
  {"1e", false, 0.0},         {"nan", false, 0.0},
  {"inf", false, 0.0},        {"-infinity", false, 0.0},
  {"0x10", true, 0.0}, // hexadecimal is not read: just the 0
  {"1,5", true, 1.0},  // a comma is never a decimal point
};

TEST(PresetNumbers, ParseDoubleCases)
{
  for (const ParseCase& c : kParseCases)
  {
    // No row expects -777, so a parser that wrote to its output before failing would be caught.
    double value = -777.0;
    EXPECT_EQ(ZentarilParseDouble(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok)
    {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    else
    {
      EXPECT_EQ(value, -777.0) << "a failed parse leaves the output alone";
    }
  }
  double value = 0.0;
  EXPECT_FALSE(ZentarilParseDouble(static_cast<const char*>(nullptr), value));
}

TEST(PresetNumbers, ParseIntCases)
{
  // The rows straddle the upper limit: 2147483647 is read and 2147483648 is refused. The
  // twenty-digit number does not fit in 64 bits either, so an overflow in a wider intermediate
  // must also count as a failure.
  const struct
  {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{" 10,", true, 10},
               {"-2147483648", true, INT32_MIN},
               {"2147483647", true, INT32_MAX},
               {"2147483648", false, 0},
               {"99999999999999999999", false, 0},
               {"x1", false, 0},
               {"+7", true, 7},
               {"", false, 0}};
  for (const auto& c : cases)
  {
    int32_t value = 0;
    EXPECT_EQ(ZentarilParseInt32(c.text, value), c.ok) << c.text;
    if (c.ok)
    {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(PresetNumbers, FormatsSixSignificantDigits)
{
  // Six significant digits decide the form: 123456 fits and stays plain, while 1234567 needs seven
  // and becomes 1.23457e+06. The cast rows widen a float back to double, about 0.10000000149 for
  // 0.1, and rounding to six digits hides that error.
  const struct
  {
    double value;
    const char* text;
  } cases[] = {{static_cast<float>(0.1), "0.1"},
               {static_cast<float>(1.0 / 9.0), "0.111111"},
               {440.0, "440"},
               {50.0, "50"},
               {-0.0, "-0"},
               {0.0, "0"},
               {1e-7, "1e-07"},
               {123456789.0, "1.23457e+08"},
               {123456.0, "123456"},
               {1234567.0, "1.23457e+06"},
               {0.0001, "0.0001"},
               {0.00001234, "1.234e-05"},
               {-2.5, "-2.5"}};
  for (const auto& c : cases) EXPECT_EQ(ZentarilFormatDouble(c.value), c.text);
}

TEST(PresetNumbers, SaturatesHugeValuesIntoInt32)
{
  // Casting a double outside the int32_t range, or a NaN, is undefined in C++, so the function
  // must pick the result itself: the nearest limit, or 0 for NaN. Values in range lose their
  // fraction towards zero, so -2.9 gives -2, not -3.
  EXPECT_EQ(ZentarilSaturateToInt32(1e300), INT32_MAX);
  EXPECT_EQ(ZentarilSaturateToInt32(-1e300), INT32_MIN);
  EXPECT_EQ(ZentarilSaturateToInt32(-2.9), -2);
  EXPECT_EQ(ZentarilSaturateToInt32(2.9), 2);
  EXPECT_EQ(ZentarilSaturateToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A host may run with a locale whose decimal separator is a comma; numbers in files
// must not follow it.
TEST(PresetNumbers, IgnoresTheProcessLocale)
{
  ::setenv("LOCPATH", ZEN_TEST_LOCALE_DIR, 1);
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* commaLocale = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_ALL, name) != nullptr)
    {
      commaLocale = name;
      break;
    }
  // Without a comma locale the conversions below still run, under C.UTF-8, so the test keeps some
  // worth on a bare system.
  if (commaLocale == nullptr)
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  else
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");

  double value = 0.0;
  EXPECT_TRUE(ZentarilParseDouble("1.5", value));
  EXPECT_EQ(value, 1.5);
  EXPECT_TRUE(ZentarilParseDouble("1e-400", value)); // the underflow path too
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(ZentarilFormatDouble(0.25), "0.25");
  std::setlocale(LC_ALL, previous.c_str());
  ::unsetenv("LOCPATH");
  // GTEST_SKIP returns from the test, so it comes after the checks and after the locale and
  // LOCPATH have been reset.
  if (commaLocale == nullptr) GTEST_SKIP() << "no decimal-comma locale available; checked under C.UTF-8 only";
}
} // namespace
