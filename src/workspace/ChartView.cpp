/*
 * Turns a TChartModel into Qt Charts series, axes and scene items, and maps mouse movement back to
 * points of the model. Show copies the model, replaces the QChart and adds bars, donut and lines
 * in turn, filling FDrawn and FBarSets, through which the later steps find what was drawn. A
 * change of the plot area places marks, labels and the enlarged marker again. Hover signals of the
 * series record where the mouse is; MouseMoveTo then picks the point and asks for its hint.
 */
#include "ChartView.h"

#include "ValueTexts.h"
#include "ovDateUtils.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Qt counts the hole against the same rectangle as the pie's own size, so the ring is what lies
// between the two.
constexpr double DonutHoleSize = 0.45;
constexpr int LineWidth = 2;
constexpr qreal PointMarkerSize = 7;
constexpr qreal EnlargedMarkerSize = 12;
// Lines other than the one under the mouse are drawn 80 % transparent.
constexpr int FadedLineAlpha = 51;
constexpr int LineCalloutLength = 10;
const QPoint BarHintOffset(10, 3);
const QColor HiddenLegendLabel(Qt::gray);

// The kernel's date format letters as Qt's.
QString QtDateFormat(QString AFormat) {
  // In a Qt format lower-case m stands for minutes and upper-case M for months: dd mmm yyyy
  // becomes dd MMM yyyy.
  return AFormat.replace(QStringLiteral("mmm"), "MMM");
}

// A Qt date axis counts in milliseconds since the epoch, so dates are drawn in that unit;
// ChartDate is the way back for a position under the mouse.
qint64 ChartMilliseconds(TDateTime ADate) {
  return DateTimeToQDateTime(ADate).toMSecsSinceEpoch();
}

TDateTime ChartDate(qreal AMilliseconds) {
  return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(std::llround(AMilliseconds)));
}

// A left axis over AMinimum..AMaximum that starts at 0 when the maximum is above 0, its ticks
// labelled with short numbers ("150 M" rather than every digit).
QValueAxis* LeftAxis(double AMinimum, double AMaximum, bool AMinimumZero) {
  auto* axis = new QCategoryAxis;
  axis->setGridLineVisible(false);
  // With AMinimumZero, values 20..90 give 0..90, -5..90 stays as it is, and a range wholly below 0
  // is left alone.
  axis->setRange(AMinimumZero && AMaximum > 0 ? std::min(0.0, AMinimum) : AMinimum, AMaximum);
  // This widens the range to round numbers and picks the tick count, which is why both are read
  // back from the axis below.
  axis->applyNiceNumbers();
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const double minimum = axis->min();
  const double maximum = axis->max();
  const int ticks = std::max(2, axis->tickCount());
  // The ticks include both ends: 0..100 with 5 ticks gives a step of 25.
  const double step = (maximum - minimum) / (ticks - 1);
  // A category ends above where the one before ends: the first one starts below the minimum.
  axis->setStartValue(minimum - step);
  for (int i = 0; i < ticks; ++i) {
    const double value = minimum + i * step;
    // Adding up steps can leave a tiny remainder where 0 is meant; a tick nearer to 0 than half a
    // step is labelled 0 but keeps its computed place.
    axis->append(FormatShortNumber(std::abs(value) < step / 2 ? 0 : value).trimmed(), value);
  }
  axis->setRange(minimum, maximum);
  return axis;
}

QAbstractAxis* DateAxis(const QString& AFormat) {
  auto* axis = new QDateTimeAxis;
  axis->setFormat(QtDateFormat(AFormat));
  return axis;
}

// The points' labels at their indexes, at most MaxIndexLabels of them.
QAbstractAxis* IndexAxis(const std::vector<TChartPoint>& APoints) {
  constexpr size_t MaxIndexLabels = 12;
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Rounded up so that the limit holds: 12 points give step 1, 13 give step 2 with 7 labels, 25
  // give step 3 with 9 labels.
  const size_t step = std::max<size_t>(1, (APoints.size() + MaxIndexLabels - 1) / MaxIndexLabels);
  for (size_t i = 0; i < APoints.size(); i += step)
    axis->append(APoints[i].Label, static_cast<qreal>(i));
  // A single point would make the range 0..0, so the end is at least 1.
  axis->setRange(0, std::max<qreal>(1, static_cast<qreal>(APoints.size()) - 1));
  return axis;
}

