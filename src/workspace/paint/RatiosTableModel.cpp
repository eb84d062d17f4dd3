/*
 * Presents the engine's ratio table as a Qt item model of segments against ratios, and resolves a
 * value cell to what a drill-down needs. Fill puts the rows into FTable; the other methods read
 * that table through the layout kept in FChoice. Small lookups check an index and turn a model
 * position into a table position, and the captions, texts, widths and the drill build on them.
 * SetEngine has to come before a Fill that computes rows, because Fill calls the engine without
 * checking it.
 */
#include "RatiosTableModel.h"

#include "Cluster.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"
#include "ShownSegmentsGuard.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

void TRatiosTableModel::Fill(TParameter& AParameter, const TRatiosTableChoice& AChoice,
                             bool AReload) {
  beginResetModel();
  // The guard ends the reset on every way out, the rethrow included, so attached views are not
  // left in the middle of one.
  const auto endReset = qScopeGuard([this] { endResetModel(); });
  FChoice = AChoice;
  try {
    // A change of layout or sort alone keeps the computed rows; the engine runs for a reload or
    // another parameter.
    if (AReload || FParameter != &AParameter) {
      FParameter = &AParameter;
      // A sorted table keeps the larger choice of segments on the board too.
      std::optional<TShownSegmentsGuard> shown;
      // The guard lives to the end of this block, past GetRatiosTable, so the segments are put
      // back after the rows are computed, also when the engine throws.
      if (AChoice.SortKey.isEmpty())
        shown.emplace(AParameter);
      // 12 clusters are raised to 50, while 80 stay 80.
      AParameter.SetClustersNumCurrent(
          std::max(MinimumSegments, int(AParameter.Clusters().size())));
      FFin->GetRatiosTable(AParameter, FTable);
    }
    if (!AChoice.SortKey.isEmpty())
      FTable.Sort(AChoice.SortKey, -1);
  } catch (...) {
    // A failed load or sort leaves an empty table rather than partly built rows.
    FTable.Clear();
    throw;
  }
}

void TRatiosTableModel::Clear() {
  beginResetModel();
  FTable.Clear();
  // Without a parameter columnCount answers 0, and the next Fill computes the rows even when no
  // reload is asked for.
  FParameter = nullptr;
  endResetModel();
}

TClusterRatios* TRatiosTableModel::SegmentRow(int ASegmentRow) const {
  // Callers pass unchecked model positions and rely on null for those outside the table.
  const std::vector<TClusterRatios*>& rows = FTable.SegmentValues();
  if (ASegmentRow < 0 || ASegmentRow >= int(rows.size()))
    return nullptr;
  return rows[std::size_t(ASegmentRow)];
}

QString TRatiosTableModel::SegmentCaption(int ASegmentRow) const {
  const TClusterRatios* row = SegmentRow(ASegmentRow);
  if (!row)
    return {};
  // The whole is known by its row object, so a segment with the same caption is not taken for it.
  if (row == FTable.Total())
    return GlobalStrings.Total;
  return row->Cluster() ? row->Cluster()->NameExt() : QString();
}

std::optional<TRatiosCell> TRatiosTableModel::CellAt(int ARow, int AColumn) const {
  if (AColumn < 1)
    return std::nullopt;
  // Column 0 holds the names, hence the minus one. Cell (4, 1) is segment 4 with ratio 0, or
  // segment 0 with ratio 4 when transposed.
  const int segmentRow = FChoice.Transposed ? AColumn - 1 : ARow;
  const int ratioIndex = FChoice.Transposed ? ARow : AColumn - 1;
  TClusterRatios* row = SegmentRow(segmentRow);
  if (!row || ratioIndex < 0 || ratioIndex >= RatioCount())
    return std::nullopt;
  return TRatiosCell{.Row = row,
                     .RatioIndex = ratioIndex,
                     .Ratio = FTable.Ratios()[std::size_t(ratioIndex)],
                     .IsTotal = row == FTable.Total(),
                     .Info = row->Value(ratioIndex)};
}

TCluster* TRatiosTableModel::SegmentOfFixedRow(int ARow) const {
  if (FChoice.Transposed)
    return nullptr;
  const TClusterRatios* row = SegmentRow(ARow);
  return row && row != FTable.Total() ? row->Cluster() : nullptr;
}

TCluster* WholeOfPeriods(const TFinance& AFin) {
  const TParameter* time = AFin.ParameterTime();
  return time && !time->Clusters().empty() ? time->Clusters().front() : nullptr;
}

int TRatiosTableModel::WholeRow() const {
  const std::vector<TClusterRatios*>& rows = FTable.SegmentValues();
  const auto whole = std::find(rows.begin(), rows.end(), FTable.Total());
  return FChoice.Transposed || !FTable.Total() || whole == rows.end() ? -1
                                                                      : int(whole - rows.begin());
}

