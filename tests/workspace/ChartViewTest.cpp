/*
 * Checks the chart view against real Qt Charts objects: a model goes in through Show, and the
 * tests read back the series, axes, legend and scene items it produced. Sizes and positions exist
 * only after layout, so tests that depend on them resize and show the widget and process events
 * first. The hover fixture records what the view asks of its hint source and what it passes to its
 * callbacks, with mouse and series events fed in by direct calls.
 */
#include "ChartView.h"

#include "ValueTexts.h"
#include "ovDateUtils.h"

#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

TChartModel LineModel() {
  TChartModel model = TChartModel::Empty({}, true);
  // The title is escaped already, as ChartTitle returns it, and the view must pass it on without
  // escaping it a second time.
  model.Title = QStringLiteral("&lt;b&gt;x&lt;/b&gt; - Count");
  model.Axes.DateFormat = DateAxisFormat(TBarType::Month).Format;
  TChartSeries& line = model.Series[FirstLineSeries];
  line.Points = DatedLinePoints({45000, 45030, 45060}, {3, 5, 4});
  line.Title = QStringLiteral("Moscow");
  line.Active = line.InLegend = true;
  model.LegendVisible = true;
  return model;
}

TEST(ChartView, DrawsEachKindOfTheModelAndReplacesTheLastOne) {
  TChartView view;
  view.Show(LineModel());
  const QChart* chart = view.chart();
  EXPECT_EQ(chart->title(), "&lt;b&gt;x&lt;/b&gt; - Count");
  ASSERT_EQ(chart->series().size(), 1);
  auto* line = qobject_cast<QLineSeries*>(chart->series().front());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->count(), 3);
  EXPECT_EQ(line->color(), QColor::fromRgba(0xffe7b13b));
  auto* dates = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_TRUE(dates);
  EXPECT_EQ(dates->format(), "MMM yyyy");
  auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_TRUE(values);
  // The lowest value is 3, yet the axis starts at 0.
  EXPECT_EQ(values->min(), 0);
  EXPECT_TRUE(chart->legend()->isVisible());

  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"A", 5, 2.0, "5", "2"}, {"B", 3, 1.0, "3", "1"}});
  view.Show(histogram);
  // The chart is fetched again after each Show, so the test does not rely on the old pointer.
  chart = view.chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart->series().front());
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->count(), 2);
  // The count above is of bar sets, one for base and one for current values, not of bars. The
  // current set comes second, so its first value is the 5 of A.
  EXPECT_EQ(bars->barSets().at(1)->at(0), 5);
  EXPECT_EQ(chart->axes().size(), 2);

  TChartModel pie = TChartModel::Empty({}, true);
  FillPie(pie, {{"A", 5, "50%"}, {"B", 5, "50%"}}, "Others");
  view.Show(pie);
  chart = view.chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* donut = qobject_cast<QPieSeries*>(chart->series().front());
  ASSERT_TRUE(donut);
  EXPECT_EQ(donut->count(), 2);
  EXPECT_GT(donut->holeSize(), 0);
  EXPECT_TRUE(chart->axes().isEmpty());
}

TEST(ChartView, SmallSlicesSideBySideShowOnlyTheMarksThatFit) {
  TChartModel pie = TChartModel::Empty({}, true);
  FillPie(pie,
          {{"Total", 60, "60%"},
           {"Last year", 33, "33%"},
           {"Previous month", 3, "3%"},
           {"Last month", 2.5, "2.5%"},
           {"Last week", 1.5, "1.5%"}},
          "Others");
  TChartView view;
  view.resize(900, 400);
  // show() is the widget's own method and puts it on screen, while Show takes the model. The marks
  // depend on the laid-out size, so events are processed before they are read.
  view.show();
  view.Show(pie);
  QApplication::processEvents();
  const auto* donut = qobject_cast<QPieSeries*>(view.chart()->series().front());
  ASSERT_TRUE(donut);
  std::vector<bool> shown;
  for (const QPieSlice* slice : donut->slices())
    shown.push_back(slice->isLabelVisible());
  // The same shares and outcome as in the PieMarksShown cases, here with the mark height taken
  // from the real view. Five entries also mean that no slice was merged into Others.
  EXPECT_EQ(shown, std::vector<bool>({true, true, true, false, false}));
}

