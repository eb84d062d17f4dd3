/*
 * Loads the Deals example project into a fresh model before each test and compares what the reader
 * made of it with fixed values: source, kernel, project settings, filters, ratios, plans and
 * views. An edit to the example therefore has to be matched here. The last test follows the names
 * by which ratios and the plan refer to other parts, so it needs no change when a well-formed
 * ratio is added.
 */
#include "KDXKdxFile.h"
#include "KdxTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString ExampleFile = QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.kdx");

class ExampleProject : public ::testing::Test {
protected:
  void SetUp() override { FModel.LoadFromFile(ExampleFile); }

  TKDXKdxFile FModel;
};

TEST_F(ExampleProject, ReadsTheCsvSourceAndTheKernelSettings) {
  EXPECT_EQ(FModel.KdxVersion, 43);
  EXPECT_FALSE(FModel.Converted);
  // Stops the test when the count is off, because the lines below read the source itself.
  ASSERT_EQ(FModel.DataSources()->Count(), 1);
  EXPECT_EQ(FModel.Source()->Name, "Deals");
  EXPECT_EQ(FModel.Params()->DefinedName, "Deals.csv");
  EXPECT_EQ(FModel.Params()->ReportType, TReportType::rtStandart);

  const TKDXKernel& kernel = *FModel.Kernel();
  EXPECT_EQ(kernel.Time, "Date");
  EXPECT_EQ(kernel.Money, "Amount");
  EXPECT_EQ(kernel.FormatSettings()->CurrencyString, "$");
  EXPECT_EQ(FModel.ColumnsList()->ElementsByName("Date")->PeriodClustersType,
            TPeriodClustersType::Months);
  EXPECT_EQ(FModel.ColumnsList()->ElementsByName("Stage")->Segms()->Count(), 6);

  const TKDXProject& project = *FModel.Project();
  EXPECT_EQ(project.PeriodFast, TPeriodFast::Month);
  EXPECT_EQ(project.ComparePeriod, TComparePeriod::Previous);
  EXPECT_TRUE(project.IsCompare);
}

TEST_F(ExampleProject, ReadsFiltersRatiosPlansAndViews) {
  // The lists compare by content and order, so moving a filter within the project fails here even
  // if none is lost.
  EXPECT_EQ(Names(*FModel.Filters()),
            (QStringList{"Won deals", "Big deals", "Capitals", "VIP clients", "Open deals"}));
  EXPECT_EQ(Names(*FModel.Code()->CustomRatios()),
            (QStringList{"Deals", "Won", "Won sum", "Win rate", "Average won deal", "Clients",
                         "Days to close", "Won sum change", "Share of sales", "Grade"}));
  EXPECT_EQ(FModel.Filters()->GetByName("Big deals")->Parameters()->Elements(0)->Condition,
            TCondition::MoreOrEqual);

  const TKDXPlan& plan = *FModel.Code()->Plan();
  EXPECT_EQ(plan.Parameter, "Manager");
  EXPECT_EQ(plan.Ratio, "Won sum");
  EXPECT_EQ(plan.Count(), 6);
  ASSERT_EQ(FModel.Code()->Plans()->Count(), 1);
  EXPECT_EQ(Names(*FModel.Code()->Plans()->ElementsByName("Manager")->PlanSegments()),
            (QStringList{"Anna Sokolova", "Boris Ivanov", "Default"}));

  EXPECT_EQ(Names(*FModel.Views()), (QStringList{"Automatic", "Managers", "Sources", "Trend"}));
  // Loading always shows the automatic view.
  EXPECT_EQ(FModel.Views()->ActiveView, "Automatic");
  const TKDXView& managers = *FModel.Views()->GetByName("Managers");
  EXPECT_EQ(managers.CrossTable()->Columns, "City");
  EXPECT_EQ(managers.Trigger()->Condition, TCondition::Less);
}

// Ratios and the plan refer only to filters and ratios of the project.
TEST_F(ExampleProject, RatiosNameOnlyFiltersAndRatiosOfTheProject) {
  const TKDXCustomRatios& ratios = *FModel.Code()->CustomRatios();
  const QStringList ratioNames = Names(ratios);
  for (const TKDXRatio& ratio : ratios.All()) {
    SCOPED_TRACE(ratio.Name.toStdString());
    // An empty name means that the ratio refers to nothing in that place, so only names that are
    // set are looked up.
    if (!ratio.Filter.isEmpty()) {
      EXPECT_NE(FModel.Filters()->GetByName(ratio.Filter), nullptr);
    }
    for (const QString& operand : {ratio.Ratio1, ratio.Ratio2}) {
      if (!operand.isEmpty()) {
        EXPECT_TRUE(ratioNames.contains(operand)) << operand.toStdString();
      }
    }
  }
  // There is no check for empty names here: both planned ratios have to be set, since an empty
  // name matches none of the project's ratios.
  for (const QString& planned : {FModel.Code()->Plan()->Ratio, FModel.Code()->Plan()->Ratio2})
    EXPECT_TRUE(ratioNames.contains(planned)) << planned.toStdString();
}

} // namespace
