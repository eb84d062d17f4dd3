#pragma once

#include <QChar>
#include <QStringView>
#include <optional>

// A number as people write it with ADecimalSeparator: blanks around it, an optional sign,
// digits with at most one separator, and an optional exponent ("1.5E3"). No grouping, no other
// characters. nullopt for anything else.
std::optional<double> TryTextToFloat(QStringView AText, QChar ADecimalSeparator);
