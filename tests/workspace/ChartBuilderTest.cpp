/*
 * Calls the single chart builders directly on the example project and compares the series they
 * fill with values taken from the segments and ratios themselves. Expected numbers come from
 * GetDatesSeries or CalculateRatio rather than from constants, so the tests don't depend on the
 * figures in the example data. The ratio is a shared object whose period and division steer every
 * calculation. Tests that change either one put it back before they compute anything else, and
 * check that the builders do the same.
 */
#include "ChartBuilder.h"

#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "Ratio.h"
#include "ovDateUtils.h"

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
    // The call returns the bar type it really used, which may differ from the one asked for. The
    // axis format below is therefore checked against used, not bar.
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
    // The legend shows for a short line only: 9 points give a legend, 10 don't.
    EXPECT_EQ(model.LegendVisible, values.size() < 10);
    EXPECT_FALSE(model.HideLegendEnabled);
    for (int i = 0; i < ChartSeriesCount; ++i)
      EXPECT_EQ(model.Series[i].Active, i == FirstLineSeries) << i;
  }
}

TEST_F(ChartBuilderTest, ComparedLinesShowBothPeriodsAndTheHintOfTheBaseLineSpeaksOfIt) {
  TCluster& segment = Fin().All();
  TRatio& count = Count();
  // Computes the monthly series for one period. The period is a setting of the ratio, not an
  // argument of GetDatesSeries, so it is set for the call and returned to Current afterwards.
  const auto series = [&](TRatioPeriod APeriod) {
    count.SetRatioPeriod(APeriod);
    std::vector<double> values;
    std::vector<TDateTime> dates;
    segment.GetDatesSeries(count, TBarType::Month, values, dates, true, true);
    count.SetRatioPeriod(TRatioPeriod::Current);
    return std::pair{values, dates};
  };
  const auto [current, currentDates] = series(TRatioPeriod::Current);
  const std::vector<double> base = series(TRatioPeriod::Base).first;

  FormatSettings format;
  format.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  // Trend is neither of the two periods the chart draws. A builder that left its last period
  // behind, or always reset to Current, would fail the check after the call.
  count.SetRatioPeriod(TRatioPeriod::Trend);
  const TChartModel model = BuildCompareLinesChart(TChartModel::Empty({}, true), true, segment,
                                                   count, TBarType::Month, false, format);
  EXPECT_EQ(count.RatioPeriod(), TRatioPeriod::Trend);
  count.SetRatioPeriod(TRatioPeriod::Current);

  const TChartSeries& currentLine = model.Series[FirstLineSeries];
  const TChartSeries& baseLine = model.Series[ComparisonBaseSeries];
  ASSERT_EQ(currentLine.Points.size(), current.size());
  ASSERT_EQ(baseLine.Points.size(), base.size());
  for (size_t i = 0; i < current.size(); ++i) {
    // The two periods have different dates, so X is the point's index: the third point of both
    // lines sits at X = 2. The real date survives only in the label, taken from the current
    // period.
    EXPECT_EQ(currentLine.Points[i].Y, current[i]);
    // Both periods side by side, under the current period's dates.
    EXPECT_EQ(currentLine.Points[i].X, double(i));
    EXPECT_EQ(currentLine.Points[i].Label,
              FormatDateTime(QStringLiteral("mmm yyyy"), currentDates[i], format));
  }
  EXPECT_TRUE(model.Axes.IndexedX);
  for (size_t i = 0; i < base.size(); ++i) {
    EXPECT_EQ(baseLine.Points[i].Y, base[i]);
    EXPECT_EQ(baseLine.Points[i].X, double(i));
  }
  EXPECT_EQ(currentLine.Title, FormatDateTime("dd.mm.yyyy", segment.BeginDate(), format) + " - " +
                                   FormatDateTime("dd.mm.yyyy", segment.EndDate(), format));
  EXPECT_EQ(baseLine.Title, FormatDateTime("dd.mm.yyyy", segment.BeginDateBase(), format) + " - " +
                                FormatDateTime("dd.mm.yyyy", segment.EndDateBase(), format));
  for (const TChartSeries* line : {&currentLine, &baseLine}) {
    EXPECT_TRUE(line->Active && line->InLegend);
    // Masking compares just the comparison bit, so other bits in TagNumber don't matter.
    EXPECT_EQ(line->TagNumber & ChartTagComparison, ChartTagComparison);
    EXPECT_EQ(std::get<TCluster*>(line->Tag), &segment);
  }
  EXPECT_TRUE(model.LegendVisible);

  ASSERT_FALSE(baseLine.Points.empty());
  const TChartPoint& point = baseLine.Points.back();
  // Hovering exactly on the last base point must find a series, and that series decides which
  // period the hint describes.
  const auto hover = FindChartHover(model, ComparisonBaseSeries, point.X, point.Y);
  ASSERT_TRUE(hover);
  EXPECT_EQ(HintPeriod(model.Kind, hover->Series), TRatioPeriod::Base);
  EXPECT_EQ(HintPeriod(model.Kind, FirstLineSeries), TRatioPeriod::Current);
  // The same series index means the base period only in a comparison chart. Among multiple lines
  // it is an ordinary line of the current period.
  EXPECT_EQ(HintPeriod(TChartStyle::MultiLine, ComparisonBaseSeries), TRatioPeriod::Current);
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
    // The model may list more segments than it draws, as bars stop at HistogramMaxBars. Bar i
    // still belongs to Segments[i], which the label check below relies on.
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

TEST_F(ChartBuilderTest, ADonutOfSegmentsWithALongNameShowsItsShare) {
  TParameter& manager = Column("Manager");
  TRatio& count = Count();
  // The name is set before the chart is built, because the slice takes its label and mark from it.
  TCluster* named = manager.Clusters().front();
  const QString longName = QStringLiteral("A manager whose name runs to <forty> letters");
  named->SetName(longName);
  const TDivideByType division = count.DividedBy();

  const TChartModel model = BuildPieChart(TChartModel::Empty({}, true), true, manager, count, true,
                                          false, QStringLiteral("Others"));
  EXPECT_EQ(count.DividedBy(), division);
  const TChartSeries& pie = model.Series[PieSeries];
  ASSERT_FALSE(pie.Points.empty());
  // The pie may hold more points than there are segments. The leading points match Segments by
  // index, so a segment's position also finds its slice.
  ASSERT_LE(model.Segments.size(), pie.Points.size());
  const auto at = std::find(model.Segments.begin(), model.Segments.end(), named);
  ASSERT_NE(at, model.Segments.end());
  const TChartPoint& slice = pie.Points[at - model.Segments.begin()];
  EXPECT_EQ(slice.Label, longName.toHtmlEscaped());
  QString share;
  {
    // The mark shows a share, which the ratio yields only while divided by Allocation. The
    // division goes back at once, since the slice sizes compared below use the original one.
    count.SetDividedBy(TDivideByType::Allocation);
    share = named->CalculateRatio(count, false);
    count.SetDividedBy(division);
  }
  // The label keeps the whole name, while the mark cuts it to 20 characters before escaping: here
  // "A manager whose name", then ".. " and the share.
  EXPECT_EQ(slice.MarkText, longName.left(20).toHtmlEscaped() + ".. " + share.toHtmlEscaped());
  for (size_t i = 0; i < model.Segments.size(); ++i)
    EXPECT_EQ(pie.Points[i].Y, model.Segments[i]->CalculateRatioAsDouble(count));
  EXPECT_EQ(std::get<TParameter*>(pie.Tag), &manager);
  EXPECT_TRUE(model.LegendVisible);
}

} // namespace
