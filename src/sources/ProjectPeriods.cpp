// The compare modes and fast periods of a project: the engine's current and base periods.

#include "FileNameParts.h"
#include "Project.h"
#include "ovClock.h"
#include "ovDateUtils.h"

#include <QStringList>

namespace {

// Days back from the reference moment to the start of a 28-day period.
constexpr int Days28Back = 27;
// Days back from the end of the base period of Smart28: the same 28 days a year (52 weeks)
// earlier.
constexpr int Smart28BaseDays = 364;

// Projects over the bundled examples and the tutorial data, whose rows are old.
bool IsExampleFile(const QString& AFileName) {
  // The names are compared exactly, letter case included, once the folder part is cut off;
  // "sales.xls" is no example.
  static const QStringList examples{
      QStringLiteral("Sales.xls"),          QStringLiteral("Deals.kdx"),
      QStringLiteral("Продажи.xls"),        QStringLiteral("CustomRatios.xls"),
      QStringLiteral("CorvexExample.xlsx"), QStringLiteral("CorvexExampleRu.xlsx")};
  return !AFileName.isEmpty() && examples.contains(FileNamePart(AFileName));
}

} // namespace

// Gives the moment from which the compare modes count back. For an example project with rows it is
// the time of the last timon in the list, taken by position and not by a search for the latest, so
// the periods fall on the old rows. Any other project uses the clock.
TDateTime TProject::NowOrLastOfTutorial() const {
  const bool example = IsExampleFile(FFileFullName) ||
                       (!FDocuments.empty() && IsExampleFile(FDocuments.front()->GetName()));
  const TCluster& all = FFin->All();
  if (example && !all.Timons().empty())
    return FFin->Timon(all.Timons().back()).Time;
  return Clock().Now();
}

void TProject::SetPeriods(TDateTime ACurFrom, TDateTime ACurTo, TDateTime ABaseFrom,
                          TDateTime ABaseTo) {
  FFin->SetCurPeriodFrom(ACurFrom);
  FFin->SetCurPeriodTo(ACurTo);
  FFin->SetBasePeriodFrom(ABaseFrom);
  FFin->SetBasePeriodTo(ABaseTo);
}

void TProject::CompareCurDayYesterday() {
  const TDateTime now = NowOrLastOfTutorial();
  SetPeriods(now, now, IncDay(now, -1), IncDay(now, -1));
}

void TProject::CompareCurWeekSameLastWeek() {
  const TDateTime now = NowOrLastOfTutorial();
  const TDateTime from = StartOfTheWeek(now);
  SetPeriods(from, now, IncDay(from, -7), IncDay(now, -7));
}

void TProject::CompareLast2Weeks() {
  // Works backwards from the start of the running week, which is left out. Each period ends the
  // day before the next one starts, so the two full weeks touch without overlap.
  const TDateTime curTo = IncDay(StartOfTheWeek(NowOrLastOfTutorial()), -1);
  const TDateTime curFrom = StartOfTheWeek(curTo);
  const TDateTime baseTo = IncDay(curFrom, -1);
  SetPeriods(curFrom, curTo, StartOfTheWeek(baseTo), baseTo);
}

void TProject::CompareCurMonthSameLastMonth() {
  const TDateTime now = NowOrLastOfTutorial();
  const TDateTime from = IncDay(now, -(DecodeDate(now).Day - 1));
  SetPeriods(from, now, IncMonth(from, -1), IncMonth(now, -1));
}

void TProject::CompareLast2Months() {
  // Month lengths differ, so the bounds are found by stepping from a month's start to the day
  // before it. In May this gives 1 to 30 April against 1 to 31 March.
  const TDateTime curTo = IncDay(StartOfTheMonth(NowOrLastOfTutorial()), -1);
  const TDateTime curFrom = StartOfTheMonth(curTo);
  const TDateTime baseTo = IncDay(curFrom, -1);
  SetPeriods(curFrom, curTo, StartOfTheMonth(baseTo), baseTo);
}

void TProject::CompareCurYearSameLastYear() {
  const TDateTime now = NowOrLastOfTutorial();
  const TDateTime from = StartOfTheYear(now);
  SetPeriods(from, now, IncYear(from, -1), IncMonth(now, -12));
}

void TProject::Compare28days() {
  const TDateTime now = NowOrLastOfTutorial();
  // Both end days count, so 27 days back makes 28 days. From 28 May the current period starts on 1
  // May and the base runs from 3 to 30 April.
  const TDateTime from = IncDay(now, -Days28Back);
  const TDateTime baseTo = IncDay(from, -1);
  SetPeriods(from, now, IncDay(baseTo, -Days28Back), baseTo);
}

void TProject::CompareSmart28() {
  const TDateTime now = NowOrLastOfTutorial();
  const TDateTime from = IncDay(now, -Days28Back);
  const TDateTime baseTo = IncDay(from, -1);
  SetPeriods(from, now, IncDay(baseTo, -Smart28BaseDays), baseTo);
}