// A line switched off still counts as drawn when its legend entry can switch it on again.
bool IsDrawnLine(const TChartModel& AModel, int AIndex) {
  const TChartSeries& series = AModel.Series[AIndex];
  return !series.Points.empty() && (series.Active || (AModel.LegendCheckBoxes && series.InLegend));
}

// The finite range of the points of the drawn series among ASeries.
std::pair<double, double> ValueRange(const TChartModel& AModel, int AFirst, int ALast) {
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -minimum;
  for (int index = AFirst; index <= ALast; ++index) {
    const TChartSeries& series = AModel.Series[index];
    // Bars count only while active. A hidden line that can be switched on is included, so the axis
    // already has room for it when it appears.
    if (!series.Active && !(index >= FirstLineSeries && IsDrawnLine(AModel, index)))
      continue;
    for (const TChartPoint& point : series.Points)
      if (std::isfinite(point.Y)) {
        minimum = std::min(minimum, point.Y);
        maximum = std::max(maximum, point.Y);
      }
  }
  // Without a finite value the minimum stays at plus infinity and the maximum at minus infinity;
  // 0..1 then gives the axis a span.
  return minimum <= maximum ? std::pair{minimum, maximum} : std::pair{0.0, 1.0};
}

void SetLineAlpha(QLineSeries* ALine, int AAlpha) {
  QPen pen = ALine->pen();
  QColor colour = pen.color();
  colour.setAlpha(AAlpha);
  pen.setColor(colour);
  ALine->setPen(pen);
}

// A line switched off stays in the chart, transparent, so that its legend entry stays too.
void SetLineShown(QLineSeries* ALine, bool AShown) {
  SetLineAlpha(ALine, AShown ? 255 : 0);
}

void HideLegendMarkers(QChart* AChart, QAbstractSeries* ASeries) {
  for (QLegendMarker* marker : AChart->legend()->markers(ASeries))
    marker->setVisible(false);
}

} // namespace

TChartView::TChartView(QWidget* AParent) : QChartView(AParent) {
  setRenderHint(QPainter::Antialiasing);
  // Lets move events arrive while no button is held.
  setMouseTracking(true);
  // The chart kit places points in scene coordinates: the marks and tools drawn over the chart
  // are items of the scene.
  FCursorLine = new QGraphicsLineItem;
  FCursorLine->setPen(QPen(Qt::gray, LineWidth, Qt::DashLine));
  // The line lies above the bar marks (5) and below the enlarged marker (11).
  FCursorLine->setZValue(10);
  FCursorLine->hide();
  scene()->addItem(FCursorLine);
  FEnlargedMarker = new QGraphicsEllipseItem;
  FEnlargedMarker->setZValue(11);
  FEnlargedMarker->hide();
  scene()->addItem(FEnlargedMarker);
  NewChart();
}

void TChartView::NewChart() {
  // A chart the kit filled before keeps drawings of removed axes: each model gets a fresh one.
  QChart* previous = chart();
  auto* fresh = new QChart;
  fresh->legend()->setAlignment(Qt::AlignRight);
  fresh->setBackgroundRoundness(0);
  fresh->setAcceptHoverEvents(true);
  setChart(fresh);
  // setChart releases the previous chart to the caller, so it is deleted here with its series and
  // axes. Pointers to them must be cleared before NewChart runs, as Show does.
  delete previous;
  // The bar marks belong to the scene and not to the chart, so they would outlive it.
  qDeleteAll(FBarMarks);
  FBarMarks.clear();
  FCursorLine->hide();
  FEnlargedMarker->hide();
  FEnlarged.reset();
  // A new layout moves every point: the marks and the enlarged marker follow, the cursor line
  // waits for the mouse.
  connect(fresh, &QChart::plotAreaChanged, this, [this] {
    PlaceBarMarks();
    ShowPieMarks();
    FitBarLabels();
    // Passing the stored point again recomputes its position; an empty one keeps the marker
    // hidden.
    SetEnlargedMarker(FEnlarged);
    FCursorLine->hide();
  });
}

