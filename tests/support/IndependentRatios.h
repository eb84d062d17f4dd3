#pragma once

// Figures computed in a test without the engine, to check the engine's against.

#include <QDate>

// The change the engine shows for a figure: the current value against the base value scaled to
// the current period's length (whole days, both ends counted). NaN for 0 against 0, infinity for
// any other value against 0.
double IndependentChange(double ACurrent, double ABase, QDate ACurFrom, QDate ACurTo,
                         QDate ABaseFrom, QDate ABaseTo);

// Whether an engine figure equals an independent one: NaN and infinities exactly, any other
// value within the engine's rounding to four decimals.
bool AgreesWithEngine(double AActual, double AExpected);
