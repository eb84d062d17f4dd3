// The engine's cells and tables: one ratio over one segment, a column's segments against the
// quick-table ratios, and the cross table of two columns.

#include "CellInfo.h"
#include "DayRange.h"
#include "KDXKdxFile.h"
#include "KDXRatio.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "PropertiesArr.h"
#include "ValueTexts.h"
#include "ovNoValue.h"
#include "ovSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// A value that can widen a ratio's largest value.
bool IsWidening(double AValue) {
  return std::isfinite(AValue) && AValue != NoValueFloat;
}

// Counts and sums grow with the length of the period; the other types do not.
bool IsScaledByPeriodLength(TRatioType AType) {
  return AType == TRatioType::Count || AType == TRatioType::Sum;
}

// The shown segments of a column and what choosing them changes, put back when the guard
// ends: the tables choose more segments than the column shows.
class TShownSegmentsGuard {
public:
  explicit TShownSegmentsGuard(TParameter& AColumn)
      : FColumn(AColumn), FShown(AColumn.Clusters()), FOthers(AColumn.Others().Timons()),
        FBestIncrease(AColumn.BestIncreaseIndex()), FWorstDecrease(AColumn.WorstDecreaseIndex()) {}
  ~TShownSegmentsGuard() {
    FColumn.EditClusters() = std::move(FShown);
    FColumn.SetBestIncreaseIndex(FBestIncrease);
    FColumn.SetWorstDecreaseIndex(FWorstDecrease);
    TCluster& others = FColumn.Others();
    if (others.Timons() != FOthers) {
      others.Clear();
      others.SetTimons(std::move(FOthers));
      others.RecalculatePeriods();
    }
  }
  TShownSegmentsGuard(const TShownSegmentsGuard&) = delete;
  TShownSegmentsGuard& operator=(const TShownSegmentsGuard&) = delete;

private:
  TParameter& FColumn;
  std::vector<TCluster*> FShown;
  TRowList FOthers;
  int FBestIncrease;
  int FWorstDecrease;
};

// Sets the cross flag of a segment's rows while it lives.
class TCrossRowsGuard {
public:
  TCrossRowsGuard(TFinance& AFin, const TCluster& ASegment) : FFin(AFin), FRows(ASegment.Timons()) {
    SetFlags(1);
  }
  ~TCrossRowsGuard() { SetFlags(0); }
  TCrossRowsGuard(const TCrossRowsGuard&) = delete;
  TCrossRowsGuard& operator=(const TCrossRowsGuard&) = delete;

private:
  void SetFlags(int32_t AValue) {
    for (int32_t index : FRows)
      FFin.Timon(index).Cross = AValue;
  }

  TFinance& FFin;
  const TRowList& FRows;
};

} // namespace

std::unique_ptr<TCellInfo> TFinance::CreateCellInfo(TCluster& ACluster, TRatio& ARatio) {
  auto cell = std::make_unique<TCellInfo>();
  cell->SetRatio(&ARatio);
  TRatioRequest request(ARatio);
  request.CacheAllowed = false;
  const TRatioValue current = ACluster.Evaluate(request);
  cell->SetAsString(current.Text);
  const double value = current.Value;
  cell->SetAsDouble(value);
  if (const std::shared_ptr<TKDXRatio> element = ARatio.KDX();
      element && !element->CaseIF()->IsEmpty())
    cell->SetEvaluation(ARatio.GetEvaluation(value));
  const bool inner = &ACluster != FAll.get();
  if (inner && IsWidening(value) && !(ARatio.Max() >= std::abs(value)))
    ARatio.SetMax(std::abs(value));
  if (!IsComparePeriods())
    return cell;

  TRatioRequest baseRequest = request.WithPeriod(TRatioPeriod::Base);
  baseRequest.CacheAllowed = true;
  double base = ACluster.Evaluate(baseRequest, false).Value;
  // The base period's count or sum as if it were as long as the current period.
  const double lengthFactor = PeriodDays(ACluster.BeginDateBase(), ACluster.EndDateBase()) /
                              PeriodDays(ACluster.BeginDate(), ACluster.EndDate());
  if (IsScaledByPeriodLength(ARatio.RatioType()) && base != NoValueFloat)
    base /= lengthFactor;
  cell->SetAsDoubleBase(base);
  if (inner && IsWidening(base) && !(ARatio.Max() >= base))
    ARatio.SetMax(base);
  cell->SetChangeAsString(FormatChange(ARatio, value, base));
  const double change = value / base - 1;
  cell->SetChange(change);
  cell->SetEvaluation(EvaluationOfChange(change));
  return cell;
}