TRatio* TRatiosTableModel::RatioOfColumn(int AColumn) const {
  if (FChoice.Transposed || AColumn < 1 || AColumn > RatioCount())
    return nullptr;
  return FTable.Ratios()[std::size_t(AColumn - 1)];
}

TRatio* TRatiosTableModel::RatioOfRow(int ARow) const {
  if (!FChoice.Transposed || ARow < 0 || ARow >= RatioCount())
    return nullptr;
  return FTable.Ratios()[std::size_t(ARow)];
}

int TRatiosTableModel::ColumnWidth(int AColumn) const {
  // Column 0 and a transposed table have no ratio here and get the default width. A stored 120.6
  // gives 121; zero, the "not set" value and non-finite widths fall back to the default.
  if (const TRatio* ratio = RatioOfColumn(AColumn))
    if (const std::shared_ptr<TKDXRatio> stored = ratio->KDX())
      if (stored->Width != 0 && stored->Width != WidthNotSet && std::isfinite(stored->Width))
        return int(std::lround(stored->Width));
  return DefaultColumnWidth;
}

int TRatiosTableModel::SortColumn() const {
  const int index = FTable.SortIndex();
  // The sort index counts ratios, so index 0 is model column 1. A name sort is told by its key,
  // whatever the index says.
  if (FChoice.Transposed || index < 0 || index >= RatioCount() || FChoice.SortKey == NameSortKey)
    return -1;
  return index + 1;
}

int TRatiosTableModel::rowCount(const QModelIndex& AParent) const {
  // A table's cells have no children, so a valid parent has no rows.
  if (AParent.isValid())
    return 0;
  return FChoice.Transposed ? RatioCount() : SegmentRowCount();
}

int TRatiosTableModel::columnCount(const QModelIndex& AParent) const {
  if (AParent.isValid() || !FParameter)
    return 0;
  return 1 + (FChoice.Transposed ? SegmentRowCount() : RatioCount());
}

QString TRatiosTableModel::ValueText(const TCellInfo& ACell) const {
  if (FChoice.ClearValues) {
    const double value = ACell.AsDouble();
    // Both forms of a missing value give an empty text, so neither appears as a number.
    if (value == NoValueFloat || std::isnan(value))
      return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
  }
  return FFin && FFin->IsComparePeriods() ? ACell.AsSmartChange() : ACell.AsSmartString(false);
}

QVariant TRatiosTableModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
    return {};
  if (AIndex.column() == 0) {
    // RatioOfRow answers null when the table is not transposed, which leads on to the segment's
    // caption.
    if (const TRatio* ratio = RatioOfRow(AIndex.row()))
      return ratio->Name();
    return SegmentCaption(AIndex.row());
  }
  const std::optional<TRatiosCell> cell = CellAt(AIndex.row(), AIndex.column());
  if (!cell || !cell->Info)
    return {};
  return ValueText(*cell->Info);
}

QVariant TRatiosTableModel::headerData(int ASection, Qt::Orientation AOrientation,
                                       int ARole) const {
  if (AOrientation != Qt::Horizontal || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
  if (ASection == 0)
    return FParameter ? FParameter->Name() : QString();
  if (FChoice.Transposed)
    return SegmentCaption(ASection - 1);
  const TRatio* ratio = RatioOfColumn(ASection);
  return ratio ? ratio->Name() : QString();
}

std::optional<TRatiosDrill> RatiosCellDrill(TFinance& AFin, const TRatiosTableModel& AModel,
                                            int ARow, int AColumn) {
  const std::optional<TRatiosCell> cell = AModel.CellAt(ARow, AColumn);
  if (!cell || !cell->Row->Cluster())
    return std::nullopt;
  // The cell holds a bare pointer; the search finds the shared pointer the drill has to hold, and
  // rejects a ratio the engine no longer lists.
  const auto ratio = std::find_if(
      AFin.Ratios().begin(), AFin.Ratios().end(),
      [&](const std::shared_ptr<TRatio>& ACandidate) { return ACandidate.get() == cell->Ratio; });
  if (ratio == AFin.Ratios().end())
    return std::nullopt;
  TCluster& segment = *cell->Row->Cluster();
  const std::shared_ptr<TKDXRatio> element = (*ratio)->KDX();
  if (!element || element->SubProject.isEmpty())
    return TRatiosDrill{&AFin, &segment, *ratio};
  // The other project's ratio is gone with its project.
  std::shared_ptr<TRatio> source = (*ratio)->SubFinRatio();
  TCluster* counterpart = source ? segment.GetSubCluster(**ratio) : nullptr;
  if (!counterpart)
    return std::nullopt;
  // Braces evaluate from left to right, so source->Fin() is read before source is moved from.
  return TRatiosDrill{source->Fin(), counterpart, std::move(source)};
}
