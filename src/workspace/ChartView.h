#pragma once

// Draws a chart model with Qt Charts; every decision of what is shown is the model's.

#include "ChartModel.h"

#include <QChartView>

class TChartView : public QChartView {
  Q_OBJECT
public:
  explicit TChartView(QWidget* AParent = nullptr);

  // Replaces what the chart shows by AModel.
  void Show(const TChartModel& AModel);

private:
  void AddBars(const TChartModel& AModel);
  void AddPie(const TChartSeries& ASeries);
  void AddLines(const TChartModel& AModel);
};
