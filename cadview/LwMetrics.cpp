// The conversions of LwMetrics.h. Lengths are scaled by powers of ten in Extended; a larger unit
// divides, so 1 mm is exactly 0.1 cm as far as Extended can hold it.
#include "LwMetrics.h"

#include "platform/core/Rounding.h"

namespace {
// Converts screen resolutions, temperatures and metric lengths with free functions on Extended
// values, with no shared state and no required order of calls. TemperatureConversion picks one of
// the six direct temperature functions from the pair of units. Each length function multiplies or
// divides by a single power of ten. The two constants below are the only values the temperature
// functions share.
constexpr Extended KelvinOffset = 273.16L;
constexpr Extended FiveNinths = 0.55555555555555555556L;
} // namespace

int PpiToPpCm(int Ppi)
{
  // One inch is 2.54 cm, so a centimetre is about 0.3937 inch: 96 ppi gives 96 * 0.3937 = 37.795,
  // which RoundInt turns into 38 pixels per centimetre.
  return RoundInt(Extended(Ppi) * 0.3937L);
}

bool TemperatureConversion(TTemperatureMetrics FromUnit, TTemperatureMetrics ToUnit, Extended Value,
                           Extended &Result)
{
  // Result starts as Value, so equal units and any pair the switch does not name leave it
  // unchanged; nothing below returns false.
  Result = Value;
  if (FromUnit == ToUnit)
    return true;
  switch (FromUnit) {
  case tmCentigrade:
    if (ToUnit == tmFahrenheit)
      Result = CentigradeToFahrenheit(Value);
    else if (ToUnit == tmKelvin)
      Result = CentigradeToKelvin(Value);
    break;
  case tmFahrenheit:
    if (ToUnit == tmCentigrade)
      Result = FahrenheitToCentigrade(Value);
    else if (ToUnit == tmKelvin)
      Result = FahrenheitToKelvin(Value);
    break;
  case tmKelvin:
    if (ToUnit == tmCentigrade)
      Result = KelvinToCentigrade(Value);
    else if (ToUnit == tmFahrenheit)
      Result = KelvinToFahrenheit(Value);
    break;
  }
  return true;
}

Extended CentigradeToFahrenheit(Extended X)
{
  // 100 C gives 100 * 1.8 + 32 = 212 F.
  return X * 1.8L + 32;
}

Extended CentigradeToKelvin(Extended X)
{
  return X + KelvinOffset;
}

Extended FahrenheitToCentigrade(Extended X)
{
  return (X - 32) * FiveNinths;
}

Extended FahrenheitToKelvin(Extended X)
{
  // 212 F gives (212 - 32) * 5/9 = 100, plus the offset, 373.16 K.
  return (X - 32) * FiveNinths + KelvinOffset;
}

Extended KelvinToCentigrade(Extended X)
{
  return X - KelvinOffset;
}

Extended KelvinToFahrenheit(Extended X)
{
  return (X - KelvinOffset) * 1.8L + 32;
}

Extended MillimeterToCentimeter(Extended X)
{
  return X / 10;
}

Extended MillimeterToDecimeter(Extended X)
{
  return X / 100;
}

Extended MillimeterToMeter(Extended X)
{
  // 2500 mm gives 2500 / 1000 = 2.5 m.
  return X / 1000;
}

Extended MillimeterToKilometer(Extended X)
{
  return X / 1000000;
}

Extended CentimeterToMillimeter(Extended X)
{
  return X * 10;
}

Extended CentimeterToDecimeter(Extended X)
{
  return X / 10;
}

Extended CentimeterToMeter(Extended X)
{
  return X / 100;
}

Extended CentimeterToKilometer(Extended X)
{
  return X / 100000;
}

Extended DecimeterToMillimeter(Extended X)
{
  return X * 100;
}

Extended DecimeterToCentimeter(Extended X)
{
  return X * 10;
}

Extended DecimeterToMeter(Extended X)
{
  return X / 10;
}

Extended DecimeterToKilometer(Extended X)
{
  return X / 10000;
}

Extended MeterToMillimeter(Extended X)
{
  return X * 1000;
}

Extended MeterToCentimeter(Extended X)
{
  return X * 100;
}

Extended MeterToDecimeter(Extended X)
{
  return X * 10;
}

Extended MeterToKilometer(Extended X)
{
  return X / 1000;
}

Extended KilometerToMillimeter(Extended X)
{
  return X * 1000000;
}

Extended KilometerToCentimeter(Extended X)
{
  return X * 100000;
}

Extended KilometerToDecimeter(Extended X)
{
  return X * 10000;
}

Extended KilometerToMeter(Extended X)
{
  return X * 1000;
}
