/*
 * Checks how a ratio cell turns its value, change, grade and stored text into plain text and HTML,
 * how a change is graded, and how a special period segment clips its dates to the engine's
 * periods. The fixture sets up one ratio for each way of formatting. Fill puts a ratio, a value
 * and a text into a new cell, which is then read through its text methods. The tests are mostly
 * tables of input and expected text. Where an expectation calls FormatRatioValue, the case checks
 * which form is chosen and leaves the wording of that form to the function.
 */
#include "CellInfo.h"
#include "EngineFixture.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "ValueTexts.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// The non-breaking space stands between digit groups and between the arrow and the percentage. An
// ordinary blank in its place would make the comparisons fail.
const QChar Nbsp(0x00A0);

// Cells of ratios of an engine that formats with "." and a duration column.
class CellInfoTest : public ::testing::Test {
protected:
  // FDuration is a sum over a column of durations, and that column makes its value read as a time:
  // 90061 seconds are 86400 + 3600 + 61, shown as "1d 1h". FAllocation differs from FCount just by
  // its divisor, which turns 0.25 into "25 %".
  CellInfoTest() {
    FFin.FormatSet() = FormatSettings();
    FCount.SetRatioType(TRatioType::Count);
    FSum.SetRatioType(TRatioType::Sum);
    FSum.SetUserSymbol(QStringLiteral("USD"));
    FAllocation.SetRatioType(TRatioType::Count);
    FAllocation.SetDividedBy(TDivideByType::Allocation);
    FText.SetRatioType(TRatioType::Text);
    FDurationColumn.SetFieldType(TFieldType::ftDuration);
    FDuration.SetRatioType(TRatioType::Sum);
    FDuration.SetUserSumParameter(&FDurationColumn);
  }

  // The cell is given the address of the ratio, so the ratio has to outlive it, as the fixture's
  // members do. Leaving out AText stores an empty text. The same cell is returned, so a further
  // call can be chained to it.
  static TCellInfo& Fill(TCellInfo& ACell, const TRatio& ARatio, double AValue,
                         const QString& AText = {}) {
    ACell.SetRatio(&ARatio);
    ACell.SetAsDouble(AValue);
    ACell.SetAsString(AText);
    return ACell;
  }

  // The engine is declared first because the column and the ratios are constructed with it.
  // Members are built in this order and destroyed in reverse, so the engine outlives them.
  TFinance FFin;
  TParameter FDurationColumn{FFin};
  TRatio FCount{&FFin};
  TRatio FSum{&FFin};
  TRatio FAllocation{&FFin};
  TRatio FText{&FFin};
  TRatio FDuration{&FFin};
};

// Joins ready-made digit groups, so {"1", "234"} stands for 1234 as the cell writes it.
QString Grouped(std::initializer_list<const char*> AGroups) {
  QStringList parts;
  for (const char* group : AGroups)
    parts << QString::fromLatin1(group);
  return parts.join(Nbsp);
}

} // namespace

TEST_F(CellInfoTest, NewCellIsEmptyAndUngraded) {
  const TCellInfo cell;
  EXPECT_EQ(cell.AsDouble(), 0);
  EXPECT_EQ(cell.Change(), 0);
  EXPECT_EQ(cell.AsDoubleBase(), 0);
  EXPECT_TRUE(cell.StoredString().isEmpty());
  EXPECT_TRUE(cell.ChangeAsString().isEmpty());
  EXPECT_EQ(cell.Evaluation(), TEvaluation::None);
  EXPECT_EQ(cell.Ratio(), nullptr);
  EXPECT_TRUE(cell.RatiosAdditional().empty());
}

