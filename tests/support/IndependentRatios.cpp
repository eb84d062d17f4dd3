/*
 * Recomputes a relative change between periods of different length and compares two such figures
 * within a tolerance.
 */
#include "IndependentRatios.h"

#include <cmath>
#include <limits>

double IndependentChange(double ACurrent, double ABase, QDate ACurFrom, QDate ACurTo,
                         QDate ABaseFrom, QDate ABaseTo) {
  if (ABase == 0)
    return ACurrent == 0 ? std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::infinity();
  // A base of 310 over 31 days scales to 100 for 10 days; a current 120 then gives 0.2.
  const double scaled =
      ABase * double(ACurFrom.daysTo(ACurTo) + 1) / double(ABaseFrom.daysTo(ABaseTo) + 1);
  return (ACurrent - scaled) / scaled;
}

bool AgreesWithEngine(double AActual, double AExpected) {
  if (std::isnan(AExpected) || std::isnan(AActual))
    return std::isnan(AExpected) && std::isnan(AActual);
  if (std::isinf(AExpected) || std::isinf(AActual))
    return AExpected == AActual;
  // Half a unit of the fourth decimal, plus slack for floating-point error.
  return std::abs(AActual - AExpected) <= 0.5e-4 + 1e-9 * std::abs(AExpected);
}
