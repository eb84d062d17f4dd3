/*
 * Holds the layout of the workspace tabs as a tree: a list of views, each with its tables, cross
 * table, ratio placement, chart ratios, selected segment, trigger and conversion switches. The
 * classes only carry data, and a new member needs an OV_CLASS entry besides its declaration to be
 * seen by code that walks the member tables. Nested elements are created with their owner, so
 * accessors can be chained as long as no setter was passed null. Filters and the active view are
 * referred to by name, so renaming one must update the text here too.
 */
#pragma once

// Views of the workspace: what a tab shows and how.

#include "KDXElement.h"
#include "KdxTypes.h"

// The layout of one table column. The inherited name identifies it, so Header can hold a different
// text.
class TKDXColumn : public TxmlBaseNamed {
public:
  QString Header;
  float Width = 0;
  bool Hide = false;

  OV_CLASS(TKDXColumn, TxmlBaseNamed, OV_FIELD(Header), OV_FIELD(Width), OV_FIELD(Hide))
};

class TKDXColumns : public TKDXList<TKDXColumn> {
public:
  // The entry names TxmlList as the base, although the C++ base is the typed list template; the
  // other list classes here do the same.
  OV_CLASS(TKDXColumns, TxmlList)
};

// A named table with its column layouts. Columns is an object here, unlike the text of the same
// name in TKDXCrossTable.
class TKDXTable : public TxmlBaseNamed {
public:
  const std::shared_ptr<TKDXColumns>& Columns() const { return FColumns; }
  void SetColumns(std::shared_ptr<TKDXColumns> value) { FColumns = std::move(value); }

  OV_CLASS(TKDXTable, TxmlBaseNamed, OV_PROP(Columns))

private:
  std::shared_ptr<TKDXColumns> FColumns = std::make_shared<TKDXColumns>();
};

class TKDXTables : public TKDXList<TKDXTable> {
public:
  OV_CLASS(TKDXTables, TxmlList)
};

// The rows, columns and ratios of the cross table, each kept as one text. Translation selects
// these three by member name and replaces each as a whole.
class TKDXCrossTable : public TxmlBaseNamed {
public:
  QString Rows;
  QString Columns;
  QString Ratios;

  OV_CLASS(TKDXCrossTable, TxmlBaseNamed, OV_FIELD(Rows), OV_FIELD(Columns), OV_FIELD(Ratios))
};

// Where a ratio, named, is shown.
class TKDXRatioView : public TxmlBaseNamed {
public:
  // The flags are independent and start false, so a new entry selects no place yet.
  bool FullPivot = false;
  bool FullPivotHint = false;
  bool Info = false;
  bool FastPivot = false;
  bool CrossTable = false;
  int32_t WidthInRatio = 0;
  int32_t SortInRatio = 0;

  OV_CLASS(TKDXRatioView, TxmlBaseNamed, OV_FIELD(FullPivot), OV_FIELD(FullPivotHint),
           OV_FIELD(Info), OV_FIELD(FastPivot), OV_FIELD(CrossTable), OV_FIELD(WidthInRatio),
           OV_FIELD(SortInRatio))
};

class TKDXRatiosViews : public TKDXList<TKDXRatioView> {
public:
  OV_CLASS(TKDXRatiosViews, TxmlList)
};

// A ratio, named, shown in the chart.
class TKDXChartRatio : public TxmlBaseNamed {
public:
  OV_CLASS(TKDXChartRatio, TxmlBaseNamed)
};

class TKDXChartRatios : public TKDXList<TKDXChartRatio> {
public:
  OV_CLASS(TKDXChartRatios, TxmlList)
};

// The selected segment, named, of a column.
class TKDXCluster : public TxmlBaseNamed {
public:
  QString Parameter;

  OV_CLASS(TKDXCluster, TxmlBaseNamed, OV_FIELD(Parameter))
};

// A condition on a ratio that marks segments and totals.
class TKDXTrigger : public TxmlBaseNamed {
public:
  // Separate from Condition, so switching the trigger off can leave its ratio and limits in place.
  bool UseTrigger = false;
  QString Ratio;
  TCondition Condition = TCondition::None;
  double SegmentValue = 0;
  double TotalValue = 0;
  TRobotShowType ShowType = TRobotShowType::Table;

  // Passes the trigger on with its concrete type, though the result is a pointer to the base
  // class.
  std::shared_ptr<TxmlBase> Clone() const override { return KdxCloneElement(*this); }

  OV_CLASS(TKDXTrigger, TxmlBaseNamed, OV_FIELD(UseTrigger), OV_FIELD(Ratio), OV_FIELD(Condition),
           OV_FIELD(SegmentValue), OV_FIELD(TotalValue), OV_FIELD(ShowType))
};

