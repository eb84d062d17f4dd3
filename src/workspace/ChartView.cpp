#include "ChartView.h"

#include "ovDateUtils.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double DonutHoleSize = 0.45;

// The kernel's date format letters as Qt's.
QString QtDateFormat(QString AFormat) {
  return AFormat.replace(QStringLiteral("mmm"), "MMM");
}

qint64 ChartMilliseconds(TDateTime ADate) {
  return DateTimeToQDateTime(ADate).toMSecsSinceEpoch();
}

// A left axis over AMinimum..AMaximum that starts at 0 when the maximum is above 0.
QValueAxis* LeftAxis(double AMinimum, double AMaximum, bool AMinimumZero) {
  auto* axis = new QValueAxis;
  axis->setGridLineVisible(false);
  axis->setRange(AMinimumZero && AMaximum > 0 ? std::min(0.0, AMinimum) : AMinimum, AMaximum);
  // Whole numbers on a few ticks: the kit's default prints every digit after the point.
  axis->applyNiceNumbers();
  axis->setLabelFormat(QStringLiteral("%.0f"));
  return axis;
}

// The finite range of the points of the active series among ASeries.
std::pair<double, double> ValueRange(const TChartModel& AModel,
                                     std::initializer_list<int> ASeries) {
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -minimum;
  for (const int index : ASeries) {
    const TChartSeries& series = AModel.Series[index];
    if (!series.Active)
      continue;
    for (const TChartPoint& point : series.Points)
      if (std::isfinite(point.Y)) {
        minimum = std::min(minimum, point.Y);
        maximum = std::max(maximum, point.Y);
      }
  }
  return minimum <= maximum ? std::pair{minimum, maximum} : std::pair{0.0, 1.0};
}

} // namespace

TChartView::TChartView(QWidget* AParent) : QChartView(AParent) {
  setRenderHint(QPainter::Antialiasing);
  chart()->legend()->setAlignment(Qt::AlignRight);
  chart()->setBackgroundRoundness(0);
}

void TChartView::Show(const TChartModel& AModel) {
  QChart* target = chart();
  target->removeAllSeries();
  for (QAbstractAxis* axis : target->axes())
    target->removeAxis(axis);
  target->setTitle(AModel.Title);
  target->legend()->setVisible(AModel.LegendVisible);
  AddBars(AModel);
  if (const TChartSeries& pie = AModel.Series[PieSeries]; pie.Active && !pie.Points.empty())
    AddPie(pie);
  AddLines(AModel);
}

void TChartView::AddBars(const TChartModel& AModel) {
  auto* bars = new QBarSeries;
  QStringList categories;
  for (const int index : {HistogramBaseSeries, HistogramCurrentSeries}) {
    const TChartSeries& source = AModel.Series[index];
    if (!source.Active || source.Points.empty())
      continue;
    auto* set = new QBarSet(source.Title);
    set->setColor(QColor::fromRgba(source.Color));
    for (const TChartPoint& point : source.Points)
      set->append(point.Y);
    bars->append(set);
    if (categories.isEmpty())
      for (const TChartPoint& point : source.Points)
        categories << point.Label;
  }
  if (bars->count() == 0) {
    delete bars;
    return;
  }
  chart()->addSeries(bars);
  auto* axisX = new QBarCategoryAxis;
  axisX->append(categories);
  axisX->setLabelsAngle(AModel.Axes.LabelAngle);
  chart()->addAxis(axisX, Qt::AlignBottom);
  bars->attachAxis(axisX);
  const auto [minimum, maximum] = ValueRange(AModel, {HistogramBaseSeries, HistogramCurrentSeries});
  QValueAxis* axisY = LeftAxis(minimum, maximum, AModel.Axes.LeftMinimumZero);
  chart()->addAxis(axisY, Qt::AlignLeft);
  bars->attachAxis(axisY);
}

void TChartView::AddPie(const TChartSeries& ASeries) {
  auto* pie = new QPieSeries;
  pie->setHoleSize(DonutHoleSize);
  pie->setName(ASeries.Title);
  for (const TChartPoint& point : ASeries.Points)
    pie->append(point.Label, point.Y);
  chart()->addSeries(pie);
}

void TChartView::AddLines(const TChartModel& AModel) {
  QDateTimeAxis* axisX = nullptr;
  QValueAxis* axisY = nullptr;
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i) {
    const TChartSeries& source = AModel.Series[i];
    if (!source.Active || source.Points.empty())
      continue;
    if (!axisX) {
      axisX = new QDateTimeAxis;
      axisX->setFormat(QtDateFormat(AModel.Axes.DateFormat));
      axisX->setLabelsAngle(AModel.Axes.LabelAngle);
      chart()->addAxis(axisX, Qt::AlignBottom);
      const auto [minimum, maximum] = ValueRange(AModel, {3, 4, 5, 6, 7, 8, 9});
      axisY = LeftAxis(minimum, maximum, AModel.Axes.LeftMinimumZero);
      chart()->addAxis(axisY, Qt::AlignLeft);
    }
    auto* line = new QLineSeries;
    line->setName(source.Title);
    QPen pen(QColor::fromRgba(source.Color));
    pen.setWidth(2);
    if (source.Dotted)
      pen.setStyle(Qt::DotLine);
    line->setPen(pen);
    for (const TChartPoint& point : source.Points)
      line->append(static_cast<qreal>(ChartMilliseconds(point.X)), point.Y);
    chart()->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
    if (!source.InLegend)
      for (QLegendMarker* marker : chart()->legend()->markers(line))
        marker->setVisible(false);
  }
}
