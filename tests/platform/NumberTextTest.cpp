// The strict number checker: what counts as a number, what never does, and the writer's round trip.
#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberText, StrictForm)
{
  struct TCase {
    const char *Text;
    bool IsNumber;
    double Value;
  };
  const TCase cases[] = {
      {"12", true, 12},    {"-12.5", true, -12.5}, {"+3,25", true, 3.25},   {".5", true, 0.5},
      {"5.", true, 5},     {"1e3", true, 1000},    {"1.5E-2", true, 0.015}, {"-0", true, 0},
      {"", false, 0},      {"-", false, 0},        {".", false, 0},         {"1.2.3", false, 0},
      {"1,2.3", false, 0}, {"1e", false, 0},       {"1e+", false, 0},       {"e5", false, 0},
      {" 1", false, 0},    {"1 ", false, 0},       {"nan", false, 0},       {"inf", false, 0},
      {"-inf", false, 0},  {"infinity", false, 0}, {"0x1F", false, 0},      {"1F", false, 0},
      {"$1F", false, 0},   {"1_000", false, 0},    {"--1", false, 0},       {"+-1", false, 0},
      {"1e400", false, 0}, {"1e-400", false, 0},   {"١٢", false, 0},
  };
  for (const TCase &c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    // The value is preset to -99 so that a refused text can be shown to leave it untouched.
    double value = -99;
    // A comma counts as the decimal point ("+3,25" is 3.25), but one text may not mix both.
    // Spaces, hex, words, doubled signs and non-ASCII digits are refused, and so are exponents
    // past double's range in either direction (1e400, 1e-400).
    EXPECT_EQ(TextToNumber(text, value), c.IsNumber) << c.Text;
    EXPECT_EQ(value, c.IsNumber ? c.Value : -99) << c.Text;
  }
}

TEST(NumberText, ExtendedRangeIsWider)
{
  Extended v = 0;
  // The Extended overload accepts 1e400, which the double overload refuses, yet 1e5000 is still
  // out of its range.
  ASSERT_TRUE(TextToNumber(u"1e400", v));
  EXPECT_EQ(v, 1e400L);
  ASSERT_TRUE(TextToNumber(u"0,1", v));
  EXPECT_EQ(v, 0.1L);
  EXPECT_FALSE(TextToNumber(u"1e5000", v));
}

TEST(NumberText, WrittenWithoutExponentAndReadBack)
{
  EXPECT_EQ(NumberToText(1500.0), "1500");
  EXPECT_EQ(NumberToText(0.1), "0.1");
  EXPECT_EQ(NumberToText(-2.5), "-2.5");
  // Small and large values are written out in full, with no exponent: 1e-7 needs seven decimal
  // places.
  EXPECT_EQ(NumberToText(1e-7), "0.0000001");
  EXPECT_EQ(NumberToText(1e22), "10000000000000000000000");
  EXPECT_EQ(NumberToText(0.1L), "0.1");
  EXPECT_EQ(NumberToText(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(NumberToText(-std::numeric_limits<double>::infinity()), "-inf");

  // Each value must read back exactly equal, down to the smallest subnormal 5e-324 and up to the
  // largest finite double.
  for (double v : {1.0 / 3, -123456.789, 5e-324, 1.7976931348623157e308, 96.5}) {
    double back = 0;
    ASSERT_TRUE(TextToNumber(NumberToText(v), back)) << v;
    EXPECT_EQ(back, v);
  }
  for (Extended v : {1.0L / 3, -std::numeric_limits<Extended>::max(), std::numeric_limits<Extended>::min()}) {
    Extended back = 0;
    ASSERT_TRUE(TextToNumber(NumberToText(v), back));
    EXPECT_EQ(back, v);
  }
}

} // namespace
