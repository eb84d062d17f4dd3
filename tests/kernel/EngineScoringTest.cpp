#include "CrmScoringDocument.h"
#include "EngineFixture.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "ovConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The details' line separator.
const QString R = QStringLiteral("\\r");

// A CRM document that only tells its funnel.
class TFakeCrmDocument final : public ICrmScoringDocument {
public:
  std::map<QString, TStatusInfo> Funnel;
  const std::map<QString, TStatusInfo>& StatusesFunnel() const override { return Funnel; }
};

// Anna's lost deal, Boris's new one, and Boris's deal after the current period (11 to 20 March).
class EngineScoringTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadFixture(Fin(), {{"2023-03-12", "Anna", "Lost", "50", ""},
                        {"2023-03-15", "Boris", "New", "10", ""},
                        {"2023-03-25", "Boris", "Fresh", "30", ""}});
    UseMarchPeriods(Fin());
    FWarnings.clear();
    Fin().SetOnWarning([this](const QString& AText) { FWarnings << AText; });
    Kernel().Rating()->RatingType = TRatingType::SCORING;
  }

  TFinance& Fin() { return *FEngine.Fin; }
  TKDXKdxFile& Kdx() { return *FEngine.KdxFile; }
  TKDXKernel& Kernel() { return *Kdx().Kernel(); }
  const TScoring& Of(int32_t AIndex) { return Fin().RowScoring(AIndex); }

  // A filter of one segment of a column, with its scoring element to fill in.
  TKDXScoring& AddFilter(const QString& AName, const QString& AColumn, const QString& ASegment) {
    return *AddFixtureFilter(Kdx(), AName, {{.Column = AColumn, .Segments = {ASegment}}})
                ->Scoring();
  }
  // Base figures, filters read, scoring run.
  void Score(double AProbability, double ASum) {
    Kernel().ScoringBaseProbability = AProbability;
    Kernel().ScoringBaseSum = ASum;
    Fin().ReadUserFilters();
    Fin().CalcScoring(nullptr);
  }
  // A numerical column over a column of the loaded table.
  TParameter& AddNumberColumn(const QString& AName, int ASource, std::vector<double> AValues) {
    auto column = std::make_unique<TParameter>(Fin());
    column->SetName(AName);
    column->SetIndexInDataSet(ASource);
    column->SetParameterType(TParameterType::ptNumerical);
    column->Values() = std::move(AValues);
    return *Fin().AddParameterInitial(std::move(column));
  }

  TFixtureEngine FEngine;
  QStringList FWarnings;
};

} // namespace

TEST_F(EngineScoringTest, ProbabilityFactorsOfTheFiltersPassed) {
  struct TCase {
    double Base;
    double Probability;
    double Weight;
    double Result;
    QString Line; // empty: the filter is not used
  } cases[] = {
      {20, 30, 100, 30, "Anna +10% /100/"},
      {20, 30, 50, 25, "Anna +10% /50/"},
      {60, 90, 100, 100 - 40 / 1.5, "Anna +30% /100/"},
      {60, 300, 100, 90, "Anna +240% /100/"}, // 92 capped
      {20, 10, 100, 10, "Anna -10% /100/"},
      {20, 20, 0, 20, "Anna 0% /0/"}, // no change: the weight is not needed
      {20, 30, 0, 20, ""},            // a zero weight
      {20, 30, -50, 20, ""},          // a negative weight
      {20, 5, 200, 20, ""},           // a weighted factor of -0.5
  };
  for (const TCase& c : cases) {
    FEngine = TFixtureEngine();
    SetUp();
    TKDXScoring& scoring = AddFilter("Anna", "Manager", "Anna");
    scoring.Probability = c.Probability;
    scoring.ProbabilityWeight = c.Weight;
    Score(c.Base, 0);
    EXPECT_NEAR(Of(0).Probability, c.Result, 1e-9) << c.Base << " " << c.Probability;
    EXPECT_EQ(Of(1).Probability, c.Base);
    const QString base = "Base probability " + QString::number(c.Base) + "%";
    EXPECT_EQ(Of(0).Details, c.Line.isEmpty() ? base : base + R + c.Line);
    EXPECT_EQ(Of(0).Rows, c.Line.isEmpty() ? 3 : 4);
    EXPECT_EQ(FWarnings.size(), c.Line.isEmpty() ? 1 : 0) << FWarnings.join(u'\n').toStdString();
  }
}

