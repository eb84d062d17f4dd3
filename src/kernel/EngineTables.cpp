// The engine's cells and tables: one ratio over one segment, a column's segments against the
// quick-table ratios, and the cross table of two columns.

#include "CellInfo.h"
#include "ColumnsOfRows.h"
#include "DayRange.h"
#include "KDXKdxFile.h"
#include "KDXRatio.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "ParallelFor.h"
#include "PropertiesArr.h"
#include "ShownSegmentsGuard.h"
#include "ValueTexts.h"
#include "ovNoValue.h"
#include "ovSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <utility>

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

// Raises the ratio's Max to a cell's value, and with compared periods to its base value.
void WidenMax(TRatio& ARatio, const TCellInfo& ACell, bool ACompared) {
  const double value = ACell.AsDouble();
  if (IsWidening(value) && !(ARatio.Max() >= std::abs(value)))
    ARatio.SetMax(std::abs(value));
  const double base = ACell.AsDoubleBase();
  if (ACompared && IsWidening(base) && !(ARatio.Max() >= base))
    ARatio.SetMax(base);
}

// Whether the figures of the ratio over different segments may be made side by side: neither
// it nor its operands read another engine (a sub-project, whose caches are its own) or a plan.
bool IsMadeAlone(const TRatio& ARatio, int ADepth = 0) {
  constexpr int MaxOperandDepth = 16;
  const std::shared_ptr<TKDXRatio> element = ARatio.KDX();
  if (ADepth > MaxOperandDepth || ARatio.SubFinRatio() || ARatio.UserPlan() ||
      (element && !element->SubProject.isEmpty()))
    return false;
  for (const std::shared_ptr<TRatio>& operand : {ARatio.Ratio1(), ARatio.Ratio2()})
    if (operand && !IsMadeAlone(*operand, ADepth + 1))
      return false;
  return true;
}

bool AreMadeAlone(const std::vector<TRatio*>& ARatios) {
  return std::all_of(ARatios.begin(), ARatios.end(),
                     [](const TRatio* ARatio) { return IsMadeAlone(*ARatio); });
}

// The positions of the sizes, the largest first: work done side by side starts with the longest.
std::vector<std::size_t> LargestFirst(const std::vector<std::size_t>& ASizes) {
  std::vector<std::size_t> order(ASizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t A, std::size_t B) { return ASizes[A] > ASizes[B]; });
  return order;
}

// A cross table's cells are made in this many slices, each taking the next cell in turn and with
// a scratch segment of its own for the rows that segments share.
constexpr std::size_t CrossCellSlices = 64;

} // namespace

void TFinance::ForEachInOwnPass(int ACount, bool AInParallel,
                                const std::function<void(int)>& AWork) {
  if (!AInParallel) {
    for (int i = 0; i < ACount; ++i)
      AWork(i);
    return;
  }
  ParallelFor(ACount, [&](int AIndex) {
    TColumnCashes cashes;
    cashes.All = FCashAll;
    // The thread's pass is put back also when the work fails.
    struct TPassRestore {
      TColumnPass Pass;
      ~TPassRestore() { FThreadColumnPass = Pass; }
    };
    const TPassRestore restore{FThreadColumnPass};
    FThreadColumnPass = {this, &cashes};
    AWork(AIndex);
  });
}

std::unique_ptr<TCellInfo> TFinance::MakeCellInfo(TCluster& ACluster, TRatio& ARatio) {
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
  if (!IsComparePeriods())
    return cell;

  double base = ACluster.Evaluate(request.WithPeriod(TRatioPeriod::Base), false).Value;
  // The base period's count or sum as if it were as long as the current period.
  const double lengthFactor = PeriodDays(ACluster.BeginDateBase(), ACluster.EndDateBase()) /
                              PeriodDays(ACluster.BeginDate(), ACluster.EndDate());
  if (IsScaledByPeriodLength(ARatio) && base != NoValueFloat)
    base /= lengthFactor;
  cell->SetAsDoubleBase(base);
  cell->SetChangeAsString(FormatChange(ARatio, value, base));
  const double change = value / base - 1;
  cell->SetChange(change);
  cell->SetEvaluation(EvaluationOfChange(change));
  return cell;
}

