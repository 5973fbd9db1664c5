// Number patterns of field display and edit formats, and field values converted to their type
// without a dataset behind them.
#include "platform/core/Dataset.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The cases show halves going away from zero (2.5 gives 3, -2.5 gives -3) and a value that rounds
// to zero losing its minus sign (-0.001 under 0.00 gives 0.00). Sections after ';' serve negatives
// and then zero, quoted text is copied as it stands, and an empty format prints a short general
// form such as 1e+20.
TEST(DatasetFormat, NumberPatterns)
{
  struct TCase {
    const char *Format;
    double Value;
    const char *Expected;
  } cases[] = {
      {"0.00", 3.456, "3.46"},
      {"0.00", 2.5, "2.50"},
      {"0.00", -0.001, "0.00"},
      {"0.00", -12.345, "-12.35"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"00", 7, "07"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999, "999"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"#.##", 0.5, ".5"},
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.0 'cm'", 12.34, "12.3 cm"},
      {"", 0.1, "0.1"},
      {"", 1e20, "1e+20"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(FormatFloat(c.Format, c.Value).toStdString(), c.Expected) << c.Format << " " << c.Value;
}

// Canonical converts a value to the field's type or throws EDatabaseError. ftWord refuses -1,
// ftCurrency keeps four decimals (1.234567 becomes 1.2346), and ftString cuts text to its size of
// 3. ftFloat text takes either decimal mark but refuses inner blanks, inf and NaN, and an invalid
// QVariant stays invalid.
TEST(DatasetFormat, FieldValuesTakeTheirType)
{
  TField word(nullptr, "W", ftWord, 0, fkData);
  EXPECT_EQ(word.Canonical("65535"), QVariant(65535));
  EXPECT_THROW(word.Canonical(-1), EDatabaseError);
  TField money(nullptr, "M", ftCurrency, 0, fkData);
  EXPECT_EQ(money.Canonical(1.234567), QVariant(1.2346));
  TField text(nullptr, "T", ftString, 3, fkData);
  EXPECT_EQ(text.Canonical(2.5), QVariant("2.5"));
  EXPECT_EQ(text.Canonical("abcd"), QVariant("abc"));
  TField number(nullptr, "F", ftFloat, 0, fkData);
  EXPECT_EQ(number.Canonical(" 2,5 "), QVariant(2.5)) << "typed text: either decimal mark, blanks forgiven";
  EXPECT_THROW(number.Canonical("1 000"), EDatabaseError);
  EXPECT_THROW(number.Canonical("inf"), EDatabaseError);
  EXPECT_THROW(number.Canonical(std::nan("")), EDatabaseError);
  EXPECT_FALSE(number.Canonical(QVariant()).isValid());
  number.SetDisplayFormat("0.0");
  // A true second argument picks the display format, which rounds 2.25 to one decimal.
  EXPECT_EQ(number.FormatValue(2.25, true), "2.3");
  EXPECT_EQ(number.FormatValue(2.25, false), "2.3"); // no edit format: the display format
  number.SetEditFormat("0.000");
  EXPECT_EQ(number.FormatValue(2.25, false), "2.250");
}

} // namespace
