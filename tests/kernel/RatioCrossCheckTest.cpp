// The 30 standard ratios of every segment of every column and of month segments, the ratios
// tables of every column and a cross table, over generated rows and periods as a user sets them,
// against the same figures counted by a plain loop over the rows.

#include "EngineFixture.h"
#include "IndependentRatios.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "PropertiesArr.h"
#include "ovConstants.h"

#include <QDate>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace {

// Rows over 2023 and 2024 in random order: a few without a date, manager, stage, tags or
// amount; amounts in halves (summed exactly in any order), some of them negative.
std::vector<TFixtureRow> GeneratedRows(int ACount) {
  // The seed is fixed, so a rerun builds the same rows and a mismatch can be reproduced.
  std::mt19937 random(20240517);
  auto pick = [&random](int AFrom, int ATo) {
    // Both ends are included: pick(0, 99) gives one of 100 values, so a test such as >= 3 below
    // holds for about 97 rows in 100.
    return AFrom + int(random() % uint32_t(ATo - AFrom + 1));
  };
  const QStringList managers{"Anna", "Boris", "Vera", "Gleb", "Dina", "Egor", "Zoya", "Ilya"};
  const QStringList stages{"New", "Offer", "Contract", "Won", "Lost"};
  const QStringList tags{"a", "b", "a|b", "c", "b|c", "a|b|c"};
  const QDate first(2023, 1, 1);
  std::vector<TFixtureRow> rows;
  for (int r = 0; r < ACount; ++r) {
    TFixtureRow row;
    // 2023 has 365 days and 2024 has 366, so offsets 0 to 730 reach from 1 January 2023 exactly to
    // 31 December 2024. A field that is skipped stays an empty text, which the counting code
    // treats as missing.
    if (pick(0, 99) >= 3)
      row.Date = first.addDays(pick(0, 730)).toString(Qt::ISODate);
    if (pick(0, 99) >= 3)
      row.Manager = managers[pick(0, int(managers.size()) - 1)];
    if (pick(0, 99) >= 2)
      row.Stage = stages[pick(0, int(stages.size()) - 1)];
    // A text such as "a|b" is one cell holding two tags. The first test treats the whole text as
    // one segment, the second splits it.
    if (pick(0, 99) >= 20)
      row.Tags = tags[pick(0, int(tags.size()) - 1)];
    if (pick(0, 99) >= 5) {
      // Gives 0 to 100000 in steps of 0.5, negated for about one row in twenty. One decimal place
      // writes a half without loss, so the text read back by the count is the same number.
      const double amount = pick(0, 200000) / 2.0 * (pick(0, 99) < 5 ? -1 : 1);
      row.Amount = QString::number(amount, 'f', 1);
    }
    rows.push_back(row);
  }
  return rows;
}

// Running figures of one period. With nothing added all of them stay 0, and that is also what the
// count expects for an empty segment.
struct TTotals {
  int Count = 0;
  double Sum = 0;
  double Max = 0;
  double Min = 0;

  // The first value replaces the initial 0 of Max and Min, so a period holding only -5 and -3 has
  // a maximum of -3 and not 0. Count must therefore be tested before it is raised.
  void Add(double AValue) {
    Max = Count == 0 ? AValue : std::max(Max, AValue);
    Min = Count == 0 ? AValue : std::min(Min, AValue);
    ++Count;
    Sum += AValue;
  }
  // The average is derived on request, with 0 for no rows instead of a division by zero. Any type
  // not listed is read as the minimum.
  double Of(TRatioType AType) const {
    switch (AType) {
    case TRatioType::Count:
      return Count;
    case TRatioType::Sum:
      return Sum;
    case TRatioType::Average:
      return Count == 0 ? 0 : Sum / Count;
    case TRatioType::Max:
      return Max;
    default:
      return Min;
    }
  }
};

// Both ends of each period belong to it, so a one-day period has equal From and To.
struct TPeriods {
  const char* Name;
  QDate CurFrom, CurTo, BaseFrom, BaseTo;
};

// The rows of a segment as positions in the generated rows.
std::set<std::size_t> Members(const TFinance& AFin, const TCluster& ASegment) {
  // Timons() holds the engine's indexes, and the Row of such a record counts from 1; subtracting 1
  // gives the index into the generated vector.
  std::set<std::size_t> members;
  for (int32_t index : ASegment.Timons())
    members.insert(std::size_t(AFin.Timon(index).Row - 1));
  return members;
}

