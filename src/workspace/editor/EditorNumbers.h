#pragma once

// Numbers typed into the editor's boxes and cells, and the texts they are shown with.

#include "FormatSettings.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// A typed number: read with the user's decimal separator and, when that fails, with "." or ","
// (the boxes let both through). nullopt for no number: empty, "nan", "inf", out of range.
std::optional<double> ReadTypedNumber(QStringView AText, const FormatSettings& AFormat);

// A typed number cell or box: an empty (or blank) text is the no-value marker, anything else as
// ReadTypedNumber.
std::optional<double> ReadNumberOrNoValue(QStringView AText, const FormatSettings& AFormat);

// A typed whole number ("-5", "12"): an empty text is 0; nullopt for other texts, for numbers
// outside the 32-bit range and for the no-value marker itself.
std::optional<int32_t> ReadTypedInteger(QStringView AText);

// The text of a stored number in the user's format; empty for the no-value marker.
QString NumberCellText(double AValue, const FormatSettings& AFormat);
