/*
 * Holds the table of period actions and turns a project's periods into plain values for the ribbon
 * to show, without touching a widget. FillPeriodControls takes its captions partly from fixed
 * strings and partly from the table, which it searches by kind and value through FindPeriodAction.
 * The table is built on first use and stays unchanged afterwards. ValidatePeriodEditors stands
 * apart: it works only on the editor dates it is given.
 */
#include "PeriodControls.h"

#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovTranslate.h"

namespace {

// The enum value is narrowed to uint8_t, so the type it came from is lost and Value can be read
// back only together with AKind. A row that pairs a kind with a value of the wrong enum still
// compiles.
template <typename E> TPeriodAction Action(const char* AName, const char* ACaption,
                                           TPeriodActionKind AKind, E AValue) {
  return {QString::fromLatin1(AName), QString::fromUtf8(ACaption), AKind, uint8_t(AValue)};
}

// The same fast period may stand in two rows: F::Day is both "acDayRibbon" under FastPeriod and
// "acToday" under QuickPeriod. That is why a search needs the kind as well as the value.
// TPeriodFast::Custom, TComparePeriod::Custom and TComparePeriod::NoCompare have no row, and the
// callers below count on handling them without one.
std::vector<TPeriodAction> MakePeriodActions() {
  using enum TPeriodActionKind;
  using F = TPeriodFast;
  using C = TComparePeriod;
  using P = TPeriodClustersType;
  using B = TBarType;
  return {
      Action("acDayRibbon", "Day", FastPeriod, F::Day),
      Action("acWeekRibbon", "Week", FastPeriod, F::Week),
      Action("acMonthRibbon", "Month", FastPeriod, F::Month),
      Action("acYearRibbon", "Year", FastPeriod, F::Year),
      Action("acWholeYear", "Whole year", FastPeriod, F::WholeYear),
      Action("acPreviousWeekRibbon", "Previous week", FastPeriod, F::PreviousWeek),
      Action("acPreviousMonthRibbon", "Previous month", FastPeriod, F::PreviousMonth),
      Action("ac28daysRibbon", "Last 28 days", FastPeriod, F::Days28),
      Action("acAllRibbon", "All", FastPeriod, F::All),
      Action("acTillTodayRibbon", "All till today", FastPeriod, F::AllTillToday),
      Action("acTillYesterdayRibbon", "All till yesterday", FastPeriod, F::AllTillYesterday),
      Action("acPlannedRibbon", "Planned", FastPeriod, F::Planned),
      Action("acToday", "Today", QuickPeriod, F::Day),
      Action("acCurrentWeek", "Current week", QuickPeriod, F::Week),
      Action("acCurrentMonth", "Current month", QuickPeriod, F::Month),
      Action("acCurrentYear", "Current year", QuickPeriod, F::Year),
      Action("acComparePreviousPeriod", "To previous period", Compare, C::Previous),
      Action("acCompareCurDayYesterday", "Current day to previous day", Compare, C::Day),
      Action("acCompareCurWeekSameLastWeek", "Current week to the same days of previous week",
             Compare, C::Week),
      Action("acCompareLast2Weeks", "Compare last 2 weeks", Compare, C::Last2Weeks),
      Action("acCompareCurMonthSameLastMonth", "Current month to the same days of previous month",
             Compare, C::Month),
      Action("acCompareLast2Months", "Compare last 2 months", Compare, C::Last2Months),
      Action("acCompareCurYearSameLastYear", "Current year to the same days of previous year",
             Compare, C::Year),
      Action("acCompare28days", "Last 28 days to previous 28 days", Compare, C::days28),
      Action("acCompareSmart28", "Smart: 28/364", Compare, C::Smart28),
      Action("acMonthsClusters", "Months", Clusters, P::Months),
      Action("acWeekDaysClusters", "Week days", Clusters, P::WeekDays),
      Action("acDaysClusters", "Days", Clusters, P::Days),
      Action("acHoursClusters", "Times of Day", Clusters, P::Hours),
      Action("acWeeksClusters", "Weeks", Clusters, P::Weeks),
      Action("acAutomatic", "Automatic", ChartPeriod, B::Auto),
      Action("acDay", "Day", ChartPeriod, B::Day),
      Action("acWeek", "Week", ChartPeriod, B::Week),
      Action("acMonth", "Month", ChartPeriod, B::Month),
      Action("acYear", "Year", ChartPeriod, B::Year),
  };
}

// Ends on a day before it starts.
bool IsReversed(TDateTime AFrom, TDateTime ATo) {
  // The times of day are cut off first, so a period from 18:00 to 09:00 of the same day is not
  // reversed, while one that ends the day before is.
  return DateOf(ATo) < DateOf(AFrom);
}

// Turns the 0 that marks an unset date in TProjectPeriods into the empty value that marks an empty
// editor.
std::optional<TDateTime> SetDate(TDateTime AValue) {
  return AValue == 0 ? std::nullopt : std::optional<TDateTime>(AValue);
}

QString PeriodText(TDateTime AFrom, TDateTime ATo, const FormatSettings& ASettings) {
  return DateToStr(AFrom, ASettings) + QStringLiteral(" - ") + DateToStr(ATo, ASettings);
}

// The default branch dereferences the search result unchecked, so each TPeriodFast value that gets
// there must have a FastPeriod row. A new value needs either a row in the table or a case here.
// Month, for example, finds "acMonthRibbon" and gives the translated "Month", whereas Day and Week
// take their own strings and not the captions of their rows.
QString PeriodCaption(TPeriodFast APeriodFast) {
  switch (APeriodFast) {
  case TPeriodFast::Day:
    return GlobalStrings.Today;
  case TPeriodFast::Week:
    return GlobalStrings.Week;
  case TPeriodFast::Custom:
  case TPeriodFast::Days28:
    return GlobalStrings.Period;
  default:
    return TranslateText(FindPeriodAction(TPeriodActionKind::FastPeriod, uint8_t(APeriodFast))->Caption);
  }
}

} // namespace

