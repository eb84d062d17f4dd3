// Rows dated at the ends of the calendar load beside ordinary rows and leave their figures alone.

#include "FinanceDataLoader.h"

#include "DocCSV.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "ovClock.h"
#include "ovDateUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Answers each question with erIgnore, so a row the loader objects to cannot hold up the test. A
// row dropped that way still shows: it is missing from Rows or EdgeDates when the figures are
// compared.
class TIgnoringQuestion final : public IDataErrorQuestion {
public:
  TDataErrorResult Ask(int, const QString&, const QString&) override {
    return TDataErrorResult::erIgnore;
  }
  void RowsIgnored(int) override {}
};

// What a load shows of the ordinary rows: each row's date and amount, and per region the
// rows' count and sum.
struct TFigures {
  TFinStatus Status = TFinStatus::FinNone;
  std::map<QString, std::pair<TDateTime, double>> Rows;
  std::map<QString, std::pair<int32_t, double>> Regions;
  TDateTime DateTimeMin = 0;
  TDateTime DateTimeMax = 0;
  // Edge rows are kept apart from Rows, by their Id and without their amounts, so that Rows of two
  // loads can be compared directly.
  std::map<QString, TDateTime> EdgeDates;
  std::pair<TDateTime, TDateTime> BasePeriod;
};

class LoaderDateEdgesTest : public ::testing::Test {
protected:
  // Both loads of a comparison see the same fixed noon, so nothing taken from the clock can make
  // them differ.
  LoaderDateEdgesTest() {
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 6, 15, 12, 0, 0, 0)));
  }
  ~LoaderDateEdgesTest() override { SetClock(nullptr); }

  // The ordinary rows are named "Row n" in the column Id, the edge rows "Edge ...".
  static TFigures Load(const std::vector<std::array<QString, 4>>& AEdgeRows) {
    TFinance fin;
    fin.FormatSet().DecimalSeparator = u'.';
    fin.FormatSet().DateSeparator = u'.';
    fin.FormatSet().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    // Stands in for the settings step by choosing every column the loader found. ParametersInitial
    // owns the columns; Parameters receives plain pointers to them.
    fin.SetOnShowSettings([](TFinance& AKernel) {
      for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
        AKernel.Parameters().push_back(column.get());
      return true;
    });
    // The header is table row 0, so "Row 1" sits in row 1 and the first edge row in row 6. The
    // amounts are whole numbers, which keeps the sums exact and lets them be compared with
    // EXPECT_EQ.
    const std::vector<std::array<QString, 4>> ordinary{
        {"Date", "Id", "Region", "Amount"},     {"05.01.2023", "Row 1", "North", "10"},
        {"06.01.2023", "Row 2", "South", "20"}, {"15.02.2023", "Row 3", "North", "40"},
        {"01.03.2023", "Row 4", "South", "80"}, {"31.03.2023", "Row 5", "North", "160"}};
    for (const auto& row : ordinary)
      fin.InitialData().AppendRow({row[0], row[1], row[2], row[3]});
    for (const auto& row : AEdgeRows)
      fin.InitialData().AppendRow({row[0], row[1], row[2], row[3]});

    TFigures figures;
    auto document = std::make_shared<TDocCSV>();
    TIgnoringQuestion question;
    figures.Status = TFinanceDataLoader::LoadFromArray(fin, document.get(), true, question);
    // Each Id occurs once, so grouping by this column gives one row per segment and its name
    // identifies the row. With a repeated Id the later row would overwrite the earlier one.
    const TParameter* ids = fin.FindParameterFromInitial(QStringLiteral("Id"));
    for (const std::unique_ptr<TCluster>& segment : ids->ClustersInitial()) {
      for (int32_t index : segment->Timons()) {
        const TTimon& timon = fin.Timon(index);
        if (segment->Name().startsWith(u"Edge"))
          figures.EdgeDates[segment->Name()] = timon.Time;
        else
          figures.Rows[segment->Name()] = {timon.Time, timon.Money};
      }
    }
    // Has to come after the Id pass, which fills EdgeDates: the loop below uses it to recognise
    // edge rows.
    const TParameter* regions = fin.FindParameterFromInitial(QStringLiteral("Region"));
    for (const std::unique_ptr<TCluster>& segment : regions->ClustersInitial()) {
      int32_t count = 0;
      double sum = 0;
      for (int32_t index : segment->Timons()) {
        const TTimon& timon = fin.Timon(index);
        // A region mixes ordinary and edge rows, so the edge ones are told by their table row: Row
        // 6 is looked up as "Edge 6". Without edge rows North is 3 rows and 210, South 2 rows and
        // 100, and skipping must bring back just these.
        if (figures.EdgeDates.count(QStringLiteral("Edge %1").arg(timon.Row)) != 0)
          continue;
        ++count;
        sum += timon.Money;
      }
      figures.Regions[segment->Name()] = {count, sum};
    }
    figures.DateTimeMin = fin.DateTimeMin();
    figures.DateTimeMax = fin.DateTimeMax();
    figures.BasePeriod = {fin.BasePeriodFrom(), fin.BasePeriodTo()};
    return figures;
  }

  // As a member it exists before the constructor's body runs and until after the destructor's, so
  // it covers each Load of a test.
  TScopedRecordingDesktop Desktop;
};

} // namespace