// The engine's periods as a user sets them, then the periods recalculated.
void SetPeriods(TFinance& AFin, const TPeriods& APeriods) {
  // Dates travel as ISO text because that is what FixtureDate is given. The recalculation comes
  // last so that it sees all four new dates and not a mix with those of the previous pass.
  AFin.SetCurPeriodFrom(FixtureDate(APeriods.CurFrom.toString(Qt::ISODate)));
  AFin.SetCurPeriodTo(FixtureDate(APeriods.CurTo.toString(Qt::ISODate)));
  AFin.SetBasePeriodFrom(FixtureDate(APeriods.BaseFrom.toString(Qt::ISODate)));
  AFin.SetBasePeriodTo(FixtureDate(APeriods.BaseTo.toString(Qt::ISODate)));
  AFin.RecalculatePeriods(true);
}

struct TExpected {
  TTotals Current;
  TTotals Base;
};

// Current and base totals of the rows that AIn selects among those that APasses lets through.
template <typename In>
TExpected Expected(const std::vector<TFixtureRow>& ARows, const std::vector<uint8_t>& APasses,
                   const TPeriods& APeriods, In AIn) {
  // APasses and ARows run in parallel, one flag per row. A row without a date falls in no period
  // and is dropped before its date is parsed.
  TExpected result;
  for (std::size_t r = 0; r < ARows.size(); ++r) {
    const TFixtureRow& row = ARows[r];
    if (!APasses[r] || !AIn(r, row) || row.Date.isEmpty())
      continue;
    const QDate date = QDate::fromString(row.Date, Qt::ISODate);
    // A row without an amount still counts, with a value of 0: it raises Count, lowers the average
    // and can become the minimum or maximum.
    const double amount = row.Amount.isEmpty() ? 0 : row.Amount.toDouble();
    // The two periods are tested independently, so a row lying in both would be added to both
    // totals.
    if (date >= APeriods.CurFrom && date <= APeriods.CurTo)
      result.Current.Add(amount);
    if (date >= APeriods.BaseFrom && date <= APeriods.BaseTo)
      result.Base.Add(amount);
  }
  return result;
}

// The value of a standard ratio of its type and period, not divided.
double Plain(const TExpected& AExpected, const TRatio& ARatio, const TPeriods& APeriods) {
  // A period that is neither Current nor Base asks for the change, which needs the dates of both
  // periods besides the two figures.
  const TRatioType type = ARatio.RatioType();
  switch (ARatio.RatioPeriod()) {
  case TRatioPeriod::Current:
    return AExpected.Current.Of(type);
  case TRatioPeriod::Base:
    return AExpected.Base.Of(type);
  default:
    break;
  }
  return IndependentChange(AExpected.Current.Of(type), AExpected.Base.Of(type), APeriods.CurFrom,
                           APeriods.CurTo, APeriods.BaseFrom, APeriods.BaseTo);
}

// The value of a standard ratio divided by the whole data: the part's figure of each period in
// the whole's of that period, none of a whole of 0; its change is the change of that share,
// whatever the lengths of the periods.
double Allocated(const TExpected& APart, const TExpected& AWhole, const TRatio& ARatio) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const TRatioType type = ARatio.RatioType();
  // Dividing figures of the same type keeps the share consistent: a count over the whole count, a
  // maximum over the whole maximum. NaN stands for "no share".
  auto share = [type](const TTotals& APartTotals, const TTotals& AWholeTotals) {
    const double whole = AWholeTotals.Of(type);
    return whole == 0 ? NaN : APartTotals.Of(type) / whole;
  };
  const double current = share(APart.Current, AWhole.Current);
  const double base = share(APart.Base, AWhole.Base);
  switch (ARatio.RatioPeriod()) {
  case TRatioPeriod::Current:
    return current;
  case TRatioPeriod::Base:
    return base;
  default:
    break;
  }
  // This test has to come before the one for a base of 0: a NaN current share is not equal to 0,
  // so with a base share of 0 it would otherwise come out as infinity.
  if (std::isnan(current) || std::isnan(base))
    return NaN;
  // From a share of 0 to any other share the change is infinite; from 0 to 0 there is none.
  // Otherwise a part of 30 in 120 now against 20 in 100 before gives 0.25 / 0.2 - 1 = 0.25.
  if (base == 0)
    return current == 0 ? NaN : std::numeric_limits<double>::infinity();
  return current / base - 1;
}

} // namespace