std::unique_ptr<TCellInfo> TFinance::CreateCellInfo(TCluster& ACluster, TRatio& ARatio) {
  std::unique_ptr<TCellInfo> cell = MakeCellInfo(ACluster, ARatio);
  if (&ACluster != FAll.get())
    WidenMax(ARatio, *cell, IsComparePeriods());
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
  // All's cells come first: the segments' shares divide by its accumulations.
  const std::vector<TCluster*> segments = AParameter.Clusters();
  const auto cellsOf = [&](TCluster& ASegment) {
    std::vector<std::unique_ptr<TCellInfo>> cells;
    for (TRatio* ratio : ATable.Ratios())
      cells.push_back(MakeCellInfo(ASegment, *ratio));
    return cells;
  };
  std::vector<std::unique_ptr<TCellInfo>> total = cellsOf(*FAll);
  std::vector<std::size_t> sizes;
  for (const TCluster* segment : segments)
    sizes.push_back(segment->Timons().size());
  const std::vector<std::size_t> order = LargestFirst(sizes);
  std::vector<std::vector<std::unique_ptr<TCellInfo>>> rows(segments.size());
  ForEachInOwnPass(int(segments.size()), AreMadeAlone(ATable.Ratios()), [&](int AIndex) {
    const std::size_t segment = order[std::size_t(AIndex)];
    StartPassFromShownCash(*segments[segment]);
    rows[segment] = cellsOf(*segments[segment]);
  });

  const bool compared = IsComparePeriods();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    TClusterRatios& row = ATable.AddRow(segments[i]);
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      if (segments[i] != FAll.get())
        WidenMax(*ATable.Ratios()[j], *rows[i][j], compared);
      row.AddValue(std::move(rows[i][j]));
    }
  }
  TClusterRatios& totalRow = ATable.AddRow(FAll.get());
  for (std::unique_ptr<TCellInfo>& cell : total)
    totalRow.AddValue(std::move(cell));
  ATable.SetTotal(&totalRow);
  ATable.SetTrigger();
}

