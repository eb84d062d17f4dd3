#pragma once

// The data grid's table: the rows of the loaded table that pass the engine's filters.

#include <QAbstractTableModel>

#include <memory>

class TFinance;
class TKDXDataColumns;
class TParameter;

// Column 0 numbers the rows; column k shows the loaded table's column k - 1. Cells are read from
// the engine when asked for, so the model holds nothing per row. The sort column and direction
// live in the project's data-column list.
class TDataGridModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  using QAbstractTableModel::QAbstractTableModel;

  // The engine and the project's data-column list, which outlive the model.
  void SetEngine(TFinance* AFin, TKDXDataColumns* AColumns);
  // Takes the engine's current filtered rows, sorted as the stored sort says.
  void Fill();
  // A header click: another column becomes the sort column ascending, the sort column again
  // reverses, the row-number column does nothing.
  void SortByColumn(int AColumn);

  // The parameter shown by a grid column; none for the row-number column.
  TParameter* ColumnParameter(int AColumn) const;
  // The loaded table's text of a cell as read, without display format; empty for the row-number
  // column, a column without data-set column and a row past the filtered rows.
  QString RawText(int ARow, int AColumn) const;
  // The stored sort column, 0 for none.
  int SortColumn() const;
  bool IsReverse() const;

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation,
                      int ARole = Qt::DisplayRole) const override;

private:
  void SortRows();

  TFinance* FFin = nullptr;
  TKDXDataColumns* FColumns = nullptr;
};
