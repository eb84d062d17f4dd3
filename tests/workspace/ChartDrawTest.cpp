/*
 * Drives BuildChart, which picks a chart kind from a TChartInput, and ChartHint, which turns a
 * series and point index into hint text. Each build takes the previous model as its first
 * argument, and that is how a user's choice of lines survives a redraw and how a chart stays
 * unchanged when there is nothing to draw. The fixture makes inputs either for one segment or for
 * a whole parameter. Builders may change the ratio's period and division while they work, so
 * several tests check that both are restored, even after an exception.
 */
#include "ChartBuilder.h"

#include "ChartHint.h"
#include "Cluster.h"
#include "ExampleProjectTest.h"
#include "Ratio.h"

#include <algorithm>

namespace {

class ChartDrawTest : public TExampleProjectTest {
protected:
  TRatio& Count() { return *Fin().RatioCount(); }
  TParameter& Manager() { return Column("Manager"); }
  TCluster& FirstManager() { return *Manager().Clusters().front(); }

  // Input for a chart of one segment, the first manager. Parameter is not set here, so SegmentKind
  // decides what is drawn.
  TChartInput SegmentInput(TChartStyle AKind) {
    TChartInput input;
    input.Segment = &FirstManager();
    input.SegmentKind = AKind;
    input.Ratio = &Count();
    input.BarType = TBarType::Month;
    input.OtherName = QStringLiteral("Others");
    return input;
  }
  // Starts from a segment input, so Segment stays set as well. A test that changes Parameter has
  // to change Segment too, to keep the two consistent.
  TChartInput ParameterInput(TChartStyle AKind) {
    TChartInput input = SegmentInput(TChartStyle::Line);
    input.Parameter = &Manager();
    input.ParameterKind = AKind;
    return input;
  }
  // Lists the series that really show something: switched on and holding points. Indexes come out
  // in ascending order, so expected lists must be written in that order too.
  static std::vector<int> ActiveSeries(const TChartModel& AModel) {
    std::vector<int> active;
    for (int i = 0; i < ChartSeriesCount; ++i)
      if (AModel.Series[i].Active && !AModel.Series[i].Points.empty())
        active.push_back(i);
    return active;
  }
};

TEST_F(ChartDrawTest, EveryKindDrawsItsSeriesAndLeavesTheRatioAsItWas) {
  struct TCase {
    bool Parameter;
    TChartStyle Kind;
    // An empty list stands for a number of lines that depends on the data. The test then asks for
    // at least two.
    std::vector<int> Active;
    bool LegendCheckBoxes;
  } cases[] = {
      {false, TChartStyle::Line, {FirstLineSeries}, false},
      {false, TChartStyle::CompareLines, {FirstLineSeries, ComparisonBaseSeries}, false},
      {true, TChartStyle::Pie, {PieSeries}, false},
      {true,
       TChartStyle::CompareHistogram,
       Fin().IsComparePeriods() ? std::vector{HistogramBaseSeries, HistogramCurrentSeries}
                                : std::vector{HistogramCurrentSeries},
       false},
      {true, TChartStyle::MultiLine, {}, true},
      {false, TChartStyle::MultiRatio, {FirstLineSeries}, true},
  };
  TRatio& count = Count();
  for (const TCase& c : cases) {
    const TChartInput input = c.Parameter ? ParameterInput(c.Kind) : SegmentInput(c.Kind);
    const TChartModel model = BuildChart(TChartModel::Empty({}, true), Fin(), input);
    EXPECT_EQ(model.Kind, c.Kind);
    if (!c.Active.empty()) {
      EXPECT_EQ(ActiveSeries(model), c.Active) << int(c.Kind);
    } else {
      EXPECT_GE(ActiveSeries(model).size(), 2u);
    }
    EXPECT_EQ(model.LegendCheckBoxes, c.LegendCheckBoxes);
    EXPECT_EQ(model.HideLegendEnabled, c.Kind != TChartStyle::Line);
    // The conditional applies to the whole && expression: pie and histogram expect 45, and all the
    // other kinds expect 0.
    EXPECT_EQ(model.Axes.LabelAngle, c.Parameter && c.Kind != TChartStyle::MultiLine ? 45 : 0);
    // Checked after every kind, because the same ratio object goes into the next build and a
    // leftover setting would distort it.
    EXPECT_EQ(count.RatioPeriod(), TRatioPeriod::Current);
    EXPECT_EQ(count.DividedBy(), TDivideByType::None);
  }
}

TEST_F(ChartDrawTest, KindCorrectionsDrawALine) {
  // A share chart of a segment without a parameter, and a comparison without a valid trend.
  TChartInput whole = SegmentInput(TChartStyle::Pie);
  // The segment of all deals belongs to no parameter, so a pie has nothing to divide it among.
  whole.Segment = &Fin().All();
  TChartInput noTrend = SegmentInput(TChartStyle::CompareLines);
  noTrend.IsTrendValid = false;
  for (const TChartInput& input : {whole, noTrend}) {
    const TChartModel model = BuildChart(TChartModel::Empty({}, true), Fin(), input);
    EXPECT_EQ(model.Kind, TChartStyle::Line);
    EXPECT_EQ(ActiveSeries(model), std::vector<int>{FirstLineSeries});
  }
}

TEST_F(ChartDrawTest, NoSegmentOrNoRatioLeavesTheChartAsItWas) {
  TChartModel previous = TChartModel::Empty({}, true);
  // The title marks the previous model: it comes back only if BuildChart returns that model
  // instead of starting a new one.
  previous.Title = QStringLiteral("kept");
  TChartInput noSegment = SegmentInput(TChartStyle::Line);
  noSegment.Segment = nullptr;
  TChartInput noRatio = SegmentInput(TChartStyle::Line);
  noRatio.Ratio = nullptr;
  for (const TChartInput& input : {noSegment, noRatio})
    EXPECT_EQ(BuildChart(previous, Fin(), input).Title, "kept");
}

TEST_F(ChartDrawTest, TitleNamesFilterSelectionAndRatioEscaped) {
  FirstManager().SetName(QStringLiteral("<b>x</b>"));
  TChartInput input = SegmentInput(TChartStyle::Line);
  input.FilterName = QStringLiteral("Won & lost");
  // The order is filter, colon, selection, dash, ratio. Each part is escaped, so markup in a name
  // shows as text. Without a filter name, as in the next check, the colon goes too.
  EXPECT_EQ(BuildChart({}, Fin(), input).Title,
            "Won &amp; lost: &lt;b&gt;x&lt;/b&gt; - " + Count().Name().toHtmlEscaped());
  EXPECT_EQ(BuildChart({}, Fin(), ParameterInput(TChartStyle::Pie)).Title,
            "Manager - " + Count().Name().toHtmlEscaped());
}

TEST_F(ChartDrawTest, MultiLinesKeepTheUsersChoiceForTheSameParameterOnly) {
  Manager().Clusters().front()->SetName(QStringLiteral("<b>Anna</b> & a name longer than a line"));
  const TChartInput input = ParameterInput(TChartStyle::MultiLine);
  TChartModel model = BuildChart(TChartModel::Empty({}, true), Fin(), input);
  ASSERT_EQ(model.Kind, TChartStyle::MultiLine);
  EXPECT_TRUE(model.LegendCheckBoxes);
  EXPECT_EQ(model.MultiLineParameter, &Manager());
  // Lines are capped at ChartSeriesCount - 3, however many segments the parameter has. Line i sits
  // at FirstLineSeries + i and carries segment i in its tag.
  const size_t lines = std::min<size_t>(Manager().Clusters().size(), ChartSeriesCount - 3);
  ASSERT_GE(lines, 2u);
  for (size_t i = 0; i < lines; ++i) {
    const TChartSeries& line = model.Series[FirstLineSeries + i];
    EXPECT_TRUE(line.Active);
    EXPECT_EQ(line.TagNumber & ChartTagMultiLine, ChartTagMultiLine);
    EXPECT_EQ(std::get<TCluster*>(line.Tag), Manager().Clusters()[i]);
  }

  // Names from data: escaped for the legend, plain for the hint.
  EXPECT_EQ(model.Series[FirstLineSeries].Name, Manager().Clusters().front()->Name().left(27));
  // The name is cut to 27 characters first and escaped afterwards, here from "<b>Anna</b> & a name
  // longer". The other order could cut an escape such as &amp; in half.
  EXPECT_EQ(model.Series[FirstLineSeries].Title, model.Series[FirstLineSeries].Name.toHtmlEscaped());

  // The user switches the second line off: redrawing the same parameter keeps it off.
  model.Series[ComparisonBaseSeries].Active = false;
  // The switched-off line is remembered only in the model passed in, so the redraw must start from
  // model rather than from an empty one.
  const TChartModel again = BuildChart(model, Fin(), input);
  EXPECT_FALSE(again.Series[ComparisonBaseSeries].Active);
  EXPECT_TRUE(again.Series[FirstLineSeries].Active);

  // Another parameter, or another kind in between, starts with every line on.
  TChartInput stage = input;
  stage.Parameter = &Column("Stage");
  stage.Segment = stage.Parameter->Clusters().front();
  EXPECT_TRUE(BuildChart(model, Fin(), stage).Series[FirstLineSeries].Active);
  // The pie is built from the model with the line switched off, and the lines are then built from
  // the pie. The choice must not survive that detour.
  const TChartModel pie = BuildChart(model, Fin(), ParameterInput(TChartStyle::Pie));
  EXPECT_TRUE(BuildChart(pie, Fin(), input).Series[ComparisonBaseSeries].Active);
}

TEST_F(ChartDrawTest, MultiRatiosShowTheListedRatiosAndOfferTheOthers) {
  TChartInput input = SegmentInput(TChartStyle::MultiRatio);
  const std::shared_ptr<TRatio> found = Fin().FindRatio(QStringLiteral("Sum"));
  ASSERT_TRUE(found);
  TRatio& sum = *found;
  // The unknown name must neither fail the build nor take a series: the first line is Sum, and the
  // loop below allows no other active one.
  input.ChartRatios = {sum.Name(), QStringLiteral("No such ratio")};
  const TChartModel model = BuildChart(TChartModel::Empty({}, true), Fin(), input);
  ASSERT_EQ(model.Kind, TChartStyle::MultiRatio);
  EXPECT_TRUE(model.LegendCheckBoxes);
  EXPECT_TRUE(model.LegendVisible);
  const TChartSeries& listed = model.Series[FirstLineSeries];
  EXPECT_EQ(std::get<TRatio*>(listed.Tag), &sum);
  EXPECT_TRUE(listed.Active);
  for (int i = FirstLineSeries + 1; i < ChartSeriesCount; ++i) {
    const TChartSeries& offered = model.Series[i];
    // A series without a tag offers no ratio. Skipping it also keeps std::get<TRatio*> from
    // throwing on the empty variant.
    if (std::holds_alternative<std::monostate>(offered.Tag))
      continue;
    EXPECT_FALSE(offered.Active) << i;
    EXPECT_TRUE(offered.InLegend);
    EXPECT_EQ(std::get<TRatio*>(offered.Tag)->RatioPeriod(), TRatioPeriod::Current);
    EXPECT_NE(std::get<TRatio*>(offered.Tag), &sum);
  }

  // Without a listed ratio the chart's own ratio is drawn.
  input.ChartRatios.clear();
  const TChartModel own = BuildChart(TChartModel::Empty({}, true), Fin(), input);
  EXPECT_EQ(std::get<TRatio*>(own.Series[FirstLineSeries].Tag), &Count());
  EXPECT_TRUE(own.Series[FirstLineSeries].Active);
}

TEST_F(ChartDrawTest, AFailingComputationLeavesTheRatioAsItWas) {
  // Summing the manager column, which holds names, makes the calculation throw partway through a
  // build. Share differs from the None that the example's own ratio has, so a reset to None
  // instead of a true restore would be noticed.
  TRatio failing(&Fin());
  failing.SetName(QStringLiteral("Sum of names"));
  failing.SetRatioType(TRatioType::Sum);
  failing.SetUserSumParameter(&Manager());
  failing.SetRatioPeriod(TRatioPeriod::Current);
  failing.SetDividedBy(TDivideByType::Share);
  for (const TChartStyle kind : {TChartStyle::CompareLines, TChartStyle::Line}) {
    TChartInput input = SegmentInput(kind);
    input.Ratio = &failing;
    EXPECT_THROW(BuildChart({}, Fin(), input), Exception);
    EXPECT_EQ(failing.RatioPeriod(), TRatioPeriod::Current);
    EXPECT_EQ(failing.DividedBy(), TDivideByType::Share);
  }
  // These kinds draw a whole parameter, so they need the other input and get their own loop.
  for (const TChartStyle kind : {TChartStyle::Pie, TChartStyle::CompareHistogram}) {
    TChartInput input = ParameterInput(kind);
    input.Ratio = &failing;
    EXPECT_THROW(BuildChart({}, Fin(), input), Exception);
    EXPECT_EQ(failing.RatioPeriod(), TRatioPeriod::Current);
    EXPECT_EQ(failing.DividedBy(), TDivideByType::Share);
  }
}

// --- Hover hint ---------------------------------------------------------------------------------

TEST_F(ChartDrawTest, HintOfALinePointIsTheKernelsPointHint) {
  const TChartModel model =
      BuildChart(TChartModel::Empty({}, true), Fin(), SegmentInput(TChartStyle::CompareLines));
  TChartHintContext context{&Count(), &FirstManager(), false};
  const TChartSeries& base = model.Series[ComparisonBaseSeries];
  ASSERT_FALSE(base.Points.empty());
  const int last = int(base.Points.size()) - 1;
  const auto hint = ChartHint(model, {ComparisonBaseSeries, last}, context);
  ASSERT_TRUE(hint);
  std::vector<THintData> rows;
  // The expected hint is computed directly for the same point, with Base as the period because the
  // hovered series is the base line.
  const QString header = FirstManager().FillHintNew(&Count(), TRatioPeriod::Base, rows, last,
                                                    model.Axes.DateFormat, true, false);
  EXPECT_EQ(hint->Header, header);
  ASSERT_EQ(hint->Rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(hint->Rows[i].Value, rows[i].Value);

  // No point outside a series.
  EXPECT_FALSE(ChartHint(model, {ComparisonBaseSeries, last + 1}, context));
  // Point indexes run from 0 to last and series indexes end before ChartSeriesCount. The histogram
  // series exists but has no points in a line chart, so index 0 is out of range there as well.
  EXPECT_FALSE(ChartHint(model, {ComparisonBaseSeries, -1}, context));
  EXPECT_FALSE(ChartHint(model, {ChartSeriesCount, 0}, context));
  EXPECT_FALSE(ChartHint(model, {HistogramCurrentSeries, 0}, context));
}

TEST_F(ChartDrawTest, HintOfABarIsItsSegmentsRowAndMultiLinesAddTheirValues) {
  const TChartModel bars =
      BuildChart(TChartModel::Empty({}, true), Fin(), ParameterInput(TChartStyle::CompareHistogram));
  // No segment is given: for a bar, the hint has to find it through the model's Segments, where
  // bar 0 is the first entry.
  TChartHintContext context{&Count(), nullptr, true};
  ASSERT_FALSE(bars.Segments.empty());
  const auto bar = ChartHint(bars, {HistogramCurrentSeries, 0}, context);
  ASSERT_TRUE(bar);
  std::vector<THintData> rows;
  EXPECT_EQ(bar->Header, bars.Segments.front()->FillRateHint(rows, TRatioPeriod::Current));
  EXPECT_EQ(bar->Rows.size(), rows.size());

  const TChartModel lines =
      BuildChart(TChartModel::Empty({}, true), Fin(), ParameterInput(TChartStyle::MultiLine));
  const auto point = ChartHint(lines, {ComparisonBaseSeries, 0}, context);
  ASSERT_TRUE(point);
  int drawn = 0;
  // Counts the lines on show, each true adding one. The rows below assume these lines follow each
  // other without a gap from FirstLineSeries.
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i)
    drawn += lines.Series[i].Active && !lines.Series[i].Points.empty();
  // The hint may have further rows after the value lines, so this is only a lower bound.
  ASSERT_GE(int(point->Rows.size()), drawn);
  // The value lines come first, from the last series, the hovered one bold.
  for (int i = 0; i < drawn; ++i) {
    // With three lines drawn, row 0 is FirstLineSeries + 2, row 1 is FirstLineSeries + 1 and row 2
    // is FirstLineSeries. Values come from Points[0] because the hint was asked for point 0.
    const TChartSeries& series = lines.Series[FirstLineSeries + drawn - 1 - i];
    EXPECT_EQ(point->Rows[size_t(i)].Name, series.Name);
    EXPECT_EQ(point->Rows[size_t(i)].Value, ChartPointValueText(Count(), series.Points[0].Y));
    EXPECT_EQ(point->Rows[size_t(i)].Bold, FirstLineSeries + drawn - 1 - i == ComparisonBaseSeries);
  }
}

} // namespace