TEST(ChartView, TurnedBarLabelsAreWholeInATallChartAndCutInALowOne) {
  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"Day before, 12/30/2024", 5, std::nullopt, "5", ""},
                            {"Last day, 12/31/2024", 3, std::nullopt, "3", ""}});
  histogram.Axes.LabelAngle = 45;
  TChartView view;
  view.resize(900, 500);
  view.show();
  view.Show(histogram);
  QApplication::processEvents();
  // The axis list is taken once and read again after the resize, so the view must adjust the
  // existing axis and not replace it.
  const auto axes = view.chart()->axes(Qt::Horizontal);
  ASSERT_EQ(axes.size(), 1);
  EXPECT_FALSE(axes.front()->truncateLabels());
  view.resize(900, 150);
  QApplication::processEvents();
  EXPECT_TRUE(axes.front()->truncateLabels());
}

TEST(ChartView, TheValueAxisNamesItsTicksWithShortNumbers) {
  TChartView view;
  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"A", 1.5e8, std::nullopt, "", ""}, {"B", 3e7, std::nullopt, "", ""}});
  view.Show(histogram);
  auto* values = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Vertical).value(0));
  ASSERT_TRUE(values);
  const QStringList labels = values->categoriesLabels();
  ASSERT_GE(labels.size(), 2);
  EXPECT_EQ(labels.front(), "0");
  // The short number may end in a space, which the axis label does not have, hence the trimming.
  EXPECT_EQ(labels.back(), FormatShortNumber(values->max()).trimmed());
  EXPECT_LE(values->min(), 0);
  EXPECT_GE(values->max(), 1.5e8);
  for (const QString& label : labels)
    EXPECT_LE(label.size(), 7) << label.toStdString();
}

} // namespace

namespace {

// A chart view on screen with a line model, recording the hints it hands on.
class ChartViewHoverTest : public testing::Test {
protected:
  void SetUp() override {
    FView.resize(800, 500);
    // The source echoes the point it was asked about, so FAsked counts the questions and FShown
    // the hints that reached the callback.
    FView.SetHintSource([this](const TChartHover& APoint) -> std::optional<TChartHint> {
      FAsked.push_back(APoint);
      return TChartHint{QStringLiteral("header"), {}, APoint};
    });
    FView.SetHintCallbacks(
        [this](const TChartHint& AHint, const QPoint&, int ACallout) {
          FShown.push_back(AHint.Point);
          FCallout = ACallout;
        },
        [this] { ++FHidden; });
    FView.show();
    FView.Show(LineModel());
    QApplication::processEvents();
  }
  // Turns a model point into view pixels. The date axis counts milliseconds since the epoch, so
  // the day number is converted first. The first series serves for any ASeries because the lines
  // share their axes.
  QPoint PointOnScreen(int ASeries, int AIndex) {
    const TChartPoint& point = FView.Model().Series[ASeries].Points[size_t(AIndex)];
    QAbstractSeries* line = FView.chart()->series().front();
    const QPointF at = FView.chart()->mapToPosition(
        QPointF(qreal(DateTimeToQDateTime(point.X).toMSecsSinceEpoch()), point.Y), line);
    return FView.mapFromScene(at);
  }