TEST_F(EngineScoringTest, ARowsScoringIsItsOwnAndEmptyUntilFilled) {
  for (const int32_t index : {-1, 0, 2, 3})
    EXPECT_TRUE(Of(index).Mark.isEmpty() && Of(index).Rows == 0) << index;
  Fin().EditRowScoring(1).Mark = "B";
  Fin().EditRowScoring(2).Probability = 25;
  Fin().AddTimon(); // a row appended after scoring starts unscored
  EXPECT_EQ(Of(1).Mark, "B");
  EXPECT_EQ(Of(1).Probability, 0);
  EXPECT_EQ(Of(2).Probability, 25);
  EXPECT_TRUE(Of(2).Mark.isEmpty());
  EXPECT_TRUE(Of(0).Mark.isEmpty());
  EXPECT_TRUE(Of(3).Mark.isEmpty());
  Fin().EditRowScoring(3).Mark = "C";
  EXPECT_EQ(Of(3).Mark, "C");
  EXPECT_EQ(Of(1).Mark, "B");
}

TEST_F(EngineScoringTest, ScoresOutliveRecalculationsAndFilterChangesButNotAReload) {
  TKDXScoring& anna = AddFilter("Anna", "Manager", "Anna");
  anna.Probability = 30;
  anna.ProbabilityWeight = 100;
  Score(20, 0);
  const auto expectScored = [this](const char* AWhen) {
    SCOPED_TRACE(AWhen);
    EXPECT_EQ(Of(0).Probability, 30);
    EXPECT_EQ(Of(0).Rows, 4);
    EXPECT_EQ(Of(1).Probability, 20);
    EXPECT_EQ(Of(2).Probability, 20);
  };
  expectScored("scored");
  Fin().RecalculatePeriods(true);
  expectScored("recalculated");
  Fin().SetFilter(Fin().FindUserFilter("Anna"));
  Fin().RecalculatePeriods(true);
  expectScored("filtered");
  Fin().SetFilter(nullptr);
  Fin().RecalculatePeriods(true);
  expectScored("unfiltered");

  // Boris's deal first now: the old row 0 was Anna's.
  LoadFixture(Fin(), {{"2023-03-11", "Boris", "New", "10", ""},
                      {"2023-03-12", "Anna", "Lost", "50", ""},
                      {"2023-03-15", "Boris", "New", "10", ""},
                      {"2023-03-25", "Boris", "Fresh", "30", ""}});
  for (int32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(Of(index).Probability, 0) << index;
    EXPECT_EQ(Of(index).Rows, 0) << index;
    EXPECT_TRUE(Of(index).Details.isEmpty()) << index;
  }
}

TEST_F(EngineScoringTest, ATableRowReadsTheScoringOfItsOwnRowObject) {
  // A load keeps the row objects in time order: here the first one holds the table's last row.
  Fin().Timon(0).Row = 3;
  Fin().Timon(2).Row = 1;
  EXPECT_TRUE(Fin().TableRowScoring(3).Mark.isEmpty()) << "nothing scored yet";
  Fin().EditRowScoring(0).Mark = "A";
  Fin().EditRowScoring(2).Mark = "C";
  EXPECT_EQ(Fin().TableRowScoring(3).Mark, "A");
  EXPECT_EQ(Fin().TableRowScoring(1).Mark, "C");
  EXPECT_TRUE(Fin().TableRowScoring(2).Mark.isEmpty());
  for (const int32_t outside : {-1, 0, 4})
    EXPECT_EQ(Fin().TableRowScoring(outside).Rows, 0) << outside;
}

TEST_F(EngineScoringTest, ClassesByTheEvaluation) {
  // s0 = 1000, p0 = 10: c = 100, and a sum factor of weight 100 makes E a tenth of the sum.
  struct TCase {
    double Sum;
    double Evaluation;
    const char* Mark;
  } cases[] = {
      {6000, 600, "A"}, {5000, 500, "B"}, {3000, 300, "B"}, {1000, 100, "C"},
      {510, 51, "C"},   {500, 50, "D"},   {300, 30, "D"},   {250, 25, "E"},
  };
  for (const TCase& c : cases) {
    FEngine = TFixtureEngine();
    SetUp();
    TKDXScoring& scoring = AddFilter("Big", "Manager", "Anna");
    scoring.Sum = c.Sum;
    scoring.SumWeight = 100;
    Score(10, 1000);
    EXPECT_EQ(Of(0).Evaluation, c.Evaluation) << c.Sum;
    EXPECT_EQ(Of(0).Mark, c.Mark) << c.Sum;
    EXPECT_EQ(Of(0).ValueAverage, 1000);
    EXPECT_TRUE(Of(0).Details.endsWith(R + " Evaluation: " + QString::number(c.Evaluation)))
        << Of(0).Details.toStdString();
    EXPECT_EQ(Of(1).Mark, "C"); // the base figures alone
  }
}