// One engine is loaded once and then taken through six passes, three pairs of periods with and
// without the filter. Each pass resets filter and periods before anything is compared, so no pass
// depends on the state left by the one before.
TEST(RatioCrossCheck, StandardRatiosOfEverySegmentAgreeWithAPlainCount) {
  const std::vector<TFixtureRow> rows = GeneratedRows(3000);
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, rows);
  // Stops the test here, as the comparisons below loop over this list and would silently check
  // less if it were shorter.
  ASSERT_EQ(fin.RatiosHidden().size(), 30u);

  // The pairs differ in length on purpose: 92 days against 91, 182 against 365, and 1 against 1. A
  // single day holds only about four of the 3000 rows, so many segments are empty there and the
  // zero cases get exercised.
  const TPeriods periods[] = {
      {"quarter against the quarter before", QDate(2024, 7, 1), QDate(2024, 9, 30),
       QDate(2024, 4, 1), QDate(2024, 6, 30)},
      {"half a year against the year before", QDate(2024, 1, 1), QDate(2024, 6, 30),
       QDate(2023, 1, 1), QDate(2023, 12, 31)},
      {"a day against the day before", QDate(2024, 3, 15), QDate(2024, 3, 15), QDate(2024, 3, 14),
       QDate(2024, 3, 14)},
  };
  // The text columns: a segment per distinct cell text, the empty text named "Empty value".
  const std::map<QString, QString TFixtureRow::*> textColumns{{"Manager", &TFixtureRow::Manager},
                                                              {"Stage", &TFixtureRow::Stage},
                                                              {"Tags", &TFixtureRow::Tags}};
  auto segmentName = [](const QString& AText) {
    return AText.isEmpty() ? GlobalStrings.EmptyValue : AText;
  };

  // Every row, then the rows of an engine filter that lets about two in three through.
  std::mt19937 random(7);
  // One flag per generated row, in row order. The same vector goes to the engine's filter and to
  // the plain count, so both leave out the same rows.
  std::vector<uint8_t> some(rows.size());
  for (uint8_t& pass : some)
    pass = random() % 3 != 0;
  const std::vector<uint8_t> every(rows.size(), 1);
  const std::vector<uint8_t>* const variants[] = {&every, &some};
  auto filter = std::make_shared<TFilter>(QStringLiteral("Two in three"));
  filter->Filter() = some;

  int checked = 0;
  // Mismatches are collected and reported together at the end, so one wrong figure does not hide
  // the others.
  QStringList mismatches;
  for (const TPeriods& p : periods)
    for (const std::vector<uint8_t>* passes : variants) {
      // The variant is recognised by its address. The null filter matters as well: it takes away
      // the filter set in the previous pass.
      fin.SetFilterTemp(passes == &some ? filter : nullptr);
      SetPeriods(fin, p);

      // The denominator for shares. It is counted under the same filter and periods as the
      // segments, so it has to be rebuilt in each pass.
      const TExpected whole =
          Expected(rows, *passes, p, [](std::size_t, const TFixtureRow&) { return true; });
      const QString variant = QString::fromUtf8(p.Name) + (passes == &some ? ", filtered" : "");
      // AOwn: the segment's periods, by default the engine's; a share is of the whole data.
      auto check = [&](TCluster& ASegment, const QString& AColumn, const TExpected& AExpected,
                       const TPeriods* AOwn = nullptr) {
        for (const std::shared_ptr<TRatio>& ratio : fin.RatiosHidden()) {
          // A share is taken of the whole over the engine's periods even if the segment has its
          // own: a month's sum is divided by the sum of, say, the quarter. Only the undivided
          // change uses the segment's own dates.
          const double expected = ratio->DividedBy() == TDivideByType::Allocation
                                      ? Allocated(AExpected, whole, *ratio)
                                      : Plain(AExpected, *ratio, AOwn ? *AOwn : p);
          const double actual = ASegment.CalculateRatioAsDouble(*ratio);
          ++checked;
          if (!AgreesWithEngine(actual, expected))
            mismatches << QStringLiteral("%1: %2 / %3 / %4: engine %5, counted %6")
                              .arg(variant, AColumn, ASegment.Name(), ratio->Name())
                              .arg(actual, 0, 'g', 12)
                              .arg(expected, 0, 'g', 12);
        }
      };

      check(fin.All(), "All", whole);
      for (const auto& [name, field] : textColumns) {
        const TParameter& column = *fin.FindParameterFromInitial(name);
        // Comparing the names as sets catches a segment that is missing or extra, which the
        // figures alone would not show, since they are checked only for segments the engine has.
        std::set<QString> texts, segments;
        for (const TFixtureRow& row : rows)
          texts.insert(segmentName(row.*field));
        for (const std::unique_ptr<TCluster>& segment : column.ClustersInitial()) {
          segments.insert(segment->Name());
          const QString segmentText = segment->Name();
          // The init capture copies the member pointer because a structured binding cannot be
          // captured directly in C++17.
          check(
              *segment, name,
              Expected(rows, *passes, p, [&, field = field](std::size_t, const TFixtureRow& ARow) {
                return segmentName(ARow.*field) == segmentText;
              }));
        }
        EXPECT_EQ(segments, texts) << name.toStdString();
      }
      // Amount ranges: the rows of a range are the segment's, the figures are counted here.
      for (const std::unique_ptr<TCluster>& segment :
           fin.FindParameterFromInitial("Amount")->ClustersInitial()) {
        // The member list need not reflect the filter, since Expected applies the pass flags to
        // these rows as well.
        const std::set<std::size_t> members = Members(fin, *segment);
        check(*segment, "Amount",
              Expected(rows, *passes, p, [&](std::size_t ARow, const TFixtureRow&) {
                return members.count(ARow) > 0;
              }));
      }
      // Month segments of 2024 with their own base period, the month before (day clamped).
      for (int month = 1; month <= 12; ++month) {
        const QDate from(2024, month, 1);
        const QDate to = from.addMonths(1).addDays(-1);
        // addMonths keeps the day where it can. March 1 to 31 gets February 1 to 29 as its base,
        // while April 1 to 30 gets March 1 to 30, so a row of March 31 is outside that base.
        const TPeriods own{"", from, to, from.addMonths(-1), to.addMonths(-1)};
        TPeriodTimes segment(fin);
        segment.SetName(from.toString("yyyy-MM"));
        segment.SetTimeType(TTimeType::ttMonth);
        segment.SetPeriod(FixtureDate(from.toString(Qt::ISODate)),
                          FixtureDate(to.toString(Qt::ISODate)));
        // The loop position is passed as the engine's index, which relies on the records being
        // held in the order of the generated rows. An empty date parses to an invalid QDate, which
        // sorts before any real one and so fails the test.
        for (std::size_t r = 0; r < rows.size(); ++r) {
          const QDate date = QDate::fromString(rows[r].Date, Qt::ISODate);
          if (date >= from && date <= to)
            segment.AddTimon(int32_t(r));
        }
        // The base period is derived from the segment's own, so this must follow SetPeriod.
        segment.CalcBasePeriod();
        // The predicate takes all rows because the dates in own already choose them. The segment
        // was given only the rows of its own month, yet its base figures are expected to count the
        // month before.
        check(segment, "Month",
              Expected(rows, *passes, own, [](std::size_t, const TFixtureRow&) { return true; }),
              &own);
      }
    }
  // Keeps the test from passing on loops that found nothing to compare; each segment adds 30
  // ratios in each of six passes, 180 in all.
  EXPECT_GT(checked, 2000);
  EXPECT_TRUE(mismatches.isEmpty()) << mismatches.size() << " of " << checked << ", first:\n"
                                    << mismatches.mid(0, 20).join('\n').toStdString();
}