TEST_F(CellInfoTest, SmartStringByValueAndStoredText) {
  struct TCase {
    const TRatio* Ratio;
    double Value;
    QString Stored;
    bool Symbol;
    QString Expected;
  } cases[] = {
      // No value: empty whatever is stored.
      {&FCount, NoValueFloat, "12 pc", true, ""},
      // Whole numbers from 100 to 99999999 are grouped, without unit.
      {&FCount, 1234567, "1.23 M pc", true, Grouped({"1", "234", "567"})},
      {&FSum, 1234.5, "", true, Grouped({"1", "234"})},
      {&FSum, 1235.5, "", false, Grouped({"1", "236"})},
      {&FCount, 100, "", true, "100"},
      {&FCount, 99999999, "", false, Grouped({"99", "999", "999"})},
      {&FCount, -5000, "", true, FormatRatioValue(&FCount, true, -5000)},
      // Below 100 and above 99999999 the short form.
      {&FCount, 99, "", true, FormatRatioValue(&FCount, true, 99)},
      {&FCount, 99, "", false, "99 "},
      {&FCount, 100000000, "", false, "100 M "},
      {&FCount, 100000000, "", true, FormatRatioValue(&FCount, true, 100000000)},
      {&FCount, NaN, "", true, FormatRatioValue(&FCount, true, NaN)},
      {&FCount, Inf, "", true, FormatRatioValue(&FCount, true, Inf)},
      // Percent and duration texts stay as stored.
      {&FCount, 150, "12.5%", true, "12.5%"},
      {&FDuration, 11100, "3H 5m", true, "3H 5m"},
      {&FCount, 11100, "3h", true, "3h"},
      {&FCount, 11100, "1m 40s", true, "1m 40s"},
      // Unit letters of a symbol make no duration.
      {&FCount, 1234, "1.23 K pcs", true, Grouped({"1", "234"})},
      {&FSum, 1234, "1.23 K USD", true, Grouped({"1", "234"})},
      // Durations are formatted, never grouped.
      {&FDuration, 90061, "", true, "1d 1h"},
      // Allocations show in percent.
      {&FAllocation, 0.25, "", true, "25 %"},
      // A text ratio shows its text.
      {&FText, 5, "Anna, Boris", true, "Anna, Boris"},
  };
  for (const TCase& c : cases) {
    // A new cell for each case keeps the ratio and text of the case before out of the result.
    TCellInfo cell;
    EXPECT_EQ(Fill(cell, *c.Ratio, c.Value, c.Stored).AsSmartString(c.Symbol), c.Expected)
        << c.Value << " " << c.Stored.toStdString();
  }
}

// The texts are joined depth first in the order of adding: the cell's own, the first further cell,
// the second, then the cell nested in the second. With further cells present the smart text also
// uses the stored "1.5 K" and does not group 1500.
TEST_F(CellInfoTest, FurtherCellsFollowTheOwnTextEachAfterABlank) {
  TCellInfo cell;
  Fill(cell, FCount, 1500, QStringLiteral("1.5 K"));
  auto first = std::make_unique<TCellInfo>();
  Fill(*first, FSum, 20, QStringLiteral("20 USD"));
  auto second = std::make_unique<TCellInfo>();
  // Without a stored text a cell reads as its number.
  Fill(*second, FSum, 7);
  auto nested = std::make_unique<TCellInfo>();
  Fill(*nested, FSum, 3, QStringLiteral("x"));
  // The nested cell has to be attached before second is moved into the outer cell, since the
  // pointer is empty after the move.
  second->AddRatioAdditional(std::move(nested));
  cell.AddRatioAdditional(std::move(first));
  cell.AddRatioAdditional(std::move(second));

  EXPECT_EQ(cell.AsString(), "1.5 K 20 USD 7 x");
  EXPECT_EQ(cell.AsSmartString(true), "1.5 K 20 USD 7 x");
  // The stored text stays the cell's own, so the joined text is put together on reading and not
  // written back.
  EXPECT_EQ(cell.StoredString(), "1.5 K");
}

