#pragma once

// What a view of the project file holds, as plain values, and its mapping to and from the view
// element. A frame writes its state into a record read from the element, so that whatever the
// frame does not show yet comes back unchanged.

#include "KdxTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

class TKDXView;

// Where one ratio, by its English name, is shown.
struct TViewRatioFlags {
  QString Name;
  bool FullPivot = false;
  bool FullPivotHint = false;
  bool Info = false;
  bool FastPivot = false;
  bool CrossTable = false;
  // The Ratios table's column width and sort place of the ratio.
  int32_t WidthInRatio = 0;
  int32_t SortInRatio = 0;

  friend bool operator==(const TViewRatioFlags&, const TViewRatioFlags&) = default;
};

struct TViewRecord {
  QString TabName;
  QString Filter;
  // The selected segment and its parameter.
  QString ClusterName;
  QString ClusterParameter;
  QString SelectedColumn;
  QString Sort;
  TChartStyle ChartClusterType = TChartStyle::None;
  TChartStyle ChartParamterType = TChartStyle::None;
  TChartStyle DrawChartStyle = TChartStyle::None;
  TSelectedType ChartSelectedType = TSelectedType::None;
  TBarType ChartTimePeriod = TBarType::Auto;
  QString ChartRatio;
  QString ScoringRatio;
  bool ChangeColumsRows = false;
  bool LeadersInRed = false;
  bool InvertSort = false;
  QStringList ChartRatios;
  // The texts chosen in the cross table's lists.
  QString CrossRows;
  QString CrossColumns;
  QString CrossRatios;
  std::vector<TViewRatioFlags> RatioViews;
  bool IsConversion = false;
  bool NotBarsShare = false;

  friend bool operator==(const TViewRecord&, const TViewRecord&) = default;
};

TViewRecord ReadViewRecord(const TKDXView& AView);
// Writes every field of the record into AView and empties its tables; what the record does not
// hold (names and comments of the view and its parts, the trigger, the CRM list codes) stays.
void WriteViewRecord(const TViewRecord& ARecord, TKDXView& AView);
