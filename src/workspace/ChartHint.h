#pragma once

// The hover hint of the analysis chart: its header and rows for the point under the mouse, from
// the kernel's hint of the segment, the parameter or the ratio the series shows. No widgets: the
// hint frame that shows the rows is handed them.

#include "ChartModel.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TCluster;
class TRatio;

struct TChartHint {
  QString Header;
  std::vector<THintData> Rows;
  // The point the hint speaks of.
  TChartHover Point;
};

// Shows AHint with its callout pointing at AGlobalPos, ACalloutLength long (0: no callout).
using TShowChartHint =
    std::function<void(const TChartHint& AHint, const QPoint& AGlobalPos, int ACalloutLength)>;
using THideChartHint = std::function<void()>;

// What the hint reads besides the chart.
struct TChartHintContext {
  // The frame's chart ratio.
  TRatio* Ratio = nullptr;
  // The selected segment; none when a parameter is selected.
  TCluster* SelectedSegment = nullptr;
  bool IsParameterSelected = false;
};

// The hint of APoint of AModel: for a segment's line the kernel's point hint (the base period's
// on the base line of a comparison), with the value of each multi line at the point on top; for
// a bar or slice the row of its segment in the ratios table (the base period's on the base
// bars); for a ratio's line the point hint of the selected segment and each ratio line's value.
// Nothing for a point outside its series, a series without a tag or a bar without its segment.
std::optional<TChartHint> ChartHint(const TChartModel& AModel, const TChartHover& APoint,
                                    const TChartHintContext& AContext);

// A ratio's value at a chart point as the hint shows it: durations (kept in the engine's
// duration unit) in seconds first.
QString ChartPointValueText(const TRatio& ARatio, double AValue);
