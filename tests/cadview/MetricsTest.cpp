// The unit conversions: pixels per centimetre from a resolution, temperatures between the three
// scales (one Kelvin offset everywhere, so chains come back where they started) and lengths
// between the metric units.
#include "cadview/LwMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MetricsPpiToPpCm, RoundsToWholePixelsPerCentimetre)
{
  const struct {
    int Ppi, PpCm;
  } cases[] = {{96, 38},   {72, 28},   {100, 39}, {102, 40}, {120, 47},
               {300, 118}, {600, 236}, {0, 0},    {-96, -38}};
  // Streaming the input resolution into the failure message identifies which row failed.
  for (const auto &c : cases)
    EXPECT_EQ(PpiToPpCm(c.Ppi), c.PpCm) << c.Ppi;
}

// Every Kelvin figure assumes an offset of 273.16, so 0 °C is 273.16 K and 32 °F is also 273.16 K.
TEST(MetricsTemperature, ConversionsBetweenTheThreeScales)
{
  const struct {
    TTemperatureMetrics From, To;
    Extended Value, Result;
  } cases[] = {
      {tmFahrenheit, tmCentigrade, 212, 100},     {tmCentigrade, tmFahrenheit, 100, 212},
      {tmCentigrade, tmFahrenheit, -40, -40},     {tmCentigrade, tmKelvin, 0, 273.16L},
      {tmKelvin, tmCentigrade, 373.16L, 100},     {tmKelvin, tmCentigrade, 0, -273.16L},
      {tmFahrenheit, tmKelvin, 32, 273.16L},      {tmFahrenheit, tmKelvin, 212, 373.16L},
      {tmKelvin, tmFahrenheit, 373.16L, 212},     {tmKelvin, tmFahrenheit, 273.16L, 32},
      {tmCentigrade, tmCentigrade, 36.6L, 36.6L}, {tmKelvin, tmKelvin, 5, 5},
  };
  for (const auto &c : cases) {
    // The result starts at -999 so a conversion that reports success without writing its output
    // fails the comparison.
    Extended r = -999;
    EXPECT_TRUE(TemperatureConversion(c.From, c.To, c.Value, r));
    // A tolerance of 1e-12 is used because chained multiplications and divisions need not land
    // exactly on the written figures.
    EXPECT_NEAR(double(r), double(c.Result), 1e-12)
        << int(c.From) << " -> " << int(c.To) << " " << double(c.Value);
  }
  // Exactly, as the figures are written.
  Extended r = 0;
  // The cases below expect bit-exact long double results, not just near ones.
  TemperatureConversion(tmFahrenheit, tmCentigrade, 212, r);
  EXPECT_EQ(r, 100.0L);
  EXPECT_EQ(FahrenheitToCentigrade(212), 100.0L);
  EXPECT_EQ(CentigradeToKelvin(0), 273.16L);
  EXPECT_EQ(KelvinToCentigrade(273.16L), 0.0L);
  EXPECT_EQ(CentigradeToFahrenheit(100), 212.0L);
}

TEST(MetricsTemperature, KelvinToFahrenheitConvertsInsteadOfPassingTheValueThrough)
{
  Extended r = 0;
  EXPECT_TRUE(TemperatureConversion(tmKelvin, tmFahrenheit, 0, r));
  // 0 K is -273.16 °C, and -273.16 × 9/5 + 32 = -491.688 + 32 = -459.688 °F.
  EXPECT_NEAR(double(r), -459.688, 1e-12);
  EXPECT_NE(KelvinToFahrenheit(300), 300.0L);
  // Every road between two scales gives the same figure.
  for (Extended k : {0.0L, 250.5L, 273.16L, 1000.0L}) {
    // Kelvin to Fahrenheit directly must match the route through Centigrade.
    EXPECT_NEAR(double(KelvinToFahrenheit(k)), double(CentigradeToFahrenheit(KelvinToCentigrade(k))), 1e-12);
    EXPECT_NEAR(double(FahrenheitToKelvin(KelvinToFahrenheit(k))), double(k), 1e-12);
  }
}

TEST(MetricsTemperature, AnUnknownScaleLeavesTheValue)
{
  Extended r = 0;
  // 7 is not one of the named scales, yet the call is expected to succeed and copy the value
  // through unchanged.
  EXPECT_TRUE(TemperatureConversion(TTemperatureMetrics(7), tmKelvin, 12.5L, r));
  EXPECT_EQ(r, 12.5L);
}

TEST(MetricsLength, EachRoutineScalesByItsPowerOfTen)
{
  const struct {
    // A function pointer per row lets one table and loop check all twenty routines.
    Extended (*Convert)(Extended);
    Extended Value, Result;
    const char *Name;
  } cases[] = {
      {MillimeterToCentimeter, 25, 2.5L, "mm->cm"},
      {MillimeterToDecimeter, 250, 2.5L, "mm->dm"},
      {MillimeterToMeter, 2500, 2.5L, "mm->m"},
      {MillimeterToKilometer, 2500000, 2.5L, "mm->km"},
      {CentimeterToMillimeter, 2.5L, 25, "cm->mm"},
      {CentimeterToDecimeter, 25, 2.5L, "cm->dm"},
      {CentimeterToMeter, 250, 2.5L, "cm->m"},
      {CentimeterToKilometer, 250000, 2.5L, "cm->km"},
      {DecimeterToMillimeter, 2.5L, 250, "dm->mm"},
      {DecimeterToCentimeter, 2.5L, 25, "dm->cm"},
      {DecimeterToMeter, 25, 2.5L, "dm->m"},
      {DecimeterToKilometer, 25000, 2.5L, "dm->km"},
      {MeterToMillimeter, 2.5L, 2500, "m->mm"},
      {MeterToCentimeter, 2.5L, 250, "m->cm"},
      {MeterToDecimeter, 2.5L, 25, "m->dm"},
      {MeterToKilometer, 2500, 2.5L, "m->km"},
      {KilometerToMillimeter, 2.5L, 2500000, "km->mm"},
      {KilometerToCentimeter, 2.5L, 250000, "km->cm"},
      {KilometerToDecimeter, 2.5L, 25000, "km->dm"},
      {KilometerToMeter, 2.5L, 2500, "km->m"},
  };
  // The Name column labels which routine failed.
  for (const auto &c : cases)
    EXPECT_EQ(c.Convert(c.Value), c.Result) << c.Name;
  // A centimetre of 37.5 is 375 mm and back, with nothing lost.
  EXPECT_EQ(MillimeterToCentimeter(CentimeterToMillimeter(37.5L)), 37.5L);
}

} // namespace