void TFinance::GetCrossTable(TCrossArr& ATable, TParameter& ACols, TParameter& ARows,
                             TRatio& ARatio) {
  ATable.SetFin(this);
  ATable.Clear();
  ATable.SetColumns({});

  const int inTables = Settings() ? Settings()->ClustersNumberInTables() : 50;
  std::vector<TRatio*> crossRatios;
  for (const std::shared_ptr<TRatio>& ratio : FRatios) {
    if (ratio->IsShowInControl(TRatioControl::rcCrossTable))
      crossRatios.push_back(ratio.get());
  }
  std::vector<TRatio*> tableRatios = crossRatios;
  tableRatios.push_back(&ARatio);
  const bool sideBySide = AreMadeAlone(tableRatios);
  // A cell of ARatio over ACell, with the cells of the cross-table ratios over AOthers.
  auto crossCell = [&](TCluster& ACell, TCluster& AOthers) {
    std::unique_ptr<TCellInfo> cell = MakeCellInfo(ACell, ARatio);
    for (TRatio* ratio : crossRatios)
      cell->AddRatioAdditional(MakeCellInfo(AOthers, *ratio));
    return cell;
  };

  // Two columns choose the segments of the table side by side, as a recalculation has them do;
  // each keeps its shown ones until the table is filled. Both are kept before either changes:
  // one column given twice ends as it was.
  TParameter* const widened[] = {&ACols, &ARows};
  const TShownSegmentsGuard colsShown(ACols);
  const TShownSegmentsGuard rowsShown(ARows);
  // "Others" is made anew in its column's pass, whose accumulations of it then serve its cell.
  const bool inPasses = &ACols != &ARows;
  std::unique_ptr<TCellInfo> othersCells[2];
  ForEachInOwnPass(2, inPasses, [&](int AIndex) {
    TParameter& column = *widened[AIndex];
    column.SetClustersNumCurrent(std::max(int(column.Clusters().size()), inTables));
    if (inPasses && sideBySide && !column.Others().Timons().empty())
      othersCells[AIndex] = crossCell(column.Others(), column.Others());
  });
  // "Others" changed its rows in a pass, which dropped only the pass's accumulations of it.
  for (TParameter* column : widened)
    ForgetSegmentCash(column->Others());
  ATable.SetColumns(ACols.Clusters());
  const std::vector<TCluster*>& columns = ATable.Columns();
  const std::vector<TCluster*> rows = ARows.Clusters();

  // Every row segment's rows are split first by the column segments they lie in. Then the
  // cells: the header's over the columns, each row's over its segment and the rows it shares
  // with each column, and the corner, the largest first, taken in turn by slices that each make
  // their own scratch segment of a cell's shared rows.
  const std::size_t columnCount = columns.size();
  const std::size_t rowCount = rows.size();
  std::vector<std::vector<TRowList>> shared = TColumnsOfRows(FTimons.size(), columns).Split(rows);

  TParameter* time = FParameterTime;
  TCluster& corner = time && !time->Clusters().empty() ? *time->Clusters().front() : *FAll;
  // The cells in order: the header's, the rows', the corner, then the shared rows' by row.
  const std::size_t firstShared = columnCount + rowCount + 1;
  std::vector<std::size_t> sizes;
  for (const TCluster* segment : columns)
    sizes.push_back(segment->Timons().size());
  for (const TCluster* segment : rows)
    sizes.push_back(segment->Timons().size());
  sizes.push_back(FAll->Timons().size());
  for (const std::vector<TRowList>& row : shared)
    for (const TRowList& cell : row)
      sizes.push_back(cell.size());
  const std::vector<std::size_t> order = LargestFirst(sizes);
  std::vector<std::unique_ptr<TCellInfo>> cells(order.size());
  const auto placeOthersCell = [&](std::unique_ptr<TCellInfo> ACell,
                                   const std::vector<TCluster*>& ASegments, TParameter& AColumn,
                                   std::size_t AFirst) {
    const auto at = std::find(ASegments.begin(), ASegments.end(), &AColumn.Others());
    if (ACell && at != ASegments.end())
      cells[AFirst + std::size_t(at - ASegments.begin())] = std::move(ACell);
  };
  placeOthersCell(std::move(othersCells[0]), columns, ACols, 0);
  placeOthersCell(std::move(othersCells[1]), rows, ARows, columnCount);
  const std::size_t slices = std::min(order.size(), CrossCellSlices);
  std::vector<std::unique_ptr<TCluster>> scratches;
  for (std::size_t i = 0; i < slices; ++i)
    scratches.push_back(std::make_unique<TCluster>(*this));
  std::atomic<std::size_t> next = 0;
  ForEachInOwnPass(int(slices), sideBySide, [&](int ASlice) {
    TCluster& scratch = *scratches[std::size_t(ASlice)];
    for (std::size_t i = next++; i < order.size(); i = next++) {
      const std::size_t cell = order[i];
      if (cells[cell])
        continue;
      if (cell < columnCount) {
        cells[cell] = crossCell(*columns[cell], *columns[cell]);
      } else if (cell < firstShared - 1) {
        TCluster& rowSegment = *rows[cell - columnCount];
        cells[cell] = crossCell(rowSegment, rowSegment);
      } else if (cell == firstShared - 1) {
        cells[cell] = crossCell(corner, *FAll);
      } else {
        const std::size_t both = cell - firstShared;
        scratch.Clear();
        scratch.SetTimons(std::move(shared[both / columnCount][both % columnCount]));
        cells[cell] = crossCell(scratch, scratch);
      }
    }
  });

  // The ratio keeps the largest value of the table's segments, and when the table fails the
  // one it had.
  struct TMaxRestore {
    TRatio& Ratio;
    const double& Value;
    ~TMaxRestore() { Ratio.SetMax(Value); }
  };
  double maxOfTable = ARatio.Max();
  const TMaxRestore restoreMax{ARatio, maxOfTable};

  const bool compared = IsComparePeriods();
  // ASegment: the segment the cell is made over, none for a scratch one; All's widen no ratio.
  const auto widen = [&](const TCellInfo& ACell, const TCluster* ASegment) {
    if (ASegment == FAll.get())
      return;
    WidenMax(ARatio, ACell, compared);
    for (std::size_t i = 0; i < crossRatios.size(); ++i)
      WidenMax(*crossRatios[i], *ACell.RatiosAdditional()[i], compared);
  };
  TClusterRatios& header = ATable.AddRow(FAll.get());
  ARatio.SetMax(0);
  for (std::size_t c = 0; c < columnCount; ++c) {
    std::unique_ptr<TCellInfo>& cell = cells[c];
    widen(*cell, columns[c]);
    header.AddValue(std::move(cell));
  }
  ARatio.SetMaxInClusters(0);
  for (std::size_t r = 0; r < rowCount; ++r) {
    TClusterRatios& row = ATable.AddRow(rows[r]);
    widen(*cells[columnCount + r], rows[r]);
    row.AddValue(std::move(cells[columnCount + r]));
    for (std::size_t c = 0; c < columnCount; ++c) {
      std::unique_ptr<TCellInfo>& cell = cells[firstShared + r * columnCount + c];
      widen(*cell, nullptr);
      if (cell->AsDouble() > ARatio.MaxInClusters())
        ARatio.SetMaxInClusters(cell->AsDouble());
      row.AddValue(std::move(cell));
    }
  }
  maxOfTable = ARatio.Max();

  // The corner's own value widens no ratio: All's cells do not, and ARatio keeps the table's.
  header.InsertValue(0, std::move(cells[firstShared - 1]));
  ATable.SetTrigger();
}