TEST_F(EngineScoringTest, AimsAndEarlyStops) {
  TKDXScoring& won = AddFilter("Won", "Manager", "Anna");
  won.Probability = 50;
  won.Aim = TAim::Aim;
  TKDXScoring& lost = AddFilter("Gone", "Stage", "New");
  lost.Probability = 50;
  lost.Aim = TAim::AntiAim;
  Score(20, 1000);
  EXPECT_EQ(Of(0).Probability, 0);
  EXPECT_EQ(Of(0).Evaluation, -1);
  EXPECT_EQ(Of(0).Details, "Successful");
  EXPECT_EQ(Of(0).Mark, "Successful");
  EXPECT_EQ(Of(1).Evaluation, -2);
  EXPECT_EQ(Of(1).Mark, "Lost");
  EXPECT_EQ(Of(2).Mark, "C");
  EXPECT_EQ(Of(2).Evaluation, 200);

  // Without a base sum the rows keep no class or evaluation of the run before.
  Score(20, 0);
  EXPECT_EQ(Of(2).Mark, "");
  EXPECT_EQ(Of(2).Evaluation, 0);
  EXPECT_EQ(Of(2).Details, "Base probability 20%");
  EXPECT_EQ(Of(0).Mark, "Successful");

  // A base probability of 0 scores nothing; a missing one is 10.
  Kernel().ScoringBaseProbability = 0;
  Fin().CalcScoring(nullptr);
  EXPECT_EQ(Of(2).Details, "Base probability 20%");
  Score(-9876543.0, 1000);
  EXPECT_EQ(Of(2).Probability, 10);
  EXPECT_EQ(Kernel().ScoringBaseProbability, 10);
}

TEST_F(EngineScoringTest, SumRatiosAddToTheEvaluationAndNaNGivesNoClass) {
  auto element = std::make_shared<TKDXRatio>();
  element->Name = "Bonus";
  element->RatioType = TRatioType::Count;
  element->PeriodType = TRatioPeriod::Trend;
  element->Scoring = TRatioScoringChange::Sum;
  Kernel().Code()->CustomRatios()->Add(element);
  Fin().ReadUserRatios();
  Score(10, 1000);
  // In the current period the row has no base: an infinite change; after it, no number.
  EXPECT_TRUE(std::isinf(Of(0).Evaluation));
  EXPECT_EQ(Of(0).Mark, "A");
  EXPECT_TRUE(std::isnan(Of(2).Evaluation));
  EXPECT_EQ(Of(2).Mark, "");

  TParameter* classes = Fin().FindParameterFromInitial("Class");
  ASSERT_TRUE(classes);
  EXPECT_EQ(classes->Clusters()[0]->Timons(), TRowList{2}); // Empty value
}

TEST_F(EngineScoringTest, ClassColumnOfTheMarks) {
  TKDXScoring& big = AddFilter("Big", "Manager", "Anna");
  big.Sum = 6000;
  big.SumWeight = 100;
  Score(10, 1000);
  const int columns = Fin().InitialData().ColumnCount();
  const auto check = [&] {
    TParameter* classes = Fin().FindParameterFromInitial("Class");
    ASSERT_TRUE(classes);
    EXPECT_TRUE(classes->IsVirtual());
    EXPECT_EQ(Fin().Parameters()[1], classes);
    QStringList names;
    for (const TCluster* segment : classes->Clusters())
      names << segment->Name();
    EXPECT_EQ(names.join(u','), "Empty value,A,B,C,D,E,F,Successful,Lost");
    EXPECT_EQ(classes->ClustersInitialCount(), 9);
    EXPECT_EQ(classes->Clusters()[1]->Timons(), TRowList{0});      // A
    EXPECT_EQ(classes->Clusters()[3]->Timons(), (TRowList{1, 2})); // C
    const int source = classes->IndexInDataSet();
    EXPECT_EQ(Fin().InitialData().CellText(0, source), "Class");
    EXPECT_EQ(Fin().InitialData().CellText(1, source), "A");
    EXPECT_EQ(Fin().InitialData().CellText(2, source), "C");
  };
  check();
  EXPECT_EQ(columns, FixtureTitles.size() + 1);
  // A second run reuses the column.
  Score(10, 1000);
  check();
  EXPECT_EQ(Fin().InitialData().ColumnCount(), columns);
}

