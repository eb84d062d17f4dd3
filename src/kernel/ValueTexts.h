#pragma once

// Display texts of the kernel's numbers: short values with K, M, B and T, durations in their two
// largest units, changes with an arrow and a percent, the change of a compared cell. Number
// texts use the decimal separator of the format settings given, the user's by default.

#include "FormatSettings.h"

#include <QString>

class TRatio;

// The user's format settings, read once.
const FormatSettings& UserFormat();

// "1.23 K ", "12.5 ", "- " for NaN, "∞ " for infinity.
QString FormatShortNumber(double AValue, const FormatSettings& AFormat = UserFormat());
// A ratio's value: a duration for duration columns, else the short number, with AAddSymbol
// followed by "%" (divided or percent ratios) or a blank and the ratio's symbol.
QString FormatRatioValue(const TRatio* ARatio, bool AAddSymbol, double AValue);
// Seconds as the two largest units: "1y 1m", "1d 1h", "-1h"; with AHms in hours, minutes and
// seconds only. Empty for NaN or infinity.
QString FormatDuration(bool AHms, double AValue, const FormatSettings& AFormat = UserFormat());
// A fraction as an arrow and a percent: "▲ 12.3%", "▼ 25.0%".
QString FormatChangeArrow(double AValue, const FormatSettings& AFormat = UserFormat());
// The change of a ratio from ABase to ACurrent: "+20 pc (+20%)", "+0", "(+∞)" from 0.
QString FormatChange(const TRatio& ARatio, double ACurrent, double ABase);

// A number rounded to a whole one (halves to even), its digits grouped in threes from the right
// with a no-break space between groups: "1 234 567".
QString GroupedWholeNumber(double AValue);
// A ratio that is not a count and whose sum column holds durations.
bool IsDurationRatio(const TRatio& ARatio);

// A number in the shortest general form: up to 15 significant digits, no exponent for usual
// magnitudes.
QString NumberText(double AValue, const FormatSettings& AFormat = UserFormat());
// A number with thousands separators, rounded to APrecision significant digits and written
// with ADigits decimals.
QString FormatFloatNumber(double AValue, int APrecision, int ADigits,
                          const FormatSettings& AFormat = UserFormat());
// An amount with two decimals, thousands separators and the currency symbol.
QString FormatCurrency(double AValue, const FormatSettings& AFormat);
