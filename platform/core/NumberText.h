// The one strict number checker of the system and its writer. Formulas, the calculator and the
// dialogs decide "is this text a number" here, locale-free: an optional sign, digits with at most
// one decimal mark ("." or ","), and an optional exponent. Texts that the C library would also
// take ("nan", "inf", hex, blanks around) are not numbers here. Numbers are written back in the C
// locale and without an exponent, so the text reads again through the same checker and through the
// calculator's tokenizer alike.
#pragma once

#include "Extended.h"

#include <QString>
#include <QStringView>

// Converts a text of the strict form [+|-] digits [("."|",") digits] [(e|E) [+|-] digits], with at
// least one digit before or after the mark; false (Value unchanged) when the text is not of that
// form or its value lies beyond the type's finite range.
bool TextToNumber(QStringView Text, double &Value);
bool TextToNumber(QStringView Text, Extended &Value);

// The shortest text that reads back as the same value, in plain positional form ("0.0000001",
// "1500"). Non-finite values give "nan", "inf" or "-inf", which the checker refuses.
QString NumberToText(double Value);
QString NumberToText(Extended Value);