void TChartView::SetHintCallbacks(TShowChartHint AShow, THideChartHint AHide) {
  FShowHint = std::move(AShow);
  FHideHint = std::move(AHide);
}

void TChartView::Show(const TChartModel& AModel) {
  HideHint();
  FEntered = -1;
  FBarIndex = -1;
  // Cleared before NewChart deletes the old series: a layout change reaches PlaceBarMarks and
  // ShowPieMarks, which follow these pointers.
  FDrawn.fill(nullptr);
  FBarSets.fill(nullptr);
  // Copied before anything is drawn, because the drawing steps and the signal handlers look series
  // up in FModel by index.
  FModel = AModel;
  NewChart();
  chart()->setTitle(AModel.Title);
  chart()->legend()->setVisible(AModel.LegendVisible);
  AddBars();
  if (const TChartSeries& pie = AModel.Series[PieSeries]; pie.Active && !pie.Points.empty())
    AddPie();
  AddLines();
  ConnectLegend();
  // The marks need mapped positions, so they are placed once the series have their axes.
  PlaceBarMarks();
}

// Both histogram series become sets of one QBarSeries, so that their bars share categories. FDrawn
// then holds the same series for both, and FBarSets tells them apart. The category labels come
// from the first set that is drawn.
void TChartView::AddBars() {
  auto* bars = new QBarSeries;
  QStringList categories;
  for (const int index : {HistogramBaseSeries, HistogramCurrentSeries}) {
    const TChartSeries& source = FModel.Series[index];
    if (!source.Active || source.Points.empty())
      continue;
    auto* set = new QBarSet(source.Title);
    set->setColor(QColor::fromRgba(source.Color));
    set->setBorderColor(QColor::fromRgba(source.Color));
    for (const TChartPoint& point : source.Points)
      set->append(point.Y);
    bars->append(set);
    FBarSets[index] = set;
    FDrawn[index] = bars;
    if (categories.isEmpty())
      for (const TChartPoint& point : source.Points)
        categories << point.Label;
    if (source.MarksVisible)
      for (const TChartPoint& point : source.Points) {
        auto* mark = new QGraphicsSimpleTextItem(point.MarkText);
        scene()->addItem(mark);
        mark->setBrush(chart()->titleBrush());
        QFont font = mark->font();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        mark->setFont(font);
        mark->setZValue(5);
        // Marks are stored set by set in point order; PlaceBarMarks pairs them with the bars by
        // that order alone.
        FBarMarks.push_back(mark);
      }
  }
  if (bars->count() == 0) {
    // The series has not been handed to the chart yet, so it is still owned here.
    delete bars;
    return;
  }
  chart()->addSeries(bars);
  // One bar series has a legend marker per set, so the entry to hide is found by its label.
  for (const int index : {HistogramBaseSeries, HistogramCurrentSeries})
    if (FBarSets[index] && !FModel.Series[index].InLegend)
      for (QLegendMarker* marker : chart()->legend()->markers(bars))
        if (marker->label() == FBarSets[index]->label())
          marker->setVisible(false);
  connect(bars, &QBarSeries::hovered, this, [this](bool AStatus, int AIndex, QBarSet* ASet) {
    // The signal names the set, from which the model's series index is recovered.
    const int series = ASet == FBarSets[HistogramBaseSeries] ? HistogramBaseSeries
                                                             : HistogramCurrentSeries;
    if (AStatus)
      SeriesEntered(series, AIndex);
    else
      SeriesLeft(series);
  });
  auto* axisX = new QBarCategoryAxis;
  axisX->append(categories);
  // The model's angle runs the other way from Qt's: 45 is passed as -45.
  axisX->setLabelsAngle(-FModel.Axes.LabelAngle);
  chart()->addAxis(axisX, Qt::AlignBottom);
  bars->attachAxis(axisX);
  FitBarLabels();
  const auto [minimum, maximum] = ValueRange(FModel, HistogramBaseSeries, HistogramCurrentSeries);
  QValueAxis* axisY = LeftAxis(minimum, maximum, FModel.Axes.LeftMinimumZero);
  chart()->addAxis(axisY, Qt::AlignLeft);
  bars->attachAxis(axisY);
}

