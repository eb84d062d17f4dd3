/*
 * Checks the texts that explain a segment to the user: the hint of a point in a date series, the
 * hint of a table row, the mark for the change and the reliability by number of rows. The fixture
 * loads deals and then sets the March periods, and a test may load other rows before it asks
 * again. Point hints need the daily series to be built first, because they get just the index of a
 * point. The hint methods fill a list of lines and return the header.
 */
#include "EngineFixture.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "ValueTexts.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

namespace {

// The March deals and periods.
class ClusterHintsTest : public ::testing::Test {
protected:
  void SetUp() override { Load(MarchDeals); }

  // Can be called again within a test, and the new rows then replace the earlier ones. The periods
  // are set after the rows are loaded. The current period begins on 11 March and the base period
  // ends on 10 March.
  void Load(const std::vector<TFixtureRow>& ARows) {
    LoadFixture(Fin(), ARows);
    UseMarchPeriods(Fin());
  }

  TFinance& Fin() { return *FEngine.Fin; }
  // The segment is looked up by name at each call, so tests that load new rows do not hold on to
  // one from before. The name has to exist, because the result is dereferenced.
  TCluster& Manager(const QString& AName) {
    return *Fin().FindParameterFromInitial("Manager")->FindCluster(AName);
  }
  TRatio& Ratio(const QString& AName) { return *Fin().FindRatio(AName); }

  // Daily points of the current and of the base period over the whole data.
  void BuildDailySeries() {
    // The filled lists are dropped. The calls are made so that the later hints can find the date
    // of a point by its index.
    std::vector<double> values;
    std::vector<TDateTime> dates;
    Fin().All().GetDatesSeries(Ratio("Count"), TBarType::Day, values, dates, true, true);
    Fin().All().GetDatesSeries(Ratio("Count, Base period"), TBarType::Day, values, dates, false,
                               false);
  }

  // Writes the lines as name=value with a bar between them and a star before bold ones. An
  // expected text without a star therefore also checks that no line is bold.
  static QString Lines(const std::vector<THintData>& AHint) {
    QStringList lines;
    for (const THintData& line : AHint)
      lines << (line.Bold ? "*" : "") + line.Name + "=" + line.Value;
    return lines.join(u'|');
  }

  TFixtureEngine FEngine;
};

} // namespace

