#pragma once

// Excel number format codes: the built-in ones, whether a code shows a date or a time, and the
// text a value shows under a code.

#include "FormatSettings.h"
#include "ovDateTimeType.h"

#include <QString>
#include <optional>

// The code of a built-in number format id; dates follow the settings' short date. Empty for an
// id without a built-in code.
QString BuiltInNumberFormat(int AId, const FormatSettings& ASettings);

// True when the code's section for positive numbers shows a date, a time or a duration.
bool NumberFormatIsDateTime(const QString& ACode);

// The serial number of a workbook's date system as a date-time; empty for negative serials and
// beyond the year 9999. Serials below 1 are times of day. In the 1900 system serial 60 is
// 29 February 1900, which never was: it gives 1 March, and the serials before it are shifted by
// the missing day.
std::optional<TDateTime> SheetSerialToDateTime(double ASerial, bool ADate1904);

// A number shown under a code as the sheet's user sees it: sections for positive, negative and
// zero values, digits, decimals, thousands, percent, scientific notation, quoted texts, dates,
// times and durations. Colours, conditions and fill characters are ignored; fractions and
// dates outside the calendar are shown as General.
QString FormatSheetNumber(double AValue, const QString& ACode, bool ADate1904,
                          const FormatSettings& ASettings);

// A text shown under a code: the code's text section with "@" standing for the text, or the
// text itself when the code has none.
QString FormatSheetText(const QString& AText, const QString& ACode);
