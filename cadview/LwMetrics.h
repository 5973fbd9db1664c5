// Unit conversions of the view components: screen resolution to pixels per centimetre, lengths
// between the metric units, and temperatures between Celsius, Fahrenheit and Kelvin. The
// metric ruler (LwStandaloneRulers.h) takes its pixels per centimetre from here; the view-port
// ruler (LwRulers.h) works in its view port's own units.
//
// Kelvin is Celsius + 273.16 in every conversion, so any chain of conversions comes back to
// where it started.
#pragma once

#include "platform/core/Extended.h"

enum TTemperatureMetrics { tmCentigrade, tmFahrenheit, tmKelvin };

// Pixels per centimetre of a resolution in pixels per inch, rounded to whole pixels.
int PpiToPpCm(int Ppi);

// Result = Value expressed in ToUnit; always true.
bool TemperatureConversion(TTemperatureMetrics FromUnit, TTemperatureMetrics ToUnit, Extended Value,
                           Extended &Result);
Extended CentigradeToFahrenheit(Extended X);
Extended CentigradeToKelvin(Extended X);
Extended FahrenheitToCentigrade(Extended X);
Extended FahrenheitToKelvin(Extended X);
Extended KelvinToCentigrade(Extended X);
Extended KelvinToFahrenheit(Extended X);

Extended MillimeterToCentimeter(Extended X);
Extended MillimeterToDecimeter(Extended X);
Extended MillimeterToMeter(Extended X);
Extended MillimeterToKilometer(Extended X);
Extended CentimeterToMillimeter(Extended X);
Extended CentimeterToDecimeter(Extended X);
Extended CentimeterToMeter(Extended X);
Extended CentimeterToKilometer(Extended X);
Extended DecimeterToMillimeter(Extended X);
Extended DecimeterToCentimeter(Extended X);
Extended DecimeterToMeter(Extended X);
Extended DecimeterToKilometer(Extended X);
Extended MeterToMillimeter(Extended X);
Extended MeterToCentimeter(Extended X);
Extended MeterToDecimeter(Extended X);
Extended MeterToKilometer(Extended X);
Extended KilometerToMillimeter(Extended X);
Extended KilometerToCentimeter(Extended X);
Extended KilometerToDecimeter(Extended X);
Extended KilometerToMeter(Extended X);
