/*
 * Checks the logic behind the filter editor: the rows of its condition grid, the entries of its
 * drop-downs, typed values and the segment panel. The functions work on a TKDXParameter, the
 * condition of one column, and on TEditorColumn, which gives the column's type and segments. A
 * rejected entry or value returns false and leaves the condition as it was. Indexes into the
 * drop-downs and the grid count from 0.
 */
#include "EditorConditions.h"
#include "EditorTestSupport.h"
#include "ovNoValue.h"
#include "ovTypes.h"

#include <gtest/gtest.h>

namespace {

// One column of each type, in the order text, number, date; tests pick them by index. Only City
// has segments.
std::vector<TEditorColumn> Columns() {
  return {{QStringLiteral("City"), TParameterType::ptString, {"Oslo", "Rome"}},
          {QStringLiteral("Amount"), TParameterType::ptNumerical, {}},
          {QStringLiteral("Created"), TParameterType::ptDate, {}}};
}

TEST(EditorConditions, RowsShowEveryColumnOrTheUsedOnes) {
  TKDXFilter filter;
  TKDXParameter& amount = ConditionOfRow(filter, QStringLiteral("Amount"));
  amount.Condition = TCondition::More;
  amount.Value = 12.5;
  amount.ORCondition = true;
  // No column has this name. The condition is left out of the list of all parameters, which has
  // one row per column, but appears among the used ones.
  TKDXParameter& gone = ConditionOfRow(filter, QStringLiteral("Gone"));
  gone.Segments()->FromStringList({QStringLiteral("a"), QStringLiteral("b")});

  const auto all = ConditionRows(filter, Columns(), TConditionRows::AllParameters, RussianFormat());
  ASSERT_EQ(all.size(), 3u);
  TConditionRow city;
  city.Parameter = QStringLiteral("City");
  EXPECT_EQ(all[0], city);
  EXPECT_EQ(all[1].Condition, ConditionToText(TCondition::More));
  EXPECT_EQ(all[1].Value, QStringLiteral("12,5"));
  EXPECT_TRUE(all[1].ORCondition);

  const auto used = ConditionRows(filter, Columns(), TConditionRows::UsedInFilter, EnglishFormat());
  ASSERT_EQ(used.size(), 2u);
  EXPECT_EQ(used[0].Value, QStringLiteral("12.5"));
  EXPECT_EQ(used[1].Parameter, QStringLiteral("Gone"));
  EXPECT_EQ(used[1].Segments, QStringLiteral("a, b"));
}

TEST(EditorConditions, TheValueCellFollowsTheCondition) {
  // Each case stores a number, a text and perhaps a date word at once; the condition decides which
  // is shown. Contains shows the text, and Less prefers the date word to the number 3. Empty,
  // NotEmpty and None show nothing, even with values stored.
  const struct {
    TCondition Condition;
    TValueDate ValueDate;
    double Value;
    QString Expected;
  } cases[] = {
      {TCondition::Contains, TValueDate::Now, 3, QStringLiteral("text")},
      {TCondition::Less, TValueDate::Now, 3, ValueDateToText(TValueDate::Now)},
      {TCondition::Less, TValueDate::None, 3, QStringLiteral("3")},
      {TCondition::Less, TValueDate::None, NoValueFloat, QString()},
      {TCondition::Empty, TValueDate::None, 3, QString()},
      {TCondition::NotEmpty, TValueDate::Now, 3, QString()},
      {TCondition::None, TValueDate::None, 3, QString()},
  };
  for (const auto& c : cases) {
    TKDXParameter condition;
    condition.Condition = c.Condition;
    condition.ValueDate = c.ValueDate;
    condition.Value = c.Value;
    condition.ValueStr = QStringLiteral("text");
    EXPECT_EQ(ConditionRow(condition, EnglishFormat()).Value, c.Expected)
        << int(c.Condition) << " " << int(c.ValueDate);
  }
}

TEST(EditorConditions, ARowWithoutConditionGetsAnEmptyOneThatGoesAgain) {
  TKDXFilter filter;
  TKDXParameter& city = ConditionOfRow(filter, QStringLiteral("City"));
  // Asking again finds the same object, so drawing or selecting a row twice does not add a second
  // condition.
  EXPECT_EQ(&ConditionOfRow(filter, QStringLiteral("City")), &city);
  EXPECT_EQ(filter.Parameters()->Count(), 1);
  // Nothing was set on the new condition, so it counts as empty and is removed here.
  filter.DeleteEmptyParameters();
  EXPECT_TRUE(filter.Parameters()->IsEmpty());
}

TEST(EditorConditions, DropDownsOfferTheConditionsOfTheColumnType) {
  using enum TCondition;
  // The order matters as well as the content, because a choice is stored by its index in this
  // list.
  EXPECT_EQ(ConditionChoices(TParameterType::ptString),
            (std::vector{None, Empty, NotEmpty, Contains}));
  EXPECT_EQ(
      ConditionChoices(TParameterType::ptNumerical),
      (std::vector{None, Empty, NotEmpty, Equals, More, MoreOrEqual, Less, LessOrEqual, NotEqual}));
  EXPECT_EQ(ConditionChoices(TParameterType::ptDate),
            (std::vector{None, SelectedPeriod, Empty, NotEmpty, Equals, More, MoreOrEqual, Less,
                         LessOrEqual, NotEqual}));
}

TEST(EditorConditions, DropDownChoicesStoreWhatTheEntryStandsFor) {
  using enum TConditionDropDown;
  const QStringList textConditions = ConditionDropDownTexts(Condition, TParameterType::ptString);
  EXPECT_EQ(
      textConditions,
      (QStringList{ConditionToText(TCondition::None), ConditionToText(TCondition::Empty),
                   ConditionToText(TCondition::NotEmpty), ConditionToText(TCondition::Contains)}));
  EXPECT_EQ(ConditionDropDownTexts(DateRange, TParameterType::ptDate).size(), 8);
  EXPECT_EQ(ConditionDropDownTexts(DateRange, TParameterType::ptDate)[1],
            DateRangeToText(TDateRange::ThisYear));
  EXPECT_EQ(ConditionDropDownTexts(ValueDate, TParameterType::ptDate).size(), 4);

  TKDXParameter condition;
  // The same index 3 means Contains for a text column and Equals for a number column, so the type
  // passed must be the one the list was built for.
  EXPECT_TRUE(ChooseConditionEntry(condition, Condition, TParameterType::ptString, 3));
  EXPECT_EQ(condition.Condition, TCondition::Contains);
  EXPECT_TRUE(ChooseConditionEntry(condition, Condition, TParameterType::ptNumerical, 3));
  EXPECT_EQ(condition.Condition, TCondition::Equals);
  EXPECT_TRUE(ChooseConditionEntry(condition, DateRange, TParameterType::ptDate, 6));
  EXPECT_EQ(condition.DateRange, TDateRange::LastMonth);
  EXPECT_TRUE(ChooseConditionEntry(condition, ValueDate, TParameterType::ptDate, 3));
  EXPECT_EQ(condition.ValueDate, TValueDate::Now);
  // Each index lies just outside its list: the text conditions and the value dates have entries 0
  // to 3, the date ranges 0 to 7.
  for (const auto& [dropDown, entry] :
       {std::pair{Condition, 4}, {Condition, -1}, {DateRange, 8}, {ValueDate, 4}})
    EXPECT_FALSE(ChooseConditionEntry(condition, dropDown, TParameterType::ptString, entry));
  EXPECT_EQ(condition.Condition, TCondition::Equals);
  EXPECT_EQ(condition.DateRange, TDateRange::LastMonth);
}

TEST(EditorConditions, TypedValuesByColumnType) {
  const auto columns = Columns();
  for (const FormatSettings& format : {EnglishFormat(), RussianFormat()}) {
    TKDXParameter condition;
    // The name is found regardless of case. The pointer refers into columns, which must therefore
    // outlive it.
    const TEditorColumn* amount = FindEditorColumn(columns, QStringLiteral("AMOUNT"));
    ASSERT_NE(amount, nullptr);
    // A decimal comma is accepted under the English format too, so both passes must read 12.5.
    EXPECT_TRUE(SetConditionValue(condition, amount, u"12,5", format));
    EXPECT_EQ(condition.Value, 12.5);
    // nan and 1e400, which is too large for a double, are refused like plain text, and the earlier
    // 12.5 stays.
    for (const char16_t* text : {u"abc", u"nan", u"1e400"})
      EXPECT_FALSE(SetConditionValue(condition, amount, text, format));
    EXPECT_EQ(condition.Value, 12.5);
    // Clearing the cell is a valid entry: it stores the mark for no value, not 0.
    EXPECT_TRUE(SetConditionValue(condition, amount, u"", format));
    EXPECT_EQ(condition.Value, NoValueFloat);

    // A text column keeps the typed characters as they are, without reading them as a number.
    EXPECT_TRUE(SetConditionValue(condition, FindEditorColumn(columns, QStringLiteral("city")),
                                  u"12,5", format));
    EXPECT_EQ(condition.ValueStr, QStringLiteral("12,5"));
    // With no column the type is unknown, so the 7 is refused and the value stays unset.
    EXPECT_FALSE(SetConditionValue(condition, nullptr, u"7", format));
    EXPECT_EQ(condition.Value, NoValueFloat);
  }
}

TEST(EditorConditions, IncludeEmptyIsForDateColumnsOnly) {
  const auto columns = Columns();
  TKDXParameter condition;
  EXPECT_FALSE(SetIncludeEmpty(condition, &columns[0], true));
  EXPECT_FALSE(SetIncludeEmpty(condition, &columns[1], true));
  EXPECT_FALSE(SetIncludeEmpty(condition, nullptr, true));
  EXPECT_FALSE(condition.EmptyInclude);
  EXPECT_TRUE(SetIncludeEmpty(condition, &columns[2], true));
  EXPECT_TRUE(condition.EmptyInclude);
}

TEST(EditorConditions, TheSegmentsPanelStopsPastPosition1300) {
  TEditorColumn column{QStringLiteral("Deal"), TParameterType::ptString, {}};
  for (int i = 0; i < 2000; ++i)
    column.Segments << QStringLiteral("s%1").arg(i);
  TKDXParameter condition;
  condition.Segments()->FromStringList({QStringLiteral("s1500"), QStringLiteral("s3")});

  const std::vector<TSegmentEntry> entries = SegmentEntries(condition, column);
  // The two chosen segments come first, even s1500 from beyond the limit. The unticked ones follow
  // in column order from s0 to s1301, which is 1302 names less s3, already listed: 1301.
  ASSERT_EQ(entries.size(), 2u + 1301u);
  EXPECT_EQ(entries[0], (TSegmentEntry{QStringLiteral("s1500"), true}));
  EXPECT_EQ(entries[1], (TSegmentEntry{QStringLiteral("s3"), true}));
  EXPECT_EQ(entries[2], (TSegmentEntry{QStringLiteral("s0"), false}));
  // Entries 2 to 4 are s0, s1 and s2; s3 is passed over because it stands at the top, so s4 comes
  // next.
  EXPECT_EQ(entries[5].Name, QStringLiteral("s4"));
  EXPECT_EQ(entries.back().Name, QStringLiteral("s1301"));

  std::vector<TSegmentEntry> chosen = entries;
  chosen[0].Ticked = false;
  chosen[2].Ticked = true;
  // The ticked entries replace the stored segments in panel order: s1500 goes, s3 stays and s0 is
  // added.
  ApplySegments(condition, chosen);
  QStringList stored;
  condition.Segments()->FillStringList(stored);
  EXPECT_EQ(stored, (QStringList{"s3", "s0"}));
}

TEST(EditorConditions, ASelectedRowOutsideTheGridSelectsNothingAndNoSegmentsNoPanel) {
  const std::vector<TConditionRow> rows(3);
  // Three rows make 0 to 2 valid; other indexes give -1, which selects nothing.
  for (const auto& [index, selected] : {std::pair{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {99, -1}})
    EXPECT_EQ(ConditionRowToSelect(index, rows), selected) << index;
  EXPECT_EQ(ConditionRowToSelect(0, {}), -1);

  TKDXParameter condition;
  condition.Segments()->FromStringList({QStringLiteral("kept")});
  // Amount has no segments of its own, so the panel stays empty although the condition still
  // stores one.
  EXPECT_TRUE(SegmentEntries(condition, Columns()[1]).empty());
}

TEST(EditorConditions, EditAsTextSplitsEveryLineBreakAndKeepsTheFirstOfCaseTwins) {
  // Lines with only white space are dropped, but spaces around a name are kept. Sorting ignores
  // case, which puts alpha before Zeta. Of names that differ only in case the first in the text
  // wins, so rome stays and ROME goes.
  const struct {
    QString Text;
    QStringList Segments;
  } cases[] = {
      {QStringLiteral("rome\r\nOslo\r\n\r\n  \r\nROME\r\nberlin"), {"berlin", "Oslo", "rome"}},
      {QStringLiteral("b\na\rc\r\n"), {"a", "b", "c"}},
      {QStringLiteral("Zeta\nalpha\nALPHA\nAlpha"), {"alpha", "Zeta"}},
      {QStringLiteral(" padded \n\t\n"), {" padded "}},
      {QString(), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SegmentsFromText(c.Text), c.Segments) << c.Text.toStdString();

  TKDXParameter condition;
  condition.Segments()->FromStringList({QStringLiteral("x"), QStringLiteral("y")});
  // Segments are joined by single line breaks with none at the end, a form that SegmentsFromText
  // can split again.
  EXPECT_EQ(SegmentsAsText(condition), QStringLiteral("x\ny"));
}

} // namespace