void TChartView::AddPie() {
  const TChartSeries& source = FModel.Series[PieSeries];
  auto* pie = new QPieSeries;
  pie->setHoleSize(DonutHoleSize);
  pie->setName(source.Title);
  for (const TChartPoint& point : source.Points) {
    QPieSlice* slice = pie->append(point.MarkText.isEmpty() ? point.Label : point.MarkText, point.Y);
    slice->setLabelVisible(true);
    slice->setLabelBrush(chart()->titleBrush());
  }
  chart()->addSeries(pie);
  FDrawn[PieSeries] = pie;
  // The legend names each slice whole; the slice's own mark may be shorter.
  const QList<QLegendMarker*> markers = chart()->legend()->markers(pie);
  // Markers and points are matched by position, up to the end of the shorter list.
  for (qsizetype i = 0; i < markers.size() && i < qsizetype(source.Points.size()); ++i)
    markers[i]->setLabel(source.Points[size_t(i)].Label);
  // Slices were appended in point order, so a slice's position in the pie is the index of its
  // point.
  connect(pie, &QPieSeries::hovered, this, [this, pie](QPieSlice* ASlice, bool AState) {
    if (AState)
      SeriesEntered(PieSeries, int(pie->slices().indexOf(ASlice)));
    else
      SeriesLeft(PieSeries);
  });
  ShowPieMarks();
}

void TChartView::FitBarLabels() {
  for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
    auto* categories = qobject_cast<QBarCategoryAxis*>(axis);
    if (!categories)
      continue;
    const QFontMetricsF metrics(categories->labelsFont());
    double widest = 0;
    for (const QString& label : categories->categories())
      widest = std::max(widest, metrics.horizontalAdvance(label));
    // One decision covers the whole axis: the widest label, the text height, the angle and the
    // chart's height settle whether the labels are cut.
    const bool whole = AxisLabelsFitWhole(widest, metrics.height(), FModel.Axes.LabelAngle,
                                          chart()->size().height());
    // Only a change: a new cut lays the chart out again.
    if (categories->truncateLabels() == whole)
      categories->setTruncateLabels(!whole);
  }
}

void TChartView::ShowPieMarks() {
  auto* pie = qobject_cast<QPieSeries*>(FDrawn[PieSeries]);
  if (!pie || pie->slices().isEmpty())
    return;
  const QList<QPieSlice*> slices = pie->slices();
  const QRectF area = chart()->plotArea();
  // Distance of the marks from the centre: the pie's radius lengthened by the label arm. A plot
  // area of 400 by 300, a pie size of 0.7 and an arm factor of 0.15 give 150 * 0.7 * 1.15 =
  // 120.75.
  const double distance = std::min(area.width(), area.height()) / 2 * pie->pieSize() *
                          (1 + slices.front()->labelArmLengthFactor());
  // An empty plot area leaves nothing to divide by; the marks keep their state until a layout
  // gives the chart room.
  if (distance <= 0)
    return;
  std::vector<double> values;
  for (const QPieSlice* slice : slices)
    values.push_back(slice->value());
  // Text height over distance is roughly the angle in radians that one line of text covers on that
  // circle: a height of 12 at a distance of 120 needs about 0.1.
  const std::vector<bool> shown =
      PieMarksShown(values, QFontMetricsF(slices.front()->labelFont()).height() / distance);
  for (qsizetype i = 0; i < slices.size(); ++i)
    slices[i]->setLabelVisible(shown[size_t(i)]);
}