  TChartView FView;
  std::vector<TChartHover> FAsked;
  std::vector<TChartHover> FShown;
  // Starts at -1 so that a callout never reported differs from the 0 given for bars and the 10
  // given for lines.
  int FCallout = -1;
  int FHidden = 0;
};

TEST_F(ChartViewHoverTest, TheNearestPointOfALineIsHintedOnceWithACallout) {
  FView.MouseMoveTo(PointOnScreen(FirstLineSeries, 1) + QPoint(3, 0));
  ASSERT_EQ(FShown.size(), 1u);
  EXPECT_EQ(FShown[0].Series, FirstLineSeries);
  EXPECT_EQ(FShown[0].Index, 1);
  EXPECT_EQ(FCallout, 10);
  // Moving within the same point asks again for nothing.
  FView.MouseMoveTo(PointOnScreen(FirstLineSeries, 1) + QPoint(-2, 0));
  EXPECT_EQ(FAsked.size(), 1u);
  FView.MouseMoveTo(PointOnScreen(FirstLineSeries, 2));
  ASSERT_EQ(FShown.size(), 2u);
  EXPECT_EQ(FShown[1].Index, 2);

  // Outside the plotting rectangle the hint goes away.
  FView.MouseMoveTo(QPoint(1, 1));
  EXPECT_EQ(FHidden, 1);
  EXPECT_FALSE(FView.PlotRect().contains(QPointF(1, 1)));
}

TEST_F(ChartViewHoverTest, ABarOutsideItsSeriesReadsNothing) {
  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"A", 5, std::nullopt, "5", ""}, {"B", 3, std::nullopt, "3", ""}});
  FView.Show(histogram);
  QApplication::processEvents();
  const QPoint inside = FView.PlotRect().center().toPoint();
  // Index 7 lies outside the two bars, so the source must not even be asked. For bars the index
  // comes from SeriesEntered, which is why the middle of the plot will do as the mouse position.
  FView.SeriesEntered(HistogramCurrentSeries, 7);
  FView.MouseMoveTo(inside);
  EXPECT_TRUE(FAsked.empty());

  FView.SeriesEntered(HistogramCurrentSeries, 1);
  FView.MouseMoveTo(inside);
  ASSERT_EQ(FShown.size(), 1u);
  EXPECT_EQ(FShown[0].Series, HistogramCurrentSeries);
  EXPECT_EQ(FShown[0].Index, 1);
  EXPECT_EQ(FCallout, 0);
  FView.SeriesLeft(HistogramCurrentSeries);
  EXPECT_EQ(FHidden, 1);
}

TEST_F(ChartViewHoverTest, BarMarksShowTheModelsTextsAboveTheirBars) {
  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"A", 5, 2.0, "five", "two"}, {"B", 3, 1.0, "three", "one"}});
  FView.Show(histogram);
  QApplication::processEvents();
  std::vector<QString> marks;
  // Graphics items are not all QObjects, so dynamic_cast picks out the simple texts. The scene's
  // order says nothing about the bars, so the texts are sorted before comparing.
  for (QGraphicsItem* item : FView.scene()->items())
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
      marks.push_back(text->text());
  std::sort(marks.begin(), marks.end());
  EXPECT_EQ(marks, (std::vector<QString>{"five", "one", "three", "two"}));
}

TEST_F(ChartViewHoverTest, LegendSwitchesAMultiLineOnAndOff) {
  TChartModel model = LineModel();
  model.Series[ComparisonBaseSeries].Points = model.Series[FirstLineSeries].Points;
  // Active stays false, so this line begins switched off but is still listed in the legend.
  model.Series[ComparisonBaseSeries].InLegend = true;
  model.LegendCheckBoxes = true;
  FView.Show(model);
  QApplication::processEvents();
  std::vector<std::pair<int, bool>> changes;
  QObject::connect(&FView, &TChartView::SeriesVisibilityChanged,
                   [&](int ASeries, bool AActive) { changes.emplace_back(ASeries, AActive); });
  ASSERT_EQ(FView.chart()->series().size(), 2);
  auto* hidden = qobject_cast<QLineSeries*>(FView.chart()->series().at(1));
  ASSERT_TRUE(hidden);
  // The line is switched off by a fully transparent pen and stays in the chart. Hiding the series
  // itself would make Qt hide its legend marker too, leaving nothing to click.
  EXPECT_EQ(hidden->pen().color().alpha(), 0);
  const QList<QLegendMarker*> markers = FView.chart()->legend()->markers(hidden);
  ASSERT_EQ(markers.size(), 1);
  EXPECT_TRUE(markers.front()->isVisible());
  // Emitting the marker's signal stands in for a mouse click. One click must change the pen, the
  // model's Active flag and report the change exactly once.
  emit markers.front()->clicked();
  EXPECT_EQ(hidden->pen().color().alpha(), 255);
  EXPECT_TRUE(FView.Model().Series[ComparisonBaseSeries].Active);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{ComparisonBaseSeries, true}}));
}

} // namespace