// Here the figures come from the cells of finished tables, not from single ratio calculations, and
// no filter is set. Splitting the tags and switching the comparison on come before any table is
// built.
TEST(RatioCrossCheck, RatiosAndCrossTablesAgreeWithAPlainCount) {
  const std::vector<TFixtureRow> rows = GeneratedRows(3000);
  TFixtureEngine engine;
  TFinance& fin = *engine.Fin;
  LoadFixture(fin, rows);
  // A row of several tags lies in the segment of each.
  fin.SplitMultipleValues();
  fin.SetIsComparePeriods(true);
  const std::vector<uint8_t> every(rows.size(), 1);
  // Periods of nearly equal and of very different lengths.
  const TPeriods periods[] = {
      {"quarter against the quarter before", QDate(2024, 7, 1), QDate(2024, 9, 30),
       QDate(2024, 4, 1), QDate(2024, 6, 30)},
      {"half a year against the year before", QDate(2024, 1, 1), QDate(2024, 6, 30),
       QDate(2023, 1, 1), QDate(2023, 12, 31)},
  };
  QStringList mismatches;
  auto agree = [&](double AActual, double AExpected, const QString& AWhat) {
    if (!AgreesWithEngine(AActual, AExpected))
      mismatches << QStringLiteral("%1: engine %2, counted %3")
                        .arg(AWhat)
                        .arg(AActual, 0, 'g', 12)
                        .arg(AExpected, 0, 'g', 12);
  };

  for (const TPeriods& p : periods) {
    SetPeriods(fin, p);
    // Days of the current period per day of the base, both ends included: 92 / 91 for the
    // quarters, 182 / 365 for the half year.
    const double lengths =
        double(p.CurFrom.daysTo(p.CurTo) + 1) / double(p.BaseFrom.daysTo(p.BaseTo) + 1);
    for (const char* name : {"Manager", "Stage", "Tags", "Amount"}) {
      TParameter& column = *fin.FindParameterFromInitial(name);
      TPropertiesArr table;
      fin.GetRatiosTable(column, table);
      // Makes sure the table carries at least the count ratio, so the filtered loop over cells
      // below has something to compare.
      ASSERT_NE(std::find(table.Ratios().begin(), table.Ratios().end(), fin.RatioCount()),
                table.Ratios().end());
      for (const std::unique_ptr<TClusterRatios>& row : table.SegmentValuesInitial()) {
        // Membership is taken from the segment and not from the cell text, because after the split
        // a row tagged "a|b" belongs to both a and b.
        const std::set<std::size_t> members = Members(fin, *row->Cluster());
        const TExpected expected =
            Expected(rows, every, p,
                     [&](std::size_t ARow, const TFixtureRow&) { return members.count(ARow) > 0; });
        for (const std::unique_ptr<TCellInfo>& cell : row->Values()) {
          const TRatio& ratio = *cell->Ratio();
          // A cell of a current-period ratio also carries its base value and its change, so all
          // three are checked from this one cell and the other ratios are passed over.
          if (!ratio.IsStandard() || ratio.RatioPeriod() != TRatioPeriod::Current ||
              ratio.DividedBy() != TDivideByType::None)
            continue;
          const TRatioType type = ratio.RatioType();
          // Count and sum grow with the length of a period, so the table's base is expected
          // brought to the current length: a base sum of 730 over 365 days shows as 364 against
          // 182 days. Average, maximum and minimum are compared as they are.
          const bool scaled = type == TRatioType::Count || type == TRatioType::Sum;
          const double current = expected.Current.Of(type);
          const double base = expected.Base.Of(type) * (scaled ? lengths : 1);
          const QString what = QStringLiteral("%1, %2 / %3 / %4")
                                   .arg(QString::fromUtf8(p.Name), name, row->Name(), ratio.Name());
          agree(cell->AsDouble(), current, what);
          agree(cell->AsDoubleBase(), base, what + " base");
          // The base goes in as counted, not the scaled figure checked above, together with the
          // dates of both periods.
          if (scaled)
            agree(cell->Change(),
                  IndependentChange(current, expected.Base.Of(type), p.CurFrom, p.CurTo, p.BaseFrom,
                                    p.BaseTo),
                  what + " change");
        }
      }
    }

    // A row of several tags lies in several columns of the second table.
    TParameter& managers = *fin.FindParameterFromInitial("Manager");
    for (const char* columnsName : {"Stage", "Tags"}) {
      TCrossArr cross;
      fin.GetCrossTable(cross, *fin.FindParameterFromInitial(columnsName), managers,
                        *fin.RatioSum());
      // The first row of the cross table is its header; the data rows start at index 1.
      const TClusterRatios& header = *cross.SegmentValuesInitial().front();
      std::vector<std::set<std::size_t>> columns;
      for (const TCluster* segment : cross.Columns())
        columns.push_back(Members(fin, *segment));
      // Each row has one cell ahead of those of the columns, so column c is found in cell c + 1. A
      // different size would make the indexing below read the wrong cell or run past the end.
      ASSERT_EQ(columns.size() + 1, header.Values().size());
      for (std::size_t r = 1; r < cross.SegmentValuesInitial().size(); ++r) {
        const TClusterRatios& row = *cross.SegmentValuesInitial()[r];
        const std::set<std::size_t> rowMembers = Members(fin, *row.Cluster());
        for (std::size_t c = 0; c < columns.size(); ++c) {
          // A cell covers the rows common to its manager and its column. A row tagged "a|b" is
          // thus counted in the cells of both a and b, and the cells of one manager may add up to
          // more than that manager's sum.
          const TExpected both =
              Expected(rows, every, p, [&](std::size_t ARow, const TFixtureRow&) {
                return rowMembers.count(ARow) > 0 && columns[c].count(ARow) > 0;
              });
          // The table was built for the sum ratio, so only the current sum is compared.
          agree(row.Values()[c + 1]->AsDouble(), both.Current.Sum,
                QStringLiteral("%1, cross %2 / %3")
                    .arg(QString::fromUtf8(p.Name), row.Name(), cross.Columns()[c]->Name()));
        }
      }
    }
  }
  EXPECT_TRUE(mismatches.isEmpty()) << mismatches.size() << ", first:\n"
                                    << mismatches.mid(0, 20).join('\n').toStdString();
}