void TChartView::AddLines() {
  QAbstractAxis* axisX = nullptr;
  QValueAxis* axisY = nullptr;
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i) {
    const TChartSeries& source = FModel.Series[i];
    if (!IsDrawnLine(FModel, i))
      continue;
    // The first drawn line creates the axes and the others share them, so a model without drawn
    // lines gets none from here.
    if (!axisX) {
      // With an indexed X the labels are those of FirstLineSeries, whichever line is drawn first.
      axisX = FModel.Axes.IndexedX ? IndexAxis(FModel.Series[FirstLineSeries].Points)
                                   : DateAxis(FModel.Axes.DateFormat);
      axisX->setLabelsAngle(-FModel.Axes.LabelAngle);
      chart()->addAxis(axisX, Qt::AlignBottom);
      // The range spans the line series together, since the one left axis has to hold them all.
      const auto [minimum, maximum] = ValueRange(FModel, FirstLineSeries, ChartSeriesCount - 1);
      axisY = LeftAxis(minimum, maximum, FModel.Axes.LeftMinimumZero);
      chart()->addAxis(axisY, Qt::AlignLeft);
    }
    auto* line = new QLineSeries;
    line->setName(source.Title);
    QPen pen(QColor::fromRgba(source.Color));
    pen.setWidth(LineWidth);
    if (source.Dotted)
      pen.setStyle(Qt::DotLine);
    line->setPen(pen);
    line->setMarkerSize(PointMarkerSize);
    for (size_t p = 0; p < source.Points.size(); ++p) {
      const TChartPoint& point = source.Points[p];
      line->append(DrawnX(point.X), point.Y);
      // Markers are switched on point by point, so the other points show nothing but the line.
      if (point.Marker)
        line->setPointConfiguration(int(p), QXYSeries::PointConfiguration::Visibility, true);
    }
    chart()->addSeries(line);
    // Qt attaches an axis only to a series that is already in a chart, so addSeries has to come
    // first.
    line->attachAxis(axisX);
    line->attachAxis(axisY);
    SetLineShown(line, source.Active);
    FDrawn[i] = line;
    if (!source.InLegend)
      HideLegendMarkers(chart(), line);
    connect(line, &QLineSeries::hovered, this, [this, i](const QPointF&, bool AState) {
      if (AState)
        SeriesEntered(i);
      else
        SeriesLeft(i);
    });
  }
}

void TChartView::ConnectLegend() {
  if (!FModel.LegendCheckBoxes)
    return;
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i) {
    QAbstractSeries* series = FDrawn[i];
    if (!series || !FModel.Series[i].InLegend)
      continue;
    for (QLegendMarker* marker : chart()->legend()->markers(series)) {
      // The entry of a line switched off is greyed.
      const auto showState = [this, i, marker] {
        marker->setLabelBrush(FModel.Series[i].Active ? chart()->legend()->labelBrush()
                                                      : QBrush(HiddenLegendLabel));
      };
      showState();
      connect(marker, &QLegendMarker::clicked, this, [this, i, series, showState] {
        TChartSeries& source = FModel.Series[i];
        // The view's own copy of the model is changed, so that hovering and fading agree with what
        // is seen; the signal below tells the outside.
        source.Active = !source.Active;
        // AddLines puts a QLineSeries into the slots from FirstLineSeries on, which this cast
        // relies on.
        SetLineShown(static_cast<QLineSeries*>(series), source.Active);
        showState();
        emit SeriesVisibilityChanged(i, source.Active);
      });
    }
  }
}

QPointF TChartView::DrawnPoint(int ASeries, int AIndex) const {
  const TChartPoint& point = FModel.Series[ASeries].Points[size_t(AIndex)];
  if (FModel.Series[ASeries].Kind == TChartSeriesKind::Line)
    return {DrawnX(point.X), point.Y};
  // Bars of several sets stand side by side within their category.
  const auto* bars = qobject_cast<const QBarSeries*>(FDrawn[ASeries]);
  const int sets = bars ? int(bars->count()) : 1;
  const int set = bars ? int(bars->barSets().indexOf(FBarSets[ASeries])) : 0;
  const qreal width = bars ? bars->barWidth() : 0.5;
  // A group of bars is centred on its whole-number category. With two sets and a width of 0.5,
  // category 3 has its bars at 3 - 0.25 + 0.125 = 2.875 and 3 - 0.25 + 0.375 = 3.125.
  return {AIndex - width / 2 + (set + 0.5) * width / sets, point.Y};
}