// The sign of the change picks the arrow and the percentage is shown without sign: -0.6 gives a
// down arrow and 60.0%. Zero counts as up. The value comes without its unit, so the allocation
// reads "25 " and not "25 %". If the change is not finite or has no value, the value and its
// trailing blank remain.
TEST_F(CellInfoTest, SmartChangeAppendsTheArrowOfAFiniteChange) {
  struct TCase {
    const TRatio* Ratio;
    double Value;
    double Change;
    QString Expected;
  } cases[] = {
      {&FCount, 120, 0.2, QStringLiteral("120 ▲") + Nbsp + "20.0%"},
      {&FCount, 40, -0.6, QStringLiteral("40 ▼") + Nbsp + "60.0%"},
      {&FAllocation, 0.25, 0, QStringLiteral("25 ▲") + Nbsp + "0.00%"},
      {&FCount, 120, NaN, "120 "},
      {&FCount, 120, Inf, "120 "},
      {&FCount, 120, NoValueFloat, "120 "},
      {&FCount, NoValueFloat, NoValueFloat, ""},
  };
  for (const TCase& c : cases) {
    TCellInfo cell;
    Fill(cell, *c.Ratio, c.Value).SetChange(c.Change);
    EXPECT_EQ(cell.AsSmartChange(), c.Expected) << c.Value << " " << c.Change;
  }
}

// Colour, sign and style depend on the grade alone. The change is 0.2 in every case, yet Awful
// still gets the down sign and the warning colour. None and Usual look the same: no colour, no
// sign and just the border.
TEST_F(CellInfoTest, HtmlFormsFollowTheGrade) {
  struct TCase {
    TEvaluation Grade;
    QString Colour;
    QString Sign;
    QString Style;
  } cases[] = {
      {TEvaluation::None, "", "", "style=\"border: 2px solid #000000;\""},
      {TEvaluation::Awful, "color: #F65314;", "&#9660;",
       "style=\"color:#FFFFFF; background-color:#FF0000;border: 2px solid #000000;\""},
      {TEvaluation::Bad, "color: #F65314;", "&#5121;",
       "style=\"background-color:#ffcccb;border: 2px solid #000000;\""},
      {TEvaluation::WorseUsual, "color: #F65314;", "&#8595;",
       "style=\"color:#DD0000;border: 2px solid #000000;\""},
      {TEvaluation::Usual, "", "", "style=\"border: 2px solid #000000;\""},
      {TEvaluation::BetterUsual, "color: #66757F;", "&#8593;",
       "style=\"color:#006400;border: 2px solid #000000;\""},
      {TEvaluation::Good, "color: #66757F;", "&#5123;",
       "style=\"background-color:#7CFC00;border: 2px solid #000000;\""},
      {TEvaluation::Excellent, "color: #66757F;", "&#9650;",
       "style=\"background-color:#32CD32;border: 2px solid #000000;\""},
  };
  for (const TCase& c : cases) {
    TCellInfo cell;
    cell.SetEvaluation(c.Grade);
    cell.SetChange(0.2);
    cell.SetChangeAsString(QStringLiteral("+20 pc (+20%)"));
    EXPECT_EQ(cell.ChangeAsHTML(),
              "<div style=\"font-size: 75%;" + c.Colour + "\">+20 pc (+20%)</div>")
        << EvaluationName(c.Grade).toStdString();
    EXPECT_EQ(cell.HTMLSign(), c.Sign) << EvaluationName(c.Grade).toStdString();
    EXPECT_EQ(cell.HTMLStyle(), c.Style) << EvaluationName(c.Grade).toStdString();
  }
}

// A change without a value hides the stored text "+1". Once the change is a number the text
// appears, with its markup characters turned into entities so that they show as text. The cell has
// no grade, so no colour follows the font size.
TEST_F(CellInfoTest, ChangeHtmlIsEmptyWithoutAChangeAndEscapesItsText) {
  TCellInfo cell;
  cell.SetChange(NoValueFloat);
  cell.SetChangeAsString(QStringLiteral("+1"));
  EXPECT_TRUE(cell.ChangeAsHTML().isEmpty());
  cell.SetChange(0.1);
  cell.SetChangeAsString(QStringLiteral("+1 <b>&"));
  EXPECT_EQ(cell.ChangeAsHTML(), "<div style=\"font-size: 75%;\">+1 &lt;b&gt;&amp;</div>");
}

