/*
 * Serves the filtered rows of a TFinance as a table, with row numbers in column 0 and a parameter
 * for each later column that has one. The sort column and direction live in the TKDXDataColumns,
 * and sorting works on the engine's own list of filtered rows. SetEngine does not sort, so Fill
 * has to follow it.
 */
#include "DataGridModel.h"

#include "DataRowSort.h"
#include "FinanceDataPresentation.h"
#include "KDXColumns.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "StringTable.h"

void TDataGridModel::SetEngine(TFinance* AFin, TKDXDataColumns* AColumns) {
  beginResetModel();
  FFin = AFin;
  FColumns = AColumns;
  endResetModel();
}

void TDataGridModel::Fill() {
  beginResetModel();
  SortRows();
  endResetModel();
}

void TDataGridModel::SortByColumn(int AColumn) {
  if (!FColumns || !ColumnParameter(AColumn))
    return;
  // The same column again turns the order round; a different one starts unreversed.
  if (FColumns->SortInd == AColumn)
    FColumns->IsReverse = !FColumns->IsReverse;
  else {
    FColumns->SortInd = AColumn;
    FColumns->IsReverse = false;
  }
  beginResetModel();
  SortRows();
  endResetModel();
  // The arrow may leave one column for another, so the whole header is announced as changed.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TDataGridModel::SortRows() {
  // With no valid sort column SortColumn gives 0, which has no parameter, and the rows keep their
  // order. A parameter also proves that FFin is set.
  if (const TParameter* parameter = ColumnParameter(SortColumn()))
    SortDataRows(*FFin, *parameter, IsReverse(), FFin->InitialDataFiltered());
}

TParameter* TDataGridModel::ColumnParameter(int AColumn) const {
  if (!FFin || AColumn < 1 || AColumn >= columnCount())
    return nullptr;
  const auto& parameters = FFin->ParametersInitial();
  // Grid column 1 is parameter 0; a table column beyond the parameters has none.
  return std::size_t(AColumn - 1) < parameters.size() ? parameters[std::size_t(AColumn - 1)].get()
                                                      : nullptr;
}

QString TDataGridModel::RawText(int ARow, int AColumn) const {
  const TParameter* parameter = ColumnParameter(AColumn);
  if (!parameter || ARow < 0 || ARow >= rowCount())
    return {};
  const TStringTable& table = FFin->InitialData();
  const int32_t row = FFin->InitialDataFiltered()[std::size_t(ARow)];
  // A parameter's place in the table need not match its grid column, so the cell is found through
  // IndexInDataSet.
  const int column = parameter->IndexInDataSet();
  return row < table.RowCount() && column >= 0 && column < table.ColumnCount()
             ? table.CellText(row, column)
             : QString();
}

int TDataGridModel::SortColumn() const {
  // A stored index beyond the present columns, such as 9 in a grid of 6, counts as unsorted.
  return FColumns && FColumns->SortInd > 0 && FColumns->SortInd < columnCount() ? FColumns->SortInd
                                                                                : 0;
}

bool TDataGridModel::IsReverse() const { return FColumns && FColumns->IsReverse; }

int TDataGridModel::rowCount(const QModelIndex& AParent) const {
  return FFin && !AParent.isValid() ? int(FFin->InitialDataFiltered().size()) : 0;
}

int TDataGridModel::columnCount(const QModelIndex& AParent) const {
  // A table without rows shows no columns at all, which also lets headerData read row 0 for the
  // titles.
  return FFin && !AParent.isValid() && FFin->InitialData().RowCount() > 0
             ? FFin->InitialData().ColumnCount() + 1
             : 0;
}

QVariant TDataGridModel::data(const QModelIndex& AIndex, int ARole) const {
  if (ARole != Qt::DisplayRole || !AIndex.isValid() || AIndex.row() >= rowCount())
    return {};
  if (AIndex.column() == 0)
    return AIndex.row() + 1;
  const TParameter* parameter = ColumnParameter(AIndex.column());
  if (!parameter || parameter->IndexInDataSet() < 0 ||
      parameter->IndexInDataSet() >= FFin->InitialData().ColumnCount())
    return QString();
  QString text;
  // The grid row is passed on as it is, while RawText looks up the table row itself.
  TFinanceDataPresentation(*FFin).TryFormatCellValue(parameter->IndexInDataSet(), AIndex.row(),
                                                     text, true, 0);
  return text;
}

QVariant TDataGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (ARole != Qt::DisplayRole || AOrientation != Qt::Horizontal || ASection < 1 ||
      ASection >= columnCount())
    return {};
  const QString title = FFin->InitialData().CellText(0, ASection - 1);
  if (ASection != SortColumn())
    return title;
  const TParameter* parameter = ColumnParameter(ASection);
  const QString name = parameter ? parameter->Name() : title;
  return (IsReverse() ? QStringLiteral("▼ ") : QStringLiteral("▲ ")) + name;
}