qreal TChartView::DrawnX(double AX) const {
  return FModel.Axes.IndexedX ? AX : static_cast<qreal>(ChartMilliseconds(AX));
}

// The series tells Qt which axes to map through, since bars and lines bring their own pairs.
QPointF TChartView::PointPosition(int ASeries, int AIndex) const {
  return chart()->mapToPosition(DrawnPoint(ASeries, AIndex), FDrawn[ASeries]);
}

void TChartView::PlaceBarMarks() {
  size_t mark = 0;
  // The base period's marks, by point, to lift them above a current mark they would cover.
  std::vector<QGraphicsSimpleTextItem*> baseMarks;
  for (const int index : {HistogramBaseSeries, HistogramCurrentSeries}) {
    const TChartSeries& source = FModel.Series[index];
    // The sets skipped here must be those that got no marks in AddBars, or the running mark index
    // would pair marks with the wrong bars.
    if (!FBarSets[index] || !source.MarksVisible)
      continue;
    for (int p = 0; p < int(source.Points.size()) && mark < FBarMarks.size(); ++p, ++mark) {
      QGraphicsSimpleTextItem* item = FBarMarks[mark];
      const QPointF top = PointPosition(index, p);
      const QRectF box = item->boundingRect();
      // Centred on the bar with a gap of 2 above its top; Y grows downwards, so subtracting moves
      // the mark up.
      item->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
      if (index == HistogramBaseSeries) {
        baseMarks.push_back(item);
      } else if (p < int(baseMarks.size())) {
        QGraphicsSimpleTextItem* base = baseMarks[p];
        const QRectF current = item->sceneBoundingRect();
        // The minimum lets a base mark move up but not down. A base mark 12 high at Y 100 that
        // overlaps a current mark whose top is 95 goes to 83.
        if (base->sceneBoundingRect().intersects(current))
          base->setY(std::min(base->y(), current.top() - base->boundingRect().height()));
      }
    }
  }
}

QRectF TChartView::PlotRect() const {
  return mapFromScene(chart()->plotArea()).boundingRect();
}

void TChartView::SetEnlargedMarker(std::optional<TChartHover> APoint) {
  // Kept even when the point cannot be drawn now, because the next layout change passes it in
  // again.
  FEnlarged = APoint;
  if (!APoint || APoint->Series < FirstLineSeries || APoint->Series >= ChartSeriesCount ||
      !FDrawn[APoint->Series] || APoint->Index < 0 ||
      APoint->Index >= int(FModel.Series[APoint->Series].Points.size())) {
    FEnlargedMarker->hide();
    return;
  }
  const QPointF center = PointPosition(APoint->Series, APoint->Index);
  const qreal radius = EnlargedMarkerSize / 2;
  FEnlargedMarker->setRect(center.x() - radius, center.y() - radius, EnlargedMarkerSize,
                           EnlargedMarkerSize);
  const QColor colour = QColor::fromRgba(FModel.Series[APoint->Series].Color);
  FEnlargedMarker->setBrush(colour);
  FEnlargedMarker->setPen(QPen(colour.darker()));
  FEnlargedMarker->show();
}

void TChartView::HideHint() {
  // FHinted also records that a hint is on show, so repeated calls do not reach the callback
  // again.
  if (FHinted && FHideHint)
    FHideHint();
  FHinted.reset();
}

void TChartView::SetLinesOpacity(int AOpaque) {
  // Lines switched off are skipped, since giving them the faded alpha would make them visible. An
  // AOpaque below 0 makes the active lines fully opaque again.
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i)
    if (auto* line = qobject_cast<QLineSeries*>(FDrawn[i]); line && FModel.Series[i].Active)
      SetLineAlpha(line, AOpaque < 0 || AOpaque == i ? 255 : FadedLineAlpha);
}

