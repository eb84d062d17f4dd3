/*
 * Looks up a plan value, keeping the total apart from the segment values.
 */
#include "Plan.h"

#include "ovConstants.h"

double TPlan::GetValue(const QString& AKey) const {
  if (AKey == GlobalStrings.Total)
    return FTotalValue;
  return FValues.value(AKey, FDefaultValue);
}
