#pragma once

// Draws a chart model with Qt Charts; every decision of what is shown is the model's. Over the
// chart the mouse finds its point (FindChartHover) and hands the hint of it to the hint callback.

#include "ChartHint.h"
#include "ChartModel.h"

#include <QChartView>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAbstractSeries;
class QBarSet;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLegendMarker;
class QLineSeries;

class TChartView : public QChartView {
  Q_OBJECT
public:
  // The hint of a point of the chart; none leaves the hint hidden.
  using THintSource = std::function<std::optional<TChartHint>(const TChartHover& APoint)>;

  explicit TChartView(QWidget* AParent = nullptr);

  // Replaces what the chart shows by AModel.
  void Show(const TChartModel& AModel);
  const TChartModel& Model() const { return FModel; }

  void SetHintSource(THintSource ASource) { FHintSource = std::move(ASource); }
  void SetHintCallbacks(TShowChartHint AShow, THideChartHint AHide);

  // The point whose marker is drawn enlarged; none hides the enlarged marker.
  void SetEnlargedMarker(std::optional<TChartHover> APoint);
  // The plotting rectangle, in the view's coordinates.
  QRectF PlotRect() const;

  // The mouse over the chart, in the view's coordinates (ChartMouseMove).
  void MouseMoveTo(const QPoint& APosition);
  // The mouse entered or left a series (SeriesMouseEnter, SeriesMouseLeave); ABarIndex is the
  // bar or slice under the mouse.
  void SeriesEntered(int ASeries, int ABarIndex = -1);
  void SeriesLeft(int ASeries);

signals:
  // The user switched a series on or off in the legend.
  void SeriesVisibilityChanged(int ASeries, bool AActive);

protected:
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;

private:
  void NewChart();
  void AddBars();
  // The donut's slice marks that fit beside each other at the chart's present size.
  void ShowPieMarks();
  // The histogram's labels whole where the chart's present height leaves room for them.
  void FitBarLabels();
  void AddPie();
  void AddLines();
  void ConnectLegend();
  void PlaceBarMarks();
  void HideHint();
  void SetLinesOpacity(int AOpaque);
  QPointF PointPosition(int ASeries, int AIndex) const;
  // A line point's X in the values of the drawn series.
  qreal DrawnX(double AX) const;
  // A model point in the values of the drawn series.
  QPointF DrawnPoint(int ASeries, int AIndex) const;

  TChartModel FModel;
  // The drawn series of each model series; the two bar series share one.
  std::array<QAbstractSeries*, ChartSeriesCount> FDrawn{};
  std::array<QBarSet*, ChartSeriesCount> FBarSets{};
  std::vector<QGraphicsSimpleTextItem*> FBarMarks;
  QGraphicsLineItem* FCursorLine = nullptr;
  QGraphicsEllipseItem* FEnlargedMarker = nullptr;
  THintSource FHintSource;
  TShowChartHint FShowHint;
  THideChartHint FHideHint;
  // The series the mouse entered last (-1: none) and the bar or slice under it.
  int FEntered = -1;
  int FBarIndex = -1;
  std::optional<TChartHover> FHinted;
  std::optional<TChartHover> FEnlarged;
};