void TChartView::SeriesEntered(int ASeries, int ABarIndex) {
  // A transparent line is still in the chart and can report the mouse, so inactive series are
  // turned away.
  if (ASeries < 0 || ASeries >= ChartSeriesCount || !FModel.Series[ASeries].Active)
    return;
  FEntered = ASeries;
  if (FModel.Series[ASeries].Kind == TChartSeriesKind::Line)
    SetLinesOpacity(ASeries);
  else
    FBarIndex = ABarIndex;
}

void TChartView::SeriesLeft(int ASeries) {
  // Forgets which point was hinted, so that the next move does not take it as already shown. For a
  // line the hint itself stays up.
  if (FHinted)
    FHinted->Index = -1;
  if (ASeries < 0 || ASeries >= ChartSeriesCount)
    return;
  if (FModel.Series[ASeries].Kind != TChartSeriesKind::Line) {
    FBarIndex = -1;
    if (FEntered == ASeries)
      FEntered = -1;
    HideHint();
    return;
  }
  // Another series may have been entered before this one reports the mouse leaving; its entry must
  // stay.
  if (FEntered == ASeries)
    FEntered = -1;
  SetEnlargedMarker(std::nullopt);
  SetLinesOpacity(-1);
}

void TChartView::MouseMoveTo(const QPoint& APosition) {
  if (!PlotRect().contains(APosition)) {
    FCursorLine->hide();
    HideHint();
    SetEnlargedMarker(std::nullopt);
    return;
  }
  // Line values are read through the first drawn line: all of them share the axes.
  double x = 0;
  double y = 0;
  // Without lines x and y stay 0, and the search depends on the entered series and its bar index.
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i)
    if (FDrawn[i]) {
      const QPointF value = chart()->mapToValue(mapToScene(APosition), FDrawn[i]);
      x = FModel.Axes.IndexedX ? value.x() : ChartDate(value.x());
      y = value.y();
      break;
    }
  const std::optional<TChartHover> hover = FindChartHover(FModel, FEntered, x, y, FBarIndex);
  // Where no point is found, the cursor line, marker and hint stay as they were.
  if (!hover)
    return;
  const bool isLine = FModel.Series[hover->Series].Kind == TChartSeriesKind::Line;
  QPoint target;
  int callout = 0;
  if (isLine) {
    const QPointF point = PointPosition(hover->Series, hover->Index);
    const QRectF plot = chart()->plotArea();
    // The line stands at the found point's X and not at the mouse's, so it jumps from point to
    // point.
    FCursorLine->setLine(point.x() + 0.5, plot.top(), point.x() + 0.5, plot.bottom());
    FCursorLine->show();
    SetEnlargedMarker(IsHoverMarkerEnlarged(FModel, *hover) ? hover : std::nullopt);
    target = mapToGlobal(mapFromScene(point));
    callout = LineCalloutLength;
  } else {
    target = mapToGlobal(APosition + BarHintOffset);
  }
  // The same point is not hinted twice, which spares the source and the callback a call on every
  // small movement.
  if (FHinted && FHinted->Series == hover->Series && FHinted->Index == hover->Index)
    return;
  // A bar's old hint goes before the new one is asked for, so it does not linger if there is none.
  // A line's hint stays until another replaces it.
  if (!isLine && FHinted && FHinted->Index != hover->Index)
    HideHint();
  const std::optional<TChartHint> hint = FHintSource ? FHintSource(*hover) : std::nullopt;
  // FHinted is not set here, so the next move over this point asks again.
  if (!hint)
    return;
  if (FShowHint)
    FShowHint(*hint, target, callout);
  FHinted = hover;
}

void TChartView::mouseMoveEvent(QMouseEvent* AEvent) {
  // The base class delivers the hover signals, which update FEntered and FBarIndex before
  // MouseMoveTo reads them.
  QChartView::mouseMoveEvent(AEvent);
  MouseMoveTo(AEvent->position().toPoint());
}

void TChartView::leaveEvent(QEvent* AEvent) {
  QChartView::leaveEvent(AEvent);
  FCursorLine->hide();
  HideHint();
  SetEnlargedMarker(std::nullopt);
}
