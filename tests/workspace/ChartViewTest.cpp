#include "ChartView.h"

#include <QBarSeries>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

TChartModel LineModel() {
  TChartModel model = TChartModel::Empty({}, true);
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
  QChart* chart = view.chart();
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
  EXPECT_EQ(values->min(), 0);
  EXPECT_TRUE(chart->legend()->isVisible());

  TChartModel histogram = TChartModel::Empty({}, true);
  FillHistogram(histogram, {{"A", 5, 2.0, "5", "2"}, {"B", 3, 1.0, "3", "1"}});
  view.Show(histogram);
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart->series().front());
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->count(), 2);
  EXPECT_EQ(bars->barSets().at(1)->at(0), 5);
  EXPECT_EQ(chart->axes().size(), 2);

  TChartModel pie = TChartModel::Empty({}, true);
  FillPie(pie, {{"A", 5, "50%"}, {"B", 5, "50%"}}, "Others");
  view.Show(pie);
  ASSERT_EQ(chart->series().size(), 1);
  auto* donut = qobject_cast<QPieSeries*>(chart->series().front());
  ASSERT_TRUE(donut);
  EXPECT_EQ(donut->count(), 2);
  EXPECT_GT(donut->holeSize(), 0);
  EXPECT_TRUE(chart->axes().isEmpty());
}

} // namespace