TEST_F(ClusterHintsTest, PointHintHeaderAndTheRatiosOfThePointsPeriod) {
  BuildDailySeries();
  // The list starts with an old line to show that a hint replaces what it finds.
  std::vector<THintData> hint{THintData("old", "line")};

  // Point 1: 12 March against 2 March.
  EXPECT_EQ(Fin().All().FillHintNew(&Ratio("Sum"), TRatioPeriod::Current, hint, 1, "dd.mm.yyyy",
                                    true, false),
            "sun 12.03.2023 vs thu 02.03.2023");
  // Stops the test here if lines are missing, since the first two are read by index next.
  ASSERT_GE(hint.size(), 2u);
  EXPECT_LE(hint.size(), 17u);
  EXPECT_EQ(hint[0].Name, "Sum");
  EXPECT_TRUE(hint[0].Bold);
  // The sum is 50 on 12 March and 100 on 2 March, and the change is written behind the value.
  EXPECT_EQ(hint[0].Value, "50  $ " + FormatChange(Ratio("Sum"), 50, 100));
  EXPECT_EQ(hint[1].Name, "Count");
  EXPECT_FALSE(hint[1].Bold);
  EXPECT_EQ(hint[1].Value, "1  pc " + FormatChange(Ratio("Count"), 1, 1));
  // Starts behind the first line, which is the ratio asked for and must not come again. The name
  // of a line is used to find its ratio, so it has to be the name the engine knows.
  for (std::size_t i = 1; i < hint.size(); ++i) {
    const TRatio& ratio = Ratio(hint[i].Name);
    EXPECT_EQ(ratio.RatioPeriod(), TRatioPeriod::Current) << hint[i].Name.toStdString();
    EXPECT_NE(ratio.DividedBy(), TDivideByType::Allocation) << hint[i].Name.toStdString();
    EXPECT_NE(hint[i].Name, "Sum");
  }

  // Without comparison the base period stays the engine's and no change is shown.
  EXPECT_EQ(Fin().All().FillHintNew(&Ratio("Sum"), TRatioPeriod::Current, hint, 3, "dd.mm.yyyy",
                                    false, false),
            "tue 14.03.2023");
  // Point 3 is 11 March plus three days. There is no deal on the 14th, so the sum is 0.
  EXPECT_EQ(hint[0].Value, "0  $");

  // The base series' point, its day without a leading zero; only the header.
  EXPECT_EQ(Fin().All().FillHintNew(&Ratio("Count, Base period"), TRatioPeriod::Base, hint, 1,
                                    "dd mmm yyyy", false, true),
            "thu 2 Mar 2023");
  EXPECT_TRUE(hint.empty());

  // No such point: nothing.
  hint = {THintData("kept", "")};
  EXPECT_EQ(Fin().All().FillHintNew(&Ratio("Sum"), TRatioPeriod::Current, hint, 10, "dd.mm.yyyy",
                                    true, false),
            "");
  // A point that does not exist leaves the list as it was, while the header-only call above
  // empties it.
  EXPECT_EQ(hint.size(), 1u);
  // Single days were compared above, so this makes sure that the engine has its whole periods back
  // afterwards.
  EXPECT_EQ(Fin().CurPeriodFrom(), FixtureDate("2023-03-11"));
  EXPECT_EQ(Fin().BasePeriodTo(), FixtureDate("2023-03-10"));
}

// The trend hint is the current one with the two changes added. Their expected texts come from the
// segment's own calculation, so the hint has to agree with it.
TEST_F(ClusterHintsTest, RowHintOfTheStandardRatios) {
  struct TCase {
    TRatioPeriod Period;
    QString Lines;
  } cases[] = {
      {TRatioPeriod::Current, "Count=2|Sum=200  $|Average=100  $"},
      {TRatioPeriod::Base, "Count=1|Sum=100  $|Average=100  $"},
      {TRatioPeriod::Trend,
       "Count=2|Sum=200  $|Average=100  $|Count change=" +
           Manager("Anna").CalculateRatio(*Fin().RatioCountTrend(), false) +
           "|Sum change=" + Manager("Anna").CalculateRatio(*Fin().RatioSumTrend(), false)},
  };
  for (const TCase& c : cases) {
    std::vector<THintData> hint;
    EXPECT_EQ(Manager("Anna").FillRateHint(hint, c.Period), "Anna");
    EXPECT_EQ(Lines(hint), c.Lines);
  }

  // A segment without rows shows its count only.
  Load({{"2023-03-02", "Anna", "New", "100", ""}, {"2023-03-12", "Boris", "New", "50", ""}});
  std::vector<THintData> hint;
  Manager("Anna").FillRateHint(hint, TRatioPeriod::Current);
  // Anna has a deal in the base period but none in the current one, which is enough to drop the
  // sum and the average.
  EXPECT_EQ(Lines(hint), "Count=0");
}