// Two independent switches, both off in a new view.
class TKDXConversion : public TxmlBaseNamed {
public:
  bool IsConversion = false;
  bool NotBarsShare = false;

  OV_CLASS(TKDXConversion, TxmlBaseNamed, OV_FIELD(IsConversion), OV_FIELD(NotBarsShare))
};

class TKDXView : public TxmlBaseNamed {
public:
  QString TabName;
  QString SelectedColumn;
  TChartStyle ChartClusterType = TChartStyle::None;
  TChartStyle ChartParamterType = TChartStyle::None;
  TChartStyle DrawChartStyle = TChartStyle::None;
  TSelectedType ChartSelectedType = TSelectedType::None;
  // Unlike the chart choices above, this one starts at Auto instead of None.
  TBarType ChartTimePeriod = TBarType::Auto;
  QString ChartRatio;
  QString Parameter;
  // TFinance::SetFilter writes the current filter's name here, or an empty text when the filter is
  // removed.
  QString Filter;
  bool InvertSort = false;
  bool LeadersInRed = false;
  bool ChangeColumsRows = false;
  bool ShowTotalEvaluation = false;
  QString ScoringRatio;
  QString ListID;
  QString NumberID;
  QString Sort;

  const std::shared_ptr<TKDXTables>& Tables() const { return FTables; }
  // The setters keep the very object they are given, so two views handed the same list would share
  // later changes to it.
  void SetTables(std::shared_ptr<TKDXTables> value) { FTables = std::move(value); }
  const std::shared_ptr<TKDXCrossTable>& CrossTable() const { return FCrossTable; }
  void SetCrossTable(std::shared_ptr<TKDXCrossTable> value) { FCrossTable = std::move(value); }
  const std::shared_ptr<TKDXRatiosViews>& RatioViews() const { return FRatioViews; }
  void SetRatioViews(std::shared_ptr<TKDXRatiosViews> value) { FRatioViews = std::move(value); }
  const std::shared_ptr<TKDXChartRatios>& ChartRatios() const { return FChartRatios; }
  void SetChartRatios(std::shared_ptr<TKDXChartRatios> value) { FChartRatios = std::move(value); }
  const std::shared_ptr<TKDXCluster>& Cluster() const { return FCluster; }
  void SetCluster(std::shared_ptr<TKDXCluster> value) { FCluster = std::move(value); }
  const std::shared_ptr<TKDXTrigger>& Trigger() const { return FTrigger; }
  void SetTrigger(std::shared_ptr<TKDXTrigger> value) { FTrigger = std::move(value); }
  const std::shared_ptr<TKDXConversion>& Conversion() const { return FConversion; }
  void SetConversion(std::shared_ptr<TKDXConversion> value) { FConversion = std::move(value); }

  OV_CLASS(TKDXView, TxmlBaseNamed, OV_PROP(Tables), OV_PROP(CrossTable), OV_PROP(RatioViews),
           OV_PROP(ChartRatios), OV_PROP(Cluster), OV_PROP(Trigger), OV_PROP(Conversion),
           OV_FIELD(TabName), OV_FIELD(SelectedColumn), OV_FIELD(ChartClusterType),
           OV_FIELD(ChartParamterType), OV_FIELD(DrawChartStyle), OV_FIELD(ChartSelectedType),
           OV_FIELD(ChartTimePeriod), OV_FIELD(ChartRatio), OV_FIELD(Parameter), OV_FIELD(Filter),
           OV_FIELD(InvertSort), OV_FIELD(LeadersInRed), OV_FIELD(ChangeColumsRows),
           OV_FIELD(ShowTotalEvaluation), OV_FIELD(ScoringRatio), OV_FIELD(ListID),
           OV_FIELD(NumberID), OV_FIELD(Sort))

private:
  std::shared_ptr<TKDXTables> FTables = std::make_shared<TKDXTables>();
  std::shared_ptr<TKDXCrossTable> FCrossTable = std::make_shared<TKDXCrossTable>();
  std::shared_ptr<TKDXRatiosViews> FRatioViews = std::make_shared<TKDXRatiosViews>();
  std::shared_ptr<TKDXChartRatios> FChartRatios = std::make_shared<TKDXChartRatios>();
  std::shared_ptr<TKDXCluster> FCluster = std::make_shared<TKDXCluster>();
  std::shared_ptr<TKDXTrigger> FTrigger = std::make_shared<TKDXTrigger>();
  std::shared_ptr<TKDXConversion> FConversion = std::make_shared<TKDXConversion>();
};

// The views together with the one shown, which is referred to by name and not by position, so
// reordering the list keeps the choice.
class TKDXViews : public TKDXList<TKDXView> {
public:
  // The name of the view shown.
  QString ActiveView;

  OV_CLASS(TKDXViews, TxmlList, OV_FIELD(ActiveView))
};
