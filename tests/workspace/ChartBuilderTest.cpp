#include "ChartBuilder.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "Ratio.h"

namespace {

class ChartBuilderTest : public TExampleProjectTest {
protected:
  TRatio& Count() { return *Fin().RatioCount(); }
};

TEST_F(ChartBuilderTest, ALineShowsTheSegmentsDatedValues) {
  TCluster& segment = *Column("Manager").Clusters().front();
  for (const TBarType bar : {TBarType::Day, TBarType::Week, TBarType::Month}) {
    std::vector<double> values;
    std::vector<TDateTime> dates;
    const TBarType used = segment.GetDatesSeries(Count(), bar, values, dates, true, true);

    const TChartModel model =
        BuildLineChart(TChartModel::Empty({}, true), true, segment, Count(), bar, false);
    const TChartSeries& line = model.Series[FirstLineSeries];
    ASSERT_EQ(line.Points.size(), values.size());
    ASSERT_FALSE(line.Points.empty());
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(line.Points[i].X, dates[i]);
      EXPECT_EQ(line.Points[i].Y, values[i]);
    }
    EXPECT_TRUE(line.Points.front().Marker);
    EXPECT_TRUE(line.Points.back().Marker);
    EXPECT_TRUE(line.Active);
    EXPECT_EQ(std::get<TCluster*>(line.Tag), &segment);
    EXPECT_EQ(model.Axes.DateFormat, DateAxisFormat(used).Format);
    EXPECT_EQ(model.LegendVisible, values.size() < 10);
    EXPECT_FALSE(model.HideLegendEnabled);
    for (int i = 0; i < ChartSeriesCount; ++i)
      EXPECT_EQ(model.Series[i].Active, i == FirstLineSeries) << i;
  }
}

TEST_F(ChartBuilderTest, AHistogramComparesEverySegmentItShows) {
  TParameter& manager = Column("Manager");
  for (const bool comparison : {false, true}) {
    const TChartModel model = BuildHistogramChart(
        TChartModel::Empty({}, true), true, manager, Count(),
        {{true, false, true}, comparison, false, QStringLiteral("<now>"), QStringLiteral("then")});
    const TChartSeries& current = model.Series[HistogramCurrentSeries];
    const TChartSeries& base = model.Series[HistogramBaseSeries];
    ASSERT_FALSE(current.Points.empty());
    EXPECT_EQ(current.Points.size(), std::min<size_t>(model.Segments.size(), HistogramMaxBars));
    EXPECT_EQ(base.Points.size(), comparison ? current.Points.size() : 0u);
    EXPECT_EQ(base.Active, comparison);
    EXPECT_EQ(current.Title, "&lt;now&gt;");
    EXPECT_EQ(std::get<TParameter*>(current.Tag), &manager);
    for (size_t i = 0; i < current.Points.size(); ++i)
      EXPECT_EQ(current.Points[i].Label, ChartLabel(model.Segments[i]->Name(), 29));
    EXPECT_TRUE(model.LegendVisible);
    EXPECT_EQ(model.Axes.LabelAngle, 45);
  }
}

} // namespace