TEST_F(LoaderDateEdgesTest, RowsAtTheEndsOfTheCalendarLoadAndLeaveTheOtherFiguresAlone) {
  const TFigures plain = Load({});
  ASSERT_EQ(plain.Status, TFinStatus::FinOk);
  // Without this, two loads that both lost their rows would compare equal and the cases below
  // would pass on empty maps.
  ASSERT_EQ(plain.Rows.size(), 5u);
  // The edge rows are the table's rows 6 on; each is named by its row.
  struct TCase {
    const char* Name;
    std::vector<std::array<QString, 4>> Rows;
    std::map<QString, TDateTime> Dates;
    // Cut at the calendar's first day.
    std::pair<TDateTime, TDateTime> BasePeriod;
  };
  const TDateTime first = FirstCalendarDay;
  // The base period ends the day before the earliest date, edge rows included: 05.01.2023 gives 4
  // January 2023, and 01.01.1000 gives 31 December 999. For 01.01.0001 there is no earlier day, so
  // it ends on the first day itself. In the last case the earliest date is 0023-05-01, written
  // year first unlike the set format, and the end is 30 April 23.
  const std::vector<TCase> cases{
      {"no end date",
       {{"31.12.9999", "Edge 6", "North", "1"}},
       {{"Edge 6", EncodeDate(9999, 12, 31)}},
       {first, EncodeDate(2023, 1, 4)}},
      {"year 1000",
       {{"01.01.1000", "Edge 6", "South", "1"}},
       {{"Edge 6", EncodeDate(1000, 1, 1)}},
       {first, EncodeDate(999, 12, 31)}},
      {"both ends",
       {{"01.01.1000", "Edge 6", "South", "1"}, {"31.12.9999", "Edge 7", "North", "2"}},
       {{"Edge 6", EncodeDate(1000, 1, 1)}, {"Edge 7", EncodeDate(9999, 12, 31)}},
       {first, EncodeDate(999, 12, 31)}},
      {"first and last day of the calendar",
       {{"01.01.0001", "Edge 6", "South", "1"}, {"31.12.9999", "Edge 7", "North", "2"}},
       {{"Edge 6", EncodeDate(1, 1, 1)}, {"Edge 7", EncodeDate(9999, 12, 31)}},
       {first, first}},
      {"four-digit years below 100 as written",
       {{"15.06.0099", "Edge 6", "North", "1"}, {"0023-05-01", "Edge 7", "South", "2"}},
       {{"Edge 6", EncodeDate(99, 6, 15)}, {"Edge 7", EncodeDate(23, 5, 1)}},
       {first, EncodeDate(23, 4, 30)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFigures edged = Load(c.Rows);
    EXPECT_EQ(edged.Status, TFinStatus::FinOk);
    EXPECT_EQ(edged.Rows, plain.Rows);
    EXPECT_EQ(edged.Regions, plain.Regions);
    // The data range stays that of the ordinary rows even with an edge row outside it, while the
    // base period checked below does move with the earliest edge date.
    EXPECT_EQ(edged.DateTimeMin, plain.DateTimeMin);
    EXPECT_EQ(edged.DateTimeMax, plain.DateTimeMax);
    EXPECT_EQ(edged.EdgeDates, c.Dates);
    EXPECT_EQ(edged.BasePeriod, c.BasePeriod);
  }
}
