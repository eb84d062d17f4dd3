/*
 * Copies a view's settings between its TKDXView element and a plain TViewRecord. Reading skips the
 * child elements a view lacks, so the record keeps its defaults there; writing first creates each
 * missing child and then overwrites it. A field added to the record must be added to both
 * functions, or it is lost between a read and a write.
 */
#include "ViewRecord.h"

#include "KDXView.h"

namespace {

// The view's child element of class T, made when the view has none.
template <typename T>
T& ChildElement(TKDXView& AView, const std::shared_ptr<T>& (TKDXView::*AGet)() const,
                void (TKDXView::*ASet)(std::shared_ptr<T>)) {
  // AGet and ASet must belong to the same child. The getter is called again after the set, so the
  // returned reference is to the element the view now holds, and it is good only while the view
  // keeps that child.
  if (!(AView.*AGet)())
    (AView.*ASet)(std::make_shared<T>());
  return *(AView.*AGet)();
}

} // namespace

TViewRecord ReadViewRecord(const TKDXView& AView) {
  TViewRecord record;
  record.TabName = AView.TabName;
  record.Filter = AView.Filter;
  // A view without a cluster leaves both texts empty, and WriteViewRecord later stores them as a
  // cluster with empty texts.
  if (const std::shared_ptr<TKDXCluster>& cluster = AView.Cluster()) {
    record.ClusterName = cluster->Name;
    record.ClusterParameter = cluster->Parameter;
  }
  record.SelectedColumn = AView.SelectedColumn;
  record.Sort = AView.Sort;
  record.ChartClusterType = AView.ChartClusterType;
  record.ChartParamterType = AView.ChartParamterType;
  record.DrawChartStyle = AView.DrawChartStyle;
  record.ChartSelectedType = AView.ChartSelectedType;
  record.ChartTimePeriod = AView.ChartTimePeriod;
  record.ChartRatio = AView.ChartRatio;
  record.ScoringRatio = AView.ScoringRatio;
  record.ChangeColumsRows = AView.ChangeColumsRows;
  record.LeadersInRed = AView.LeadersInRed;
  record.InvertSort = AView.InvertSort;
  if (const std::shared_ptr<TKDXChartRatios>& ratios = AView.ChartRatios())
    ratios->FillStringList(record.ChartRatios);
  if (const std::shared_ptr<TKDXCrossTable>& cross = AView.CrossTable()) {
    record.CrossRows = cross->Rows;
    record.CrossColumns = cross->Columns;
    record.CrossRatios = cross->Ratios;
  }
  // The values are matched to TViewRatioFlags by position. Five neighbouring members are bools, so
  // a changed order there would swap flags and still compile.
  if (const std::shared_ptr<TKDXRatiosViews>& ratioViews = AView.RatioViews())
    for (const TKDXRatioView& view : ratioViews->All())
      record.RatioViews.push_back(
          {view.Name, view.FullPivot, view.FullPivotHint, view.Info, view.FastPivot,
           view.CrossTable, view.WidthInRatio, view.SortInRatio});
  if (const std::shared_ptr<TKDXConversion>& conversion = AView.Conversion()) {
    record.IsConversion = conversion->IsConversion;
    record.NotBarsShare = conversion->NotBarsShare;
  }
  return record;
}

void WriteViewRecord(const TViewRecord& ARecord, TKDXView& AView) {
  AView.TabName = ARecord.TabName;
  AView.Filter = ARecord.Filter;
  TKDXCluster& cluster = ChildElement(AView, &TKDXView::Cluster, &TKDXView::SetCluster);
  cluster.Name = ARecord.ClusterName;
  cluster.Parameter = ARecord.ClusterParameter;
  AView.SelectedColumn = ARecord.SelectedColumn;
  AView.Sort = ARecord.Sort;
  AView.ChartClusterType = ARecord.ChartClusterType;
  AView.ChartParamterType = ARecord.ChartParamterType;
  AView.DrawChartStyle = ARecord.DrawChartStyle;
  AView.ChartSelectedType = ARecord.ChartSelectedType;
  AView.ChartTimePeriod = ARecord.ChartTimePeriod;
  AView.ChartRatio = ARecord.ChartRatio;
  AView.ScoringRatio = ARecord.ScoringRatio;
  AView.ChangeColumsRows = ARecord.ChangeColumsRows;
  AView.LeadersInRed = ARecord.LeadersInRed;
  AView.InvertSort = ARecord.InvertSort;
  ChildElement(AView, &TKDXView::ChartRatios, &TKDXView::SetChartRatios)
      .FromStringList(ARecord.ChartRatios);
  TKDXCrossTable& cross = ChildElement(AView, &TKDXView::CrossTable, &TKDXView::SetCrossTable);
  cross.Rows = ARecord.CrossRows;
  cross.Columns = ARecord.CrossColumns;
  cross.Ratios = ARecord.CrossRatios;
  TKDXRatiosViews& ratioViews = ChildElement(AView, &TKDXView::RatioViews, &TKDXView::SetRatioViews);
  // Emptied first because the loop below only appends: a record with three ratios written twice
  // leaves three entries, not six.
  ratioViews.Clear();
  for (const TViewRatioFlags& flags : ARecord.RatioViews) {
    auto view = std::make_shared<TKDXRatioView>();
    view->Name = flags.Name;
    view->FullPivot = flags.FullPivot;
    view->FullPivotHint = flags.FullPivotHint;
    view->Info = flags.Info;
    view->FastPivot = flags.FastPivot;
    view->CrossTable = flags.CrossTable;
    view->WidthInRatio = flags.WidthInRatio;
    view->SortInRatio = flags.SortInRatio;
    ratioViews.Add(std::move(view));
  }
  TKDXConversion& conversion = ChildElement(AView, &TKDXView::Conversion, &TKDXView::SetConversion);
  conversion.IsConversion = ARecord.IsConversion;
  conversion.NotBarsShare = ARecord.NotBarsShare;
  // The record has no place for tables, so even writing a record back to the view it was read from
  // drops that view's tables.
  ChildElement(AView, &TKDXView::Tables, &TKDXView::SetTables).Clear();
}
