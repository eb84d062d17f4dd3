/*
 * Serves the board's names to Qt views from a copy of the column texts taken at the last refill.
 * The engine is not owned and does not notify the model, so a change of its parameters or segments
 * shows only after Refill or RefillColumn. Lookups of a parameter go to the live engine, and
 * therefore check the position against both the copied columns and the engine's list.
 */
#include "BoardModel.h"

#include "BoardCellState.h"
#include "KernelFin.h"
#include "Parameter.h"

#include <algorithm>

TBoardModel::TBoardModel(const ITextMeasure& AMeasure, QObject* AParent)
    : QAbstractTableModel(AParent), FMeasure(&AMeasure) {}

// A null engine is allowed and leaves the model without columns.
void TBoardModel::SetEngine(TFinance* AFin) {
  FFin = AFin;
  Refill();
}

// Needs an engine and a valid column; the callers check both.
TBoardColumnTexts TBoardModel::Texts(int AColumn) const {
  return BoardColumnTexts(*FFin->Parameters()[std::size_t(AColumn)], *FMeasure);
}

int TBoardModel::UsedRows() const {
  std::size_t rows = 0;
  for (const TBoardColumnTexts& column : FColumns)
    rows = std::max(rows, column.Cells.size());
  return int(rows);
}

void TBoardModel::Refill() {
  beginResetModel();
  FColumns.clear();
  if (FFin) {
    FColumns.reserve(FFin->Parameters().size());
    for (int c = 0; c < int(FFin->Parameters().size()); ++c)
      FColumns.push_back(Texts(c));
  }
  endResetModel();
}

void TBoardModel::RefillColumn(int AColumn) {
  // When parameters were added or removed since the last refill, the copied columns no longer line
  // up with the engine's, so replacing a single one would not do and everything is refilled.
  if (!FFin || AColumn < 0 || AColumn >= int(FColumns.size()) ||
      FColumns.size() != FFin->Parameters().size()) {
    Refill();
    return;
  }
  const int rowsBefore = rowCount();
  FColumns[std::size_t(AColumn)] = Texts(AColumn);
  const int rowsAfter = UsedRows() + 1;
  if (rowsAfter > rowsBefore) {
    beginInsertRows({}, rowsBefore, rowsAfter - 1);
    endInsertRows();
  } else if (rowsAfter < rowsBefore) {
    beginRemoveRows({}, rowsAfter, rowsBefore - 1);
    endRemoveRows();
  }
  // The whole column is announced, because one new longest name changes the padding of all its
  // cells.
  emit dataChanged(index(0, AColumn), index(rowCount() - 1, AColumn));
}

// One blank row follows the longest column: columns of 3 and 5 segments give 6 rows.
// TBoardController::ChooseCell answers ActivateColumn for such a cell without a segment.
int TBoardModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() || FColumns.empty() ? 0 : UsedRows() + 1;
}

int TBoardModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TBoardModel::data(const QModelIndex& AIndex, int ARole) const {
  if (ARole != Qt::DisplayRole || !AIndex.isValid() || AIndex.column() >= int(FColumns.size()))
    return {};
  const auto& cells = FColumns[std::size_t(AIndex.column())].Cells;
  // Below the end of a shorter column the answer is an empty string, not an invalid value.
  return AIndex.row() < int(cells.size()) ? cells[std::size_t(AIndex.row())] : QString();
}

QVariant TBoardModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (ARole != Qt::DisplayRole || AOrientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
  return HeaderText(ASection);
}

// The engine's list can be shorter than the copied columns until the next refill, hence the two
// upper limits.
TParameter* TBoardModel::Parameter(int AColumn) const {
  if (!FFin || AColumn < 0 || AColumn >= int(FColumns.size()) ||
      AColumn >= int(FFin->Parameters().size()))
    return nullptr;
  return FFin->Parameters()[std::size_t(AColumn)];
}

double TBoardModel::TagFloat(int AColumn) const {
  return AColumn >= 0 && AColumn < int(FColumns.size()) ? FColumns[std::size_t(AColumn)].TagFloat
                                                         : 0;
}

bool TBoardModel::IsColumnHidden(int AColumn, bool AOwnVisibility) const {
  const TParameter* parameter = Parameter(AColumn);
  if (!parameter)
    return false;
  // For a Total column the use of time alone decides, so its own visibility setting is not
  // consulted. The engine pointer is set here, as Parameter returned a parameter.
  if (parameter->PeriodClustersType() == TPeriodClustersType::Total)
    return FFin->IsTimeUsed();
  return AOwnVisibility && !parameter->ColVisible();
}

QString TBoardModel::HeaderText(int AColumn) const {
  const TParameter* parameter = Parameter(AColumn);
  return parameter ? BoardHeaderText(*FFin, *parameter) : QString();
}