void TProject::SetComparePeriod(TComparePeriod AValue) {
  FKDX->ComparePeriod = AValue;
  if (AValue != TComparePeriod::NoCompare && AValue != TComparePeriod::Previous &&
      AValue != TComparePeriod::Custom)
    FFin->SetIsComparePeriods(true);
  switch (AValue) {
  case TComparePeriod::NoCompare:
    FFin->SetBasePeriodFrom(0);
    FFin->SetBasePeriodTo(0);
    break;
  case TComparePeriod::Previous: {
    // Counts both end days, so a shift by it puts the base period right before the current one: 10
    // to 16 March gives 7 days and a base of 3 to 9 March.
    const int days = int(DaysBetween(FFin->CurPeriodTo(), FFin->CurPeriodFrom())) + 1;
    FFin->SetBasePeriodFrom(IncDay(FFin->CurPeriodFrom(), -days));
    FFin->SetBasePeriodTo(IncDay(FFin->CurPeriodTo(), -days));
    break;
  }
  case TComparePeriod::Day:
    CompareCurDayYesterday();
    break;
  case TComparePeriod::Week:
    CompareCurWeekSameLastWeek();
    break;
  case TComparePeriod::Last2Weeks:
    CompareLast2Weeks();
    break;
  case TComparePeriod::Month:
    CompareCurMonthSameLastMonth();
    break;
  case TComparePeriod::Last2Months:
    CompareLast2Months();
    break;
  case TComparePeriod::Year:
    CompareCurYearSameLastYear();
    break;
  case TComparePeriod::days28:
    Compare28days();
    break;
  case TComparePeriod::Smart28:
    CompareSmart28();
    break;
  case TComparePeriod::Custom:
    break;
  }
  // Custom only records that the period is no longer a fast one; SetPeriodFast returns at once and
  // leaves the dates set above alone.
  if (FFin->IsComparePeriods())
    SetPeriodFast(TPeriodFast::Custom);
}

void TProject::SetPeriodFast(TPeriodFast AValue) {
  FKDX->PeriodFast = AValue;
  if (AValue == TPeriodFast::Custom)
    return;
  // The projects of the sub-finances take the same fast period, each working out its dates in its
  // own engine. Custom has returned by now and is not passed down.
  for (TFinance* sub : FFin->SubFins())
    if (TProject* project = sub->Project())
      project->SetPeriodFast(AValue);
  const bool hasRows = !FFin->All().Timons().empty();
  if (hasRows)
    FFin->SetCurPeriodTo(NowOrLastOfTutorial());
  const TDateTime end = FFin->CurPeriodTo();
  const TDateTime today = Today();
  const TDateTime tomorrow = IncDay(today, 1);
  switch (AValue) {
  case TPeriodFast::Custom:
    break;
  case TPeriodFast::Day:
    FFin->SetCurPeriodFrom(end);
    break;
  case TPeriodFast::Week:
    FFin->SetCurPeriodFrom(StartOfTheWeek(end));
    break;
  case TPeriodFast::Month:
    FFin->SetCurPeriodFrom(StartOfTheMonth(end));
    break;
  case TPeriodFast::Year:
    FFin->SetCurPeriodFrom(StartOfTheYear(end));
    break;
  case TPeriodFast::WholeYear:
    FFin->SetCurPeriodFrom(StartOfTheYear(end));
    FFin->SetCurPeriodTo(EndOfTheYear(end));
    break;
  case TPeriodFast::PreviousWeek:
    // The end must be set first because the start is read back from it. PreviousMonth works the
    // same way: an end of 15 May gives 30 April, then 1 April.
    FFin->SetCurPeriodTo(IncDay(StartOfTheWeek(end), -1));
    FFin->SetCurPeriodFrom(StartOfTheWeek(FFin->CurPeriodTo()));
    break;
  case TPeriodFast::PreviousMonth:
    FFin->SetCurPeriodTo(IncDay(StartOfTheMonth(end), -1));
    FFin->SetCurPeriodFrom(StartOfTheMonth(FFin->CurPeriodTo()));
    break;
  case TPeriodFast::Days28:
    FFin->SetCurPeriodTo(today);
    FFin->SetCurPeriodFrom(IncDay(today, -Days28Back));
    break;
  case TPeriodFast::All:
    if (hasRows) {
      FFin->SetCurPeriodFrom(FFin->DateTimeMin());
      FFin->SetCurPeriodTo(FFin->DateTimeMax());
    }
    break;
  case TPeriodFast::AllTillToday:
    FFin->SetCurPeriodFrom(FFin->DateTimeMin());
    FFin->SetCurPeriodTo(today);
    break;
  case TPeriodFast::AllTillYesterday:
    FFin->SetCurPeriodFrom(FFin->DateTimeMin());
    FFin->SetCurPeriodTo(IncDay(today, -1));
    break;
  case TPeriodFast::Planned:
    FFin->SetCurPeriodFrom(tomorrow);
    // With nothing dated after tomorrow the period shrinks to tomorrow alone, so its end does not
    // fall before its start.
    FFin->SetCurPeriodTo(FFin->DateTimeMax() > tomorrow ? FFin->DateTimeMax() : tomorrow);
    break;
  }
  // All leaves no earlier rows to compare with, so comparing is dropped. The mode is written
  // straight to the field: SetComparePeriod would call back here with Custom and lose the fast
  // period just chosen.
  if (FFin->IsComparePeriods())
    FKDX->ComparePeriod =
        AValue == TPeriodFast::All ? TComparePeriod::NoCompare : TComparePeriod::Previous;
}
