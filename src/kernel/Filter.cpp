/*
 * Holds the parts of filters that touch data: dropping row flags, sorting a condition's names, and
 * testing a row's date, found by its index in the time column.
 */
#include "Filter.h"

#include "DayRange.h"
#include "Parameter.h"
#include "ovException.h"
#include "ovTypes.h"

void TFilter::ClearFlags() {
  FFilter = {};
  // With both arrays empty, IsValidBase falls back to IsValid, which is then false for every row.
  FFilterBase = {};
}

void TParamCondition::SetClusterNames(QStringList AValue) {
  FClusterNames = std::move(AValue);
  FClusterNames.sort();
}

TFilterTime::TFilterTime(QString AName, TFinance* AFin) : TFilter(std::move(AName)), FFin(AFin) {
  // Makes IsRealculateNeeded true, since new period bounds change which rows pass.
  SetIsTimeUsed(true);
}

bool TFilterTime::IsInPeriod(const TTimon& ATimon, TDateTime AFrom, TDateTime ATo) const {
  if (!FParameterTime || !FParameterTime->HasDateTimes())
    return false;
  const std::vector<TDateTime>& dates = FParameterTime->DateTimes();
  // With 10 dates, rows 0 to 9 are accepted; -1 and 10 raise.
  if (ATimon.Index < 0 || std::size_t(ATimon.Index) >= dates.size())
    throw Exception(QStringLiteral("[TFilterTime.IsInPeriod] row %1 is beyond the %2 dates of %3")
                        .arg(ATimon.Index)
                        .arg(dates.size())
                        .arg(FParameterTime->Name()));
  return IsInDayRange(dates[std::size_t(ATimon.Index)], AFrom, ATo);
}