// The limits are 0.1, 0.3 and 0.5 on both sides, but they belong to different bands. Upwards a
// limit stays in the milder grade: 0.3 is BetterUsual and 0.5 is Good. Downwards it falls into the
// stronger one: -0.3 is Bad and -0.5 is Awful. NaN compares false with any limit and has to end as
// None.
TEST(EvaluationOfChange, BandsOfTheChange) {
  struct TCase {
    double Change;
    TEvaluation Grade;
  } cases[] = {
      {0.2, TEvaluation::BetterUsual}, {0.4, TEvaluation::Good},
      {0.05, TEvaluation::Usual},      {-0.6, TEvaluation::Awful},
      {0.1, TEvaluation::Usual},       {0.1001, TEvaluation::BetterUsual},
      {0.3, TEvaluation::BetterUsual}, {0.5, TEvaluation::Good},
      {0.51, TEvaluation::Excellent},  {Inf, TEvaluation::Excellent},
      {-0.1, TEvaluation::WorseUsual}, {-0.3, TEvaluation::Bad},
      {-0.5, TEvaluation::Awful},      {-0.45, TEvaluation::Bad},
      {-1, TEvaluation::Awful},        {NaN, TEvaluation::None},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(EvaluationOfChange(c.Change), c.Grade) << c.Change;
}

TEST(PeriodTimesSpecial, BoundsStayWithinTheEnginesPeriods) {
  TFinance fin;
  const TDateTime jan1 = FixtureDate("2024-01-01"), dec31 = FixtureDate("2024-12-31");
  const TDateTime mar1 = FixtureDate("2024-03-01"), mar31 = FixtureDate("2024-03-31");
  TPeriodTimesSpecial year(fin);
  year.SetPeriod(jan1, dec31);
  // Dates count in days. The base covers the 366 days before 1 January 2024, as many as the leap
  // year itself has.
  year.SetBasePeriod(jan1 - 366, jan1 - 1);

  struct TCase {
    TDateTime CurFrom, CurTo, BaseFrom, BaseTo;
    TDateTime Begin, End, BeginBase, EndBase;
  } cases[] = {
      // The engine's month within the year.
      {mar1, mar31, jan1 - 400, jan1 - 300, mar1, mar31, jan1 - 366, jan1 - 300},
      // The engine's periods reach beyond the segment's: its own bounds.
      {jan1 - 10, dec31 + 10, jan1 - 400, jan1 + 30, jan1, dec31, jan1 - 366, jan1 - 1},
      // Equal bounds; an engine's end that is not a number leaves the own end.
      {jan1, NaN, jan1 - 366, jan1 - 100, jan1, dec31, jan1 - 366, jan1 - 100},
  };
  // The segment is set up once and the engine's periods change under it, so its bounds have to be
  // worked out on each call. The result is the later of the two begins and the earlier of the two
  // ends: an engine base from day -400 to -300 against the own -366 to -1 gives -366 to -300.
  for (const TCase& c : cases) {
    fin.SetCurPeriodFrom(c.CurFrom);
    fin.SetCurPeriodTo(c.CurTo);
    fin.SetBasePeriodFrom(c.BaseFrom);
    fin.SetBasePeriodTo(c.BaseTo);
    EXPECT_EQ(year.BeginDate(), c.Begin);
    EXPECT_EQ(year.EndDate(), c.End);
    EXPECT_EQ(year.BeginDateBase(), c.BeginBase);
    EXPECT_EQ(year.EndDateBase(), c.EndBase);
  }
}
