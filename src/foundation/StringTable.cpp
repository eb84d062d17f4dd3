/*
 * Keeps a table as a vector of shared columns plus one row count and changes it by copy-on-write.
 * Cell writes and appends reach a column through Writable, which first gives the table its own
 * copy if the column has another holder. The bulk appends do this for the whole table up front and
 * then fill the columns side by side through plain pointers. They check the new row count first
 * and store it last, so after a failure the old count still tells where to cut the columns back.
 */
#include "StringTable.h"

#include "ovException.h"

#include "ParallelFor.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Below this many cells a batch is filled on the calling thread alone.
constexpr qsizetype ParallelCells = 1 << 16;

} // namespace

TStringTable::TStringTable(std::vector<TStringColumn> columns) {
  if (columns.empty())
    return;
  const qsizetype rows = columns.front().Size();
  CheckRowCount(rows);
  FColumns.reserve(columns.size());
  for (TStringColumn& column : columns) {
    if (column.Size() != rows)
      throw Exception(QStringLiteral("A column of %1 rows cannot join columns of %2 rows")
                          .arg(column.Size())
                          .arg(rows));
    FColumns.push_back(std::make_shared<TStringColumn>(std::move(column)));
  }
  FRowCount = rows;
}

void TStringTable::SetRowCount(qsizetype rows) {
  CheckRowCount(rows);
  // CheckRowCount bounds the count only from above, so a negative count arrives here and empties
  // the table like 0.
  if (rows <= 0) {
    Clear();
    return;
  }
  for (std::size_t c = 0; c < FColumns.size(); ++c)
    Writable(c).Resize(rows);
  FRowCount = rows;
}

void TStringTable::SetColumnCount(int columns) {
  if (columns <= 0) {
    FColumns.clear();
    return;
  }
  // Must precede the loop: a column always keeps its title row, so a count of 0 would disagree
  // with the columns made below.
  if (FRowCount == 0)
    FRowCount = 1;
  if (columns < ColumnCount()) {
    FColumns.resize(std::size_t(columns));
    return;
  }
  FColumns.reserve(std::size_t(columns));
  while (ColumnCount() < columns) {
    FColumns.push_back(std::make_shared<TStringColumn>());
    FColumns.back()->Resize(FRowCount);
  }
}

void TStringTable::Clear() {
  FColumns.clear();
  FRowCount = 0;
}

void TStringTable::SetCell(qsizetype row, int column, QStringView value) {
  CheckCell(row, column);
  Writable(std::size_t(column)).SetCell(row, value);
}

// A count above 1 means another table or a holder of SharedColumn still reads the column. They
// keep the old object; only this table's pointer moves to the copy.
TStringColumn& TStringTable::Writable(std::size_t column) {
  std::shared_ptr<TStringColumn>& shared = FColumns[column];
  if (shared.use_count() > 1)
    shared = std::make_shared<TStringColumn>(*shared);
  return *shared;
}

void TStringTable::AppendRow(std::span<const QStringView> cells) {
  // Read before SetColumnCount, which raises the count of an empty table to 1; the saved 0 still
  // selects the title branch below.
  const qsizetype row = FRowCount;
  CheckRowCount(row + 1);
  if (qsizetype(cells.size()) > ColumnCount())
    SetColumnCount(int(cells.size()));
  if (row == 0) {
    // SetColumnCount made the title row.
    for (std::size_t c = 0; c < cells.size(); ++c)
      Writable(c).SetTitle(cells[c].toString());
    FRowCount = 1;
    return;
  }
  // Prepare every cell first, so the columns' memory waits overlap.
  constexpr std::size_t Prepared = 64;
  // Left uninitialised: only entries below both the cell count and 64 are written, and the loop
  // below reads just those. Of 70 cells, the first 64 use their hash and the last 6 are appended
  // by value.
  std::array<uint32_t, Prepared> hashes;
  const std::size_t filled = cells.size();
  for (std::size_t c = 0; c < std::min(filled, Prepared); ++c)
    hashes[c] = Writable(c).Prepare(cells[c]);
  // Runs over the columns, not the cells, so that a short row lengthens every column by one.
  for (std::size_t c = 0; c < FColumns.size(); ++c) {
    TStringColumn& column = Writable(c);
    if (c >= filled)
      column.Append(QStringView());
    else if (c < Prepared)
      column.Append(cells[c], hashes[c]);
    else
      column.Append(cells[c]);
  }
  FRowCount = row + 1;
}

