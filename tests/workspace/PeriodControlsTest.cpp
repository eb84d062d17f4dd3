/*
 * Checks the two functions behind the period controls with plain values, so no window is needed.
 * ValidatePeriodEditors tells which of the two periods in the editors is wrong, and
 * FillPeriodControls turns a project's periods into captions, checked buttons, the dates text and
 * editor values. Most tests walk a table of cases and name the failing row in the message.
 */
#include "PeriodControls.h"

#include "ovConstants.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

namespace {

// Adding to a TDateTime counts in days and a fraction is a time of day, so March10 + 0.5 is noon
// on 10 March.
const TDateTime March10 = EncodeDate(2023, 3, 10);

TEST(PeriodEditorsTest, AnEmptyOrReversedPeriodIsAnErrorComparedAsCalendarDays) {
  struct TCase {
    const char* What;
    // The dates stand in the order current start, current end, base start, base end.
    TPeriodEditorDates Dates;
    bool IsCompare;
    // The first flag is for the current period, the second for the base period.
    TPeriodErrors Errors;
  };
  const TDateTime d = March10;
  // The usual values are two runs of six days: 5 to 10 March and, just before it, 27 February to 4
  // March. From d + 0.75 to d + 0.25 runs backwards by the clock but stays within one day, so it
  // is valid. Errors in the base period count just while comparing.
  const std::vector<TCase> cases{
      {"both set", {d - 5, d, d - 11, d - 6}, true, {false, false}},
      {"empty current start", {std::nullopt, d, d - 11, d - 6}, true, {true, false}},
      {"empty current end", {d - 5, std::nullopt, d - 11, d - 6}, false, {true, false}},
      {"current end before its start", {d, d - 1, d - 11, d - 6}, false, {true, false}},
      {"one day, the end earlier in the day", {d + 0.75, d + 0.25, d - 1, d - 1}, true,
       {false, false}},
      {"base end before its start", {d - 5, d, d - 6, d - 11}, true, {false, true}},
      {"empty base while comparing", {d - 5, d, std::nullopt, d - 6}, true, {false, true}},
      {"empty base without comparing", {d - 5, d, std::nullopt, std::nullopt}, false,
       {false, false}},
      {"reversed base without comparing", {d - 5, d, d - 6, d - 11}, false, {false, false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ValidatePeriodEditors(c.Dates, c.IsCompare), c.Errors) << c.What;
}

TEST(PeriodControlsFillTest, TheFastPeriodButtonNamesThePeriod) {
  struct TCase {
    TPeriodFast Period;
    QString Caption;
    // Empty when no button stands for the period: the previous month has a caption of its own but
    // checks nothing.
    std::optional<TPeriodFast> Checked;
  };
  const std::vector<TCase> cases{
      {TPeriodFast::Day, GlobalStrings.Today, TPeriodFast::Day},
      {TPeriodFast::Week, GlobalStrings.Week, TPeriodFast::Week},
      {TPeriodFast::Month, QStringLiteral("Month"), TPeriodFast::Month},
      {TPeriodFast::All, QStringLiteral("All"), TPeriodFast::All},
      {TPeriodFast::PreviousMonth, QStringLiteral("Previous month"), std::nullopt},
      {TPeriodFast::Planned, QStringLiteral("Planned"), std::nullopt},
      {TPeriodFast::Days28, GlobalStrings.Period, std::nullopt},
      {TPeriodFast::Custom, GlobalStrings.Period, std::nullopt},
  };
  for (const TCase& c : cases) {
    TProjectPeriods periods;
    periods.PeriodFast = c.Period;
    // Default format settings will do, since no dates text is compared here.
    const TPeriodControlsFill fill = FillPeriodControls(periods, FormatSettings());
    EXPECT_EQ(fill.PeriodCaption, c.Caption) << int(c.Period);
    EXPECT_EQ(fill.CheckedPeriod, c.Checked) << int(c.Period);
  }
}

TEST(PeriodControlsFillTest, TheComparisonButtonNamesTheModeOrCustomPeriods) {
  struct TCase {
    const char* What;
    TComparePeriod Mode;
    bool Adjacent; // the current period starts the day after the base period ends
    std::optional<QString> Caption;
    std::optional<TComparePeriod> Checked;
  };
  // A named mode keeps its caption whether or not the periods touch. NoCompare has no caption for
  // adjacent periods, but periods that lie apart are shown as custom.
  const std::vector<TCase> cases{
      {"a mode", TComparePeriod::Month, true,
       QStringLiteral("Current month to the same days of previous month"), TComparePeriod::Month},
      {"a mode over periods apart", TComparePeriod::Smart28, false,
       QStringLiteral("Smart: 28/364"), TComparePeriod::Smart28},
      {"custom", TComparePeriod::Custom, true, GlobalStrings.CustomPeriods, std::nullopt},
      {"no comparison", TComparePeriod::NoCompare, true, std::nullopt, std::nullopt},
      {"no comparison over periods apart", TComparePeriod::NoCompare, false,
       GlobalStrings.CustomPeriods, std::nullopt},
  };
  for (const TCase& c : cases) {
    TProjectPeriods periods;
    periods.ComparePeriod = c.Mode;
    // On in each row, so the rows differ by mode and by distance, not by this switch.
    periods.IsCompare = true;
    periods.CurFrom = March10;
    periods.CurTo = March10 + 6;
    // The adjacent base ends at noon on 9 March, half a day before the current start, so adjacency
    // has to be judged by calendar days. The other one ends on 7 March and leaves the 8th and 9th
    // uncovered.
    periods.BaseTo = c.Adjacent ? March10 - 1 + 0.5 : March10 - 3;
    periods.BaseFrom = periods.BaseTo - 6;
    const TPeriodControlsFill fill = FillPeriodControls(periods, FormatSettings());
    EXPECT_EQ(fill.ComparePeriodsCaption, c.Caption) << c.What;
    EXPECT_EQ(fill.CheckedCompare, c.Checked) << c.What;
  }
}

TEST(PeriodControlsFillTest, TheDatesAndEditorsShowWhatIsSet) {
  FormatSettings settings;
  // Format and separator are fixed here so that the expected texts do not depend on the defaults.
  settings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  settings.DateSeparator = u'.';
  TProjectPeriods periods;
  periods.UsesDates = true;
  periods.CurFrom = March10;
  // Noon on 16 March; the text must show the day without the time.
  periods.CurTo = March10 + 6.5;
  TPeriodControlsFill fill = FillPeriodControls(periods, settings);
  EXPECT_EQ(fill.DatesText, QStringLiteral("10.03.2023 - 16.03.2023"));
  EXPECT_FALSE(fill.CompareChecked);
  EXPECT_EQ(fill.CompareImage, ActionImageOff);
  EXPECT_FALSE(fill.BaseEditorsEnabled);
  EXPECT_EQ(fill.Editors.CurFrom, March10);
  EXPECT_EQ(fill.Editors.BaseFrom, std::nullopt) << "a date not set leaves its editor empty";
  EXPECT_EQ(fill.Editors.BaseTo, std::nullopt);

  periods.IsCompare = true;
  periods.BaseFrom = March10 - 7;
  periods.BaseTo = March10 - 1;
  fill = FillPeriodControls(periods, settings);
  EXPECT_EQ(fill.DatesText, QStringLiteral("10.03.2023 - 16.03.2023 vs 03.03.2023 - 09.03.2023"));
  EXPECT_EQ(fill.CompareImage, ActionImageOn);
  EXPECT_TRUE(fill.BaseEditorsEnabled);
  EXPECT_EQ(fill.Editors.BaseTo, March10 - 1);

  // All four dates are still set, so the empty text comes from this flag alone.
  periods.UsesDates = false;
  EXPECT_EQ(FillPeriodControls(periods, settings).DatesText, QString());
}

} // namespace