// With user ratios present the default one leads the hint in bold with its change, here 2 against
// 1, and the other user ratio follows. The built-in count is then left out, and the default is not
// repeated among the rest.
TEST_F(ClusterHintsTest, RowHintOfAUserDefaultRatio) {
  for (const char* name : {"Mine", "Theirs"}) {
    auto element = std::make_shared<TKDXRatio>();
    element->Name = name;
    element->RatioType = TRatioType::Count;
    FEngine.KdxFile->Kernel()->Code()->CustomRatios()->Add(element);
  }
  // The ratios are read from the file's object after both were added to it. Before that the engine
  // cannot find "Theirs" to make it the default.
  Fin().ReadUserRatios();
  Fin().SetRatioDefault(Fin().FindRatio("Theirs"));
  std::vector<THintData> hint;
  Manager("Anna").FillRateHint(hint, TRatioPeriod::Current);
  ASSERT_GE(hint.size(), 2u);
  EXPECT_EQ(hint[0].Name, "Theirs");
  EXPECT_TRUE(hint[0].Bold);
  EXPECT_EQ(hint[0].Value, "2  pc " + FormatChange(Ratio("Theirs"), 2, 1));
  QStringList names;
  for (const THintData& line : hint)
    names << line.Name;
  EXPECT_TRUE(names.contains("Mine"));
  EXPECT_EQ(names.count("Theirs"), 1);
  EXPECT_FALSE(names.contains(GlobalStrings.Count)) << names.join(u',').toStdString();
}

// Each period has one deal of Anna's, so the count does not change and the amounts alone decide.
// The limits themselves are still satisfactory: 110 against 100 is, 111 is good and 89 is bad. 0
// against 0 gives no number and falls into the middle too.
TEST_F(ClusterHintsTest, MarkByTheChangeOfTheDefaultRatio) {
  struct TCase {
    const char* Base;
    const char* Current;
    TMarkType Mark;
    QString Text;
  } cases[] = {
      {"100", "111", TMarkType::mtGood, GlobalStrings.Good},
      {"100", "110", TMarkType::mtSatisfactory, GlobalStrings.Satisfactory}, // exactly +10%
      {"100", "90", TMarkType::mtSatisfactory, GlobalStrings.Satisfactory},  // exactly -10%
      {"100", "89", TMarkType::mtBad, GlobalStrings.Bad},
      {"0", "0", TMarkType::mtSatisfactory, GlobalStrings.Satisfactory}, // no number
  };
  for (const TCase& c : cases) {
    Load({{"2023-03-05", "Anna", "New", c.Base, ""}, {"2023-03-15", "Anna", "New", c.Current, ""}});
    // Starts as good, so a satisfactory or bad result shows that the method has written it.
    TMarkType mark = TMarkType::mtGood;
    QString text;
    Manager("Anna").Mark(mark, text);
    EXPECT_EQ(mark, c.Mark) << c.Base << " " << c.Current;
    EXPECT_EQ(text, c.Text);
  }
}

// The rows of both periods are added up: 5 + 4 = 9 is medium and 4 + 4 = 8 is low, 10 + 10 = 20 is
// high and 19 is not yet.
TEST_F(ClusterHintsTest, ReliabilityByTheRowsOfBothPeriods) {
  struct TCase {
    int Current;
    int Base;
    TReliabilityType Reliability;
    QString Text;
  } cases[] = {
      {5, 4, TReliabilityType::rlMedium, GlobalStrings.Medium + " (9 pc)"},
      {4, 4, TReliabilityType::rlLow, GlobalStrings.Low + " (8 pc)"},
      {10, 9, TReliabilityType::rlMedium, GlobalStrings.Medium + " (19 pc)"},
      {10, 10, TReliabilityType::rlHigh, GlobalStrings.High + " (20 pc)"},
  };
  for (const TCase& c : cases) {
    std::vector<TFixtureRow> rows;
    for (int i = 0; i < c.Base; ++i)
      rows.push_back({"2023-03-05", "Anna", "New", "1", ""});
    for (int i = 0; i < c.Current; ++i)
      rows.push_back({"2023-03-15", "Anna", "New", "1", ""});
    // This deal belongs to another segment and must not enter Anna's number.
    rows.push_back({"2023-03-25", "Boris", "New", "1", ""});
    Load(rows);
    TReliabilityType reliability = TReliabilityType::rlHigh;
    QString text;
    Manager("Anna").Reliability(reliability, text);
    EXPECT_EQ(reliability, c.Reliability) << c.Current << " " << c.Base;
    EXPECT_EQ(text, c.Text);
  }
}