TEST_F(EngineScoringTest, QualityPointsWithProblemsNextStepsAndDone) {
  Kernel().Rating()->RatingType = TRatingType::QUALITY;
  // The rating column stands over the Stage cells; the last cells are the Tags.
  TParameter& rating = AddNumberColumn("Corvex Rating", 2, {0, 0, 0});
  AddFilter("Email", "Stage", "New").Points = 1;
  AddFilter("Call", "Manager", "Anna").Points = 5;
  AddFilter("Mistake", "Stage", "Lost").Points = -3;
  AddFilter("Meet", "Manager", "Boris").Points = 2;
  Score(0, 0);
  EXPECT_EQ(Of(0).Quality, 2);
  EXPECT_EQ(Of(0).Details, "Critical problems:" + R + "Mistake -3" + R + R + "Next steps:" + R +
                               "Email 1" + R + "Meet 2" + R + R + "Done:" + R + "Call 5");
  EXPECT_EQ(Of(0).Rows, 13);
  // The call was a next step until the meeting on the same column was done.
  EXPECT_EQ(Of(1).Quality, 3);
  EXPECT_EQ(Of(1).Details, "Done:" + R + "Email 1" + R + "Meet 2");
  EXPECT_EQ(Of(1).Rows, 7);
  EXPECT_EQ(Of(2).Details, "Next steps:" + R + "Email 1" + R + R + "Done:" + R + "Meet 2");
  EXPECT_EQ(Of(2).Rows, 9);

  const TStringTable& table = Fin().InitialData();
  EXPECT_EQ(table.CellText(1, 2), "2");
  EXPECT_EQ(rating.Values(), (std::vector<double>{2, 3, 2}));
  EXPECT_EQ(table.CellText(1, 4), "");   // the last cell stays
  EXPECT_EQ(table.CellText(1, 3), "50"); // and the one before it
  EXPECT_FALSE(Fin().FindParameterFromInitial("Class"));
}

TEST_F(EngineScoringTest, AbcClassIsTheLastFilterPassed) {
  Kernel().Rating()->RatingType = TRatingType::ABC;
  TParameter& rating = AddNumberColumn("Corvex Rating", 2, {0, 0, 0});
  AddFilter("B", "Manager", "Boris");
  AddFilter("A", "Stage", "New");
  Score(0, 0);
  EXPECT_EQ(Of(1).Mark, "A");
  EXPECT_EQ(Of(1).Details, "Stage: New");
  EXPECT_EQ(Of(2).Mark, "B");
  EXPECT_EQ(Of(2).Details, "Manager: Boris");
  EXPECT_EQ(Of(2).Rows, 3);
  EXPECT_EQ(rating.Values()[1], double(u'A'));
  EXPECT_EQ(rating.Values()[2], double(u'B'));
  EXPECT_EQ(Fin().InitialData().CellText(3, 2), "B");
  EXPECT_EQ(Fin().InitialData().CellText(3, 4), "");
}

TEST_F(EngineScoringTest, FirstRunMakesFiltersOfDurationRangesAndOpenStages) {
  TFakeCrmDocument crm;
  crm.Funnel = {{"New", {20, 0, TCrmStatusPhase::Opened}},
                {"Fresh", {10, 0, TCrmStatusPhase::Opened}},
                {"Won", {30, 0, TCrmStatusPhase::Won}},
                {"Lost", {40, 0, TCrmStatusPhase::Lost}}};
  Fin().SetCrmDocument(&crm);
  Fin().InitialData().SetCell(1, 0, u"1234");
  AddNumberColumn("Duration", 3, {3600, 100000, 200000});
  Kernel().ScoringFirst = true;
  for (int run = 0; run < 2; ++run) {
    Score(20, 1000);
    EXPECT_FALSE(Kernel().ScoringFirst);
    QStringList made;
    for (const TKDXFilter& filter : Kdx().Filters()->All()) {
      if (filter.AutoAdded)
        made << filter.Name + "=" + QString::number(filter.Scoring()->Probability) + "/" +
                    QString::number(filter.Scoring()->ProbabilityWeight);
    }
    // The open stage of Sort 10 is left out.
    // Seven ranges: a filter for each but the first.
    ASSERT_EQ(made.size(), 7) << made.join(u' ').toStdString();
    EXPECT_TRUE(made[0].endsWith("=18/100")) << made[0].toStdString();
    EXPECT_TRUE(made[5].endsWith("=8/100")) << made[5].toStdString();
    EXPECT_EQ(made[6], "New=26/70");
    Kernel().ScoringFirst = true;
  }
  EXPECT_EQ(Of(0).ID, 1234);
  EXPECT_EQ(Of(1).ID, 0);
  // Boris's new deal passes the stage filter.
  EXPECT_TRUE(Of(1).Details.contains("New +6% /70/")) << Of(1).Details.toStdString();
}