void TStringTable::AppendRows(std::span<const QStringView> cells, int width) {
  // The width test comes first because it keeps the remainder from dividing by zero. 7 cells of
  // width 3 leave a remainder of 1 and raise.
  if (width <= 0 || cells.size() % std::size_t(width) != 0)
    throw Exception(
        QStringLiteral("%1 cells do not make rows of %2 cells").arg(cells.size()).arg(width));
  if (cells.empty())
    return;
  if (FRowCount == 0) {
    // The title row goes through AppendRow, and the rest is appended as values: 12 cells of width
    // 4 give a title row and 2 rows below it.
    AppendRow(cells.first(std::size_t(width)));
    cells = cells.subspan(std::size_t(width));
  }
  const qsizetype rows = qsizetype(cells.size()) / width;
  if (rows == 0)
    return;
  CheckRowCount(FRowCount + rows);
  if (width > ColumnCount())
    SetColumnCount(width);
  const qsizetype oldRows = FRowCount;
  // The shared columns are copied here, before the columns are filled in parallel.
  for (std::size_t c = 0; c < FColumns.size(); ++c)
    Writable(c);
  try {
    const auto fill = [&](int c) {
      TStringColumn& column = *FColumns[std::size_t(c)];
      if (c < width)
        column.Append(cells.data() + c, rows, width);
      else
        column.Resize(oldRows + rows);
    };
    // The limit is 65536 cells: with 20 columns, 3276 rows (65520 cells) are filled here and 3277
    // rows (65540) in parallel.
    if (qsizetype(cells.size()) >= ParallelCells)
      ParallelFor(ColumnCount(), fill);
    else
      for (int c = 0; c < ColumnCount(); ++c)
        fill(c);
  } catch (...) {
    // The columns may have stopped at different lengths; cutting each to the old count makes them
    // agree again.
    for (const std::shared_ptr<TStringColumn>& column : FColumns)
      column->Resize(oldRows);
    throw;
  }
  FRowCount = oldRows + rows;
}

void TStringTable::AppendTables(std::span<TStringTable> tables) {
  // An empty table takes over whole tables until it has rows, so the first one with rows supplies
  // the title row. Tables of 0, 5 and 4 rows leave only the last to append, giving 9 rows.
  while (FRowCount == 0 && !tables.empty()) {
    *this = std::move(tables.front());
    // Moving takes the columns but merely copies the row count, which Clear sets back to 0.
    tables.front().Clear();
    tables = tables.subspan(1);
  }
  qsizetype rows = FRowCount;
  for (TStringTable& table : tables) {
    // Widths are compared before any column is changed; a table without rows may have any width.
    if (table.FRowCount > 0 && table.ColumnCount() != ColumnCount())
      throw Exception(QStringLiteral("A table of %1 columns cannot be appended to one of %2")
                          .arg(table.ColumnCount())
                          .arg(ColumnCount()));
    rows += table.FRowCount;
  }
  if (rows == FRowCount)
    return;
  CheckRowCount(rows);
  // The shared columns are copied here, before the columns are filled in parallel.
  for (std::size_t c = 0; c < FColumns.size(); ++c)
    Writable(c);
  try {
    // Each call touches only column c of this table and of the sources, so no two calls write the
    // same element.
    ParallelFor(ColumnCount(), [&](int c) {
      TStringColumn& column = *FColumns[std::size_t(c)];
      for (TStringTable& table : tables)
        if (table.FRowCount > 0) {
          column.AppendColumn(*table.FColumns[std::size_t(c)]);
          table.FColumns[std::size_t(c)] = std::make_shared<TStringColumn>(); // freed once taken
        }
    });
  } catch (...) {
    for (const std::shared_ptr<TStringColumn>& column : FColumns)
      column->Resize(FRowCount);
    throw;
  }
  FRowCount = rows;
  // The sources now hold placeholder columns under their old row counts; Clear brings both back to
  // empty.
  for (TStringTable& table : tables)
    table.Clear();
}

const TStringColumn& TStringTable::Column(int column) const {
  if (column < 0 || column >= ColumnCount())
    RaiseOutOfRange(0, column);
  return *FColumns[std::size_t(column)];
}

void TStringTable::Squeeze() {
  FColumns.shrink_to_fit();
  // A shared column is left as it is: the other table's views into it stay valid.
  for (const std::shared_ptr<TStringColumn>& column : FColumns)
    if (column.use_count() == 1)
      column->Squeeze();
}

// The operand of sizeof is not evaluated, so front() does no harm when there are no columns.
qsizetype TStringTable::MemoryUsage() const {
  // A shared column is counted by each table that holds it.
  qsizetype bytes = qsizetype(sizeof(*this) + FColumns.capacity() * sizeof(FColumns.front()));
  for (const std::shared_ptr<TStringColumn>& column : FColumns)
    bytes += column->MemoryUsage();
  return bytes;
}

void TStringTable::RaiseOutOfRange(qsizetype row, int column) const {
  throw Exception(QStringLiteral("Cell (%1, %2) is outside the table of %3 rows and %4 columns")
                      .arg(row)
                      .arg(column)
                      .arg(FRowCount)
                      .arg(ColumnCount()));
}

void TStringTable::CheckRowCount(qsizetype rows) {
  constexpr qsizetype Max = std::numeric_limits<int32_t>::max();
  if (rows > Max)
    throw Exception(QStringLiteral("A table holds at most %1 rows").arg(Max));
}
