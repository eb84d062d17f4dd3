// The engine's cells and tables: one ratio over one segment, a column's segments against the
// quick-table ratios, and the cross table of two columns.

#include "CellInfo.h"
#include "DayRange.h"
#include "KDXKdxFile.h"
#include "KDXRatio.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "PropertiesArr.h"
#include "ShownSegmentsGuard.h"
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

// Counts and sums grow with the length of the period; the other types do not, nor does a
// share, a part of the whole of its own period.
bool IsScaledByPeriodLength(const TRatio& ARatio) {
  const TRatioType type = ARatio.RatioType();
  return (type == TRatioType::Count || type == TRatioType::Sum) &&
         ARatio.DividedBy() == TDivideByType::None;
}

// The column segments each row lies in (several for a multi-value column), so that the rows a
// row segment shares with every column segment are found in one pass over its own rows.
class TColumnsOfRows {
public:
  TColumnsOfRows(std::size_t ARowCount, const std::vector<TCluster*>& AColumns)
      : FOffsets(ARowCount + 1, 0) {
    for (const TCluster* column : AColumns)
      for (int32_t index : column->Timons())
        ++FOffsets[std::size_t(index) + 1];
    for (std::size_t i = 1; i < FOffsets.size(); ++i)
      FOffsets[i] += FOffsets[i - 1];
    FColumns.resize(FOffsets.back());
    std::vector<uint32_t> next(FOffsets.begin(), FOffsets.end() - 1);
    for (std::size_t c = 0; c < AColumns.size(); ++c)
      for (int32_t index : AColumns[c]->Timons())
        FColumns[next[std::size_t(index)]++] = uint32_t(c);
  }

  // AShared[c] receives the rows of ARows that column segment c holds, in the order of ARows.
  void Split(const TRowList& ARows, std::vector<TRowList>& AShared) const {
    for (TRowList& rows : AShared)
      rows.clear();
    for (int32_t index : ARows) {
      const std::size_t row = std::size_t(index);
      for (uint32_t i = FOffsets[row]; i < FOffsets[row + 1]; ++i)
        AShared[FColumns[i]].push_back(index);
    }
  }

private:
  std::vector<uint32_t> FOffsets;
  std::vector<uint32_t> FColumns;
};

} // namespace

std::unique_ptr<TCellInfo> TFinance::CreateCellInfo(TCluster& ACluster, TRatio& ARatio) {
  auto cell = std::make_unique<TCellInfo>();
  cell->SetRatio(&ARatio);
  // Caches serve only the state they were filled in, so every figure may come from one.
  const TRatioRequest request(ARatio);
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

  double base = ACluster.Evaluate(request.WithPeriod(TRatioPeriod::Base), false).Value;
  // The base period's count or sum as if it were as long as the current period.
  const double lengthFactor = PeriodDays(ACluster.BeginDateBase(), ACluster.EndDateBase()) /
                              PeriodDays(ACluster.BeginDate(), ACluster.EndDate());
  if (IsScaledByPeriodLength(ARatio) && base != NoValueFloat)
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

  // The ratio keeps the largest value of the table's segments, and when the table fails the
  // one it had.
  struct TMaxRestore {
    TRatio& Ratio;
    const double& Value;
    ~TMaxRestore() { Ratio.SetMax(Value); }
  };
  double maxOfTable = ARatio.Max();
  const TMaxRestore restoreMax{ARatio, maxOfTable};

  TClusterRatios& header = ATable.AddRow(FAll.get());
  ARatio.SetMax(0);
  for (TCluster* column : columns)
    header.AddValue(crossCell(*column, *column));

  ARatio.SetMaxInClusters(0);
  const TColumnsOfRows columnsOfRows(FTimons.size(), columns);
  std::vector<TRowList> shared(columns.size());
  TCluster scratch(*this);
  for (TCluster* rowSegment : rows) {
    TClusterRatios& row = ATable.AddRow(rowSegment);
    row.AddValue(crossCell(*rowSegment, *rowSegment));
    columnsOfRows.Split(rowSegment->Timons(), shared);
    for (const TRowList& both : shared) {
      scratch.Clear();
      scratch.AssignTimons(both);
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
