#pragma once

#include "StringColumn.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

// A loaded table of strings: row 0 holds the column titles, the rows below the values. It is
// stored by column (TStringColumn), each column dictionary-encoded, so a million rows of twenty
// columns take little more than an id per cell plus each column's distinct texts; there is no
// heap string per cell.
//
// Every row has ColumnCount() cells (a new row or column starts empty), and a table with a column
// always has its title row. Cell access out of range raises.
//
// Copies share their columns until one of them changes a column, which then gets its own: a copy
// of a loaded table costs no memory while neither side writes to it.
class TStringTable {
public:
  TStringTable() = default;
  // A table of the columns, which hold the same number of rows, the title row included; no
  // columns make an empty table.
  explicit TStringTable(std::vector<TStringColumn> columns);

  // Rows, the title row included; 0 for an empty table.
  qsizetype RowCount() const { return FRowCount; }
  int ColumnCount() const { return int(FColumns.size()); }

  // Cuts the table or adds empty rows; no rows leaves no columns either.
  void SetRowCount(qsizetype rows);
  // Drops columns from the right or adds empty ones; the first column of an empty table brings
  // the title row.
  void SetColumnCount(int columns);
  void Clear();

  // The text of a cell. The view stays valid until the next change of the cell's column.
  QStringView Cell(qsizetype row, int column) const {
    CheckCell(row, column);
    return FColumns[std::size_t(column)]->Cell(row);
  }
  QString CellText(qsizetype row, int column) const { return Cell(row, column).toString(); }
  void SetCell(qsizetype row, int column, QStringView value);

  // Appends a row; the first row of an empty table becomes the title row. A row longer than the
  // table widens it, a shorter one leaves its last cells empty.
  void AppendRow(std::span<const QStringView> cells);
  void AppendRow(std::initializer_list<QStringView> cells) {
    AppendRow(std::span<const QStringView>(cells.begin(), cells.size()));
  }

  // Appends the rows of the row-major `cells`, `width` cells a row, as AppendRow would one by one.
  // The columns are filled in parallel; the views need to stay valid during the call only.
  void AppendRows(std::span<const QStringView> cells, int width);

  // Appends the rows of the tables, in order, as AppendRows would: the title row of each becomes
  // a row of values, but for the first one when this table is empty. The tables have this
  // table's width, or any width when this table is empty; they are left empty. The columns are
  // filled in parallel.
  void AppendTables(std::span<TStringTable> tables);

  // A column with its title, ids and distinct values; valid until the columns change.
  const TStringColumn& Column(int column) const;
  // The same column kept alive and unchanged for as long as it is held: a write to this table
  // then gives the table a column of its own.
  std::shared_ptr<const TStringColumn> SharedColumn(int column) const {
    Column(column);
    return FColumns[std::size_t(column)];
  }

  // Frees the room kept for growth and the indexes that find values (see TStringColumn::Squeeze)
  // in the columns no other table shares; for the end of a load.
  void Squeeze();
  // Bytes held, capacity included.
  qsizetype MemoryUsage() const;

private:
  void CheckCell(qsizetype row, int column) const {
    if (row < 0 || row >= FRowCount || column < 0 || column >= ColumnCount())
      RaiseOutOfRange(row, column);
  }
  [[noreturn]] void RaiseOutOfRange(qsizetype row, int column) const;
  static void CheckRowCount(qsizetype rows);
  // The column to change, first copied when another table shares it.
  TStringColumn& Writable(std::size_t column);

  qsizetype FRowCount = 0;
  std::vector<std::shared_ptr<TStringColumn>> FColumns;
};