void TFinance::GetRatiosTable(TParameter& AParameter, TPropertiesArr& ATable) {
  ATable.SetFin(this);
  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  const std::shared_ptr<TKDXView> view = kdxFile ? kdxFile->View() : nullptr;
  const std::shared_ptr<TKDXTrigger> trigger = view ? view->Trigger() : nullptr;
  ATable.SetKDXView(view);
  ATable.SetKDXTrigger(trigger);
  ATable.SetParameter(&AParameter);

  std::vector<TRatio*> ratios;
  for (const std::shared_ptr<TRatio>& ratio : FRatios) {
    ratio->SetMax(NoValueFloat);
    if (ratio->IsShowInControl(TRatioControl::rcFastPivot))
      ratios.push_back(ratio.get());
  }
  ATable.SetRatios(std::move(ratios));
  if (trigger && !trigger->Ratio.isEmpty())
    ATable.SelectRatio(trigger->Ratio);
  ATable.Clear();

  // The shown segments, then All as the total row; the column's own list is not touched.
  std::vector<TCluster*> segments = AParameter.Clusters();
  segments.push_back(FAll.get());
  for (TCluster* segment : segments) {
    TClusterRatios& row = ATable.AddRow(segment);
    for (TRatio* ratio : ATable.Ratios())
      row.AddValue(CreateCellInfo(*segment, *ratio));
  }
  ATable.SetTotal(ATable.SegmentValuesInitial().back().get());
  ATable.SetTrigger();
}

void TFinance::GetCrossTable(TCrossArr& ATable, TParameter& ACols, TParameter& ARows,
                             TRatio& ARatio) {
  ATable.SetFin(this);
  ATable.Clear();
  ATable.SetColumns({});

  const int inTables = Settings() ? Settings()->ClustersNumberInTables() : 50;
  // The segments of the table, for as long as it is being filled.
  const TShownSegmentsGuard colsGuard(ACols);
  const TShownSegmentsGuard rowsGuard(ARows);
  ACols.SetClustersNumCurrent(std::max(int(ACols.Clusters().size()), inTables));
  ARows.SetClustersNumCurrent(std::max(int(ARows.Clusters().size()), inTables));
  ATable.SetColumns(ACols.Clusters());
  const std::vector<TCluster*>& columns = ATable.Columns();
  const std::vector<TCluster*> rows = ARows.Clusters();

  std::vector<TRatio*> crossRatios;
  for (const std::shared_ptr<TRatio>& ratio : FRatios) {
    if (ratio->IsShowInControl(TRatioControl::rcCrossTable))
      crossRatios.push_back(ratio.get());
  }
  // A cell of ARatio over ACell, with the cells of the cross-table ratios over AOthers.
  auto crossCell = [&](TCluster& ACell, TCluster& AOthers) {
    std::unique_ptr<TCellInfo> cell = CreateCellInfo(ACell, ARatio);
    for (TRatio* ratio : crossRatios)
      cell->AddRatioAdditional(CreateCellInfo(AOthers, *ratio));
    return cell;
  };

  const double maxBefore = ARatio.Max();
  struct TMaxRestore {
    TRatio& Ratio;
    const double& Value;
    ~TMaxRestore() { Ratio.SetMax(Value); }
  };
  double maxOfTable = maxBefore;
  const TMaxRestore restoreMax{ARatio, maxOfTable};

  TClusterRatios& header = ATable.AddRow(FAll.get());
  ARatio.SetMax(0);
  for (TCluster* column : columns)
    header.AddValue(crossCell(*column, *column));

  ARatio.SetMaxInClusters(0);
  TCluster scratch(*this);
  for (TCluster* rowSegment : rows) {
    TClusterRatios& row = ATable.AddRow(rowSegment);
    row.AddValue(crossCell(*rowSegment, *rowSegment));
    const TCrossRowsGuard crossRows(*this, *rowSegment);
    for (TCluster* column : columns) {
      column->Intersect(scratch, TIntersectType::itCross);
      TCellInfo& cell = row.AddValue(crossCell(scratch, scratch));
      if (cell.AsDouble() > ARatio.MaxInClusters())
        ARatio.SetMaxInClusters(cell.AsDouble());
    }
  }
  maxOfTable = ARatio.Max();

  TParameter* time = FParameterTime;
  TCluster& corner = time && !time->Clusters().empty() ? *time->Clusters().front() : *FAll;
  header.InsertValue(0, crossCell(corner, *FAll));
  ATable.SetTrigger();
}