// The local static is filled once, on the first call, and is const from then on. The pointers
// FindPeriodAction hands out therefore stay valid until the program ends.
const std::vector<TPeriodAction>& PeriodActions() {
  static const std::vector<TPeriodAction> actions = MakePeriodActions();
  return actions;
}

// A linear search that stops at the first match, so within one kind a value should stand in one
// row only.
const TPeriodAction* FindPeriodAction(TPeriodActionKind AKind, uint8_t AValue) {
  for (const TPeriodAction& action : PeriodActions())
    if (action.Kind == AKind && action.Value == AValue)
      return &action;
  return nullptr;
}

TPeriodErrors ValidatePeriodEditors(const TPeriodEditorDates& ADates, bool AIsCompare) {
  TPeriodErrors errors;
  // The emptiness tests must come first: the short circuit keeps IsReversed from dereferencing an
  // editor that holds no date.
  errors.Current =
      !ADates.CurFrom || !ADates.CurTo || IsReversed(*ADates.CurFrom, *ADates.CurTo);
  // While nothing is compared the base dates are not looked at, so empty or reversed base editors
  // raise no mark.
  errors.Base = AIsCompare && (!ADates.BaseFrom || !ADates.BaseTo ||
                               IsReversed(*ADates.BaseFrom, *ADates.BaseTo));
  return errors;
}

// Starts from an empty fill and sets only what applies. The optional members left unset carry
// meaning for the caller, so a new branch should not give them a placeholder value.
TPeriodControlsFill FillPeriodControls(const TProjectPeriods& APeriods,
                                       const FormatSettings& ASettings) {
  TPeriodControlsFill fill;
  fill.PeriodCaption = PeriodCaption(APeriods.PeriodFast);
  fill.CompareChecked = APeriods.IsCompare;
  fill.CompareImage = APeriods.IsCompare ? ActionImageOn : ActionImageOff;
  fill.BaseEditorsEnabled = APeriods.IsCompare;

  // Periods that do not follow each other are custom whatever the mode says.
  if (DateOf(APeriods.CurFrom) != DateOf(IncDay(APeriods.BaseTo, 1)))
    fill.ComparePeriodsCaption = GlobalStrings.CustomPeriods;
  // Custom checks no action. NoCompare checks none either: it has no row in the table, so the
  // search returns null and CheckedCompare stays empty.
  if (APeriods.ComparePeriod == TComparePeriod::Custom) {
    fill.ComparePeriodsCaption = GlobalStrings.CustomPeriods;
  } else if (const TPeriodAction* action =
                 FindPeriodAction(TPeriodActionKind::Compare, uint8_t(APeriods.ComparePeriod))) {
    fill.CheckedCompare = APeriods.ComparePeriod;
    fill.ComparePeriodsCaption = TranslateText(action->Caption);
  }

  // Just these five periods get a checked action. For the others, such as Days28 or Planned,
  // CheckedPeriod stays empty and every fast-period action is shown unchecked.
  switch (APeriods.PeriodFast) {
  case TPeriodFast::Day:
  case TPeriodFast::Week:
  case TPeriodFast::Month:
  case TPeriodFast::Year:
  case TPeriodFast::All:
    fill.CheckedPeriod = APeriods.PeriodFast;
    break;
  default:
    break;
  }

  // With a day.month.year format a compared May gives "01.05.2024 - 31.05.2024 vs 01.04.2024 -
  // 30.04.2024"; without comparison the text ends before " vs ". A project that uses no dates
  // leaves it empty.
  if (APeriods.UsesDates) {
    fill.DatesText = PeriodText(APeriods.CurFrom, APeriods.CurTo, ASettings);
    if (APeriods.IsCompare)
      fill.DatesText += QStringLiteral(" vs ") + PeriodText(APeriods.BaseFrom, APeriods.BaseTo, ASettings);
  }
  // The values are matched by position to CurFrom, CurTo, BaseFrom and BaseTo. All four have one
  // type, so a swapped pair would compile unnoticed. They are filled even when UsesDates or
  // IsCompare is off.
  fill.Editors = {SetDate(APeriods.CurFrom), SetDate(APeriods.CurTo), SetDate(APeriods.BaseFrom),
                  SetDate(APeriods.BaseTo)};
  return fill;
}
