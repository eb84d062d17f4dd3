/*
 * Checks a table of strings that stores its columns apart: a column holds each distinct value once
 * and an id per row, with id 0 for the empty text and row 0 for the title. The first tests cover
 * the id vector, which widens its ids as larger ones arrive. The table tests then compare several
 * ways to the same contents: rows appended one by one are the reference for batches, appended
 * tables and squeezed tables. ExpectSameColumns compares ids and occurrences too, so the order in
 * which values get their ids is part of what must agree.
 */
#include "StringTable.h"
#include "IdVector.h"
#include "ovException.h"

#include <gtest/gtest.h>

namespace {

// Ids as a plain vector, read through ForEach from `first`.
std::vector<uint32_t> IdsFrom(const TIdVector& ids, qsizetype first) {
  std::vector<uint32_t> result;
  // The expected index is `first` plus the ids read so far, so a skipped, repeated or reordered id
  // shows at once.
  ids.ForEach(first, [&](qsizetype index, uint32_t id) {
    EXPECT_EQ(index, first + qsizetype(result.size()));
    result.push_back(id);
  });
  return result;
}

// The place in the result is the id, so comparing the list also checks which id each value got.
std::vector<QString> DistinctValues(const TStringColumn& column) {
  std::vector<QString> values;
  for (TStringColumn::TId id = 0; id < column.DistinctCount(); ++id)
    values.push_back(column.Value(id).toString());
  return values;
}

// The numbers in the tests are counted from these rows. Иванова is id 1 and Petrov id 2, twice
// each; Won is 1 and Lost 2, with row 2 empty; the amounts are 100, 250.5, empty and 100.
TStringTable DealsTable() {
  TStringTable table;
  table.AppendRow({u"Manager", u"Stage", u"Amount"});
  table.AppendRow({u"Иванова", u"Won", u"100"});
  table.AppendRow({u"Petrov", u"", u"250.5"});
  table.AppendRow({u"Иванова", u"Lost", u""});
  table.AppendRow({u"Petrov", u"Won", u"100"});
  return table;
}

} // namespace

// Width is in bytes. Ids up to 199 fit in one, 300 needs two, and 70000, above 65535, needs four.
// Set widens as Append does, and the ids stored earlier must survive both changes.
TEST(IdVector, KeepsIdsAcrossWideningAndChunks) {
  TIdVector ids;
  const qsizetype count = 3 * TIdVector::ChunkSize + 17;
  for (qsizetype i = 0; i < count; ++i)
    ids.Append(uint32_t(i % 200));
  EXPECT_EQ(ids.Width(), 1);
  ids.Append(300);
  EXPECT_EQ(ids.Width(), 2);
  ids.Set(5, 70000);
  EXPECT_EQ(ids.Width(), 4);
  ASSERT_EQ(ids.Size(), count + 1);
  for (qsizetype i = 0; i < count; ++i)
    ASSERT_EQ(ids.At(i), i == 5 ? 70000u : uint32_t(i % 200)) << i;
  EXPECT_EQ(ids.At(count), 300u);

  // Starts two ids before the end of the first chunk, so the reading begins inside a chunk and
  // crosses into the next.
  const std::vector<uint32_t> tail = IdsFrom(ids, TIdVector::ChunkSize - 2);
  ASSERT_EQ(qsizetype(tail.size()), count + 1 - (TIdVector::ChunkSize - 2));
  EXPECT_EQ(tail.front(), uint32_t((TIdVector::ChunkSize - 2) % 200));
  EXPECT_EQ(tail.back(), 300u);
}

TEST(IdVector, RunsAppendAsSingleIds) {
  // Runs that cross chunk ends, widen the ids in their middle, and an empty one.
  std::vector<uint32_t> all;
  // Ids below 250 fit in one byte; 300 at 70000 and then 70000 at 131000 force two and four. Both
  // positions must lie within the count, or the width of 4 expected below is not reached.
  for (qsizetype i = 0; i < 2 * TIdVector::ChunkSize + 5; ++i)
    all.push_back(i == 70000 ? 300u : i == 131000 ? 70000u : uint32_t(i % 250));
  // After 3 ids and an empty run, the run of ChunkSize - 1 ends two ids into the second chunk.
  const std::size_t runs[] = {3, 0, std::size_t(TIdVector::ChunkSize) - 1, 2, 50000};
  TIdVector single, batched;
  std::size_t done = 0;
  for (const std::size_t run : runs) {
    batched.Append(std::span<const uint32_t>(all.data() + done, run));
    done += run;
  }
  batched.Append(std::span<const uint32_t>(all.data() + done, all.size() - done));
  for (const uint32_t id : all)
    single.Append(id);
  EXPECT_EQ(batched.Width(), 4);
  EXPECT_EQ(batched.Size(), single.Size());
  EXPECT_EQ(IdsFrom(batched, 0), all);
}

// The cut to 4 drops the ids 5 to 10. Growing again must give zeros there and not the dropped ids,
// so At(4) is 0 and not 5.
TEST(IdVector, ResizeCutsAndPadsWithZero) {
  TIdVector ids;
  for (uint32_t i = 1; i <= 10; ++i)
    ids.Append(i);
  ids.Resize(4);
  ids.Resize(TIdVector::ChunkSize + 3);
  EXPECT_EQ(ids.Size(), TIdVector::ChunkSize + 3);
  EXPECT_EQ(ids.At(3), 4u);
  EXPECT_EQ(ids.At(4), 0u);
  EXPECT_EQ(ids.At(TIdVector::ChunkSize + 2), 0u);
  ids.Append(9);
  EXPECT_EQ(ids.At(TIdVector::ChunkSize + 3), 9u);
  EXPECT_TRUE(IdsFrom(ids, ids.Size()).empty());
}

TEST(StringTable, FirstAppendedRowHoldsTheTitles) {
  const TStringTable table = DealsTable();
  EXPECT_EQ(table.RowCount(), 5);
  EXPECT_EQ(table.ColumnCount(), 3);
  EXPECT_EQ(table.Cell(0, 0), u"Manager");
  EXPECT_EQ(table.Column(2).Title(), "Amount");
  EXPECT_EQ(table.Cell(1, 0), u"Иванова");
  EXPECT_EQ(table.CellText(2, 2), "250.5");
  EXPECT_EQ(table.Cell(4, 1), u"Won");
}

// The empty text has id 0 even in a column where no row holds it, so Иванова starts at 1 and the
// occurrences of 0 are 0. Finding respects the case of letters, and a title is not found.
TEST(StringTable, DistinctValuesInOrderOfFirstAppearanceWithCounts) {
  const TStringTable table = DealsTable();
  const TStringColumn& managers = table.Column(0);
  // The title is no value of the column.
  EXPECT_EQ(DistinctValues(managers), (std::vector<QString>{"", "Иванова", "Petrov"}));
  EXPECT_EQ(managers.Occurrences(0), 0);
  EXPECT_EQ(managers.Occurrences(1), 2);
  EXPECT_EQ(managers.Occurrences(2), 2);
  EXPECT_EQ(managers.Id(3), 1u);
  EXPECT_EQ(managers.Find(u"Petrov"), 2u);
  EXPECT_EQ(managers.Find(u"petrov"), std::nullopt);
  EXPECT_EQ(managers.Find(u"Manager"), std::nullopt);

  const TStringColumn& stages = table.Column(1);
  EXPECT_EQ(DistinctValues(stages), (std::vector<QString>{"", "Won", "Lost"}));
  EXPECT_EQ(stages.Id(2), TStringColumn::EmptyId);
  EXPECT_EQ(stages.Occurrences(TStringColumn::EmptyId), 1);
  EXPECT_EQ(stages.Find(u""), TStringColumn::EmptyId);

  std::vector<std::pair<qsizetype, uint32_t>> seen;
  stages.ForEachId([&](qsizetype row, uint32_t id) { seen.emplace_back(row, id); });
  EXPECT_EQ(seen, (std::vector<std::pair<qsizetype, uint32_t>>{{1, 1}, {2, 0}, {3, 2}, {4, 1}}));
}

// The third row widens the table, and the rows before it read empty in the new column. Its empty
// text occurs once and not twice, because the title row is not counted.
TEST(StringTable, ShortRowsEndEmptyAndLongRowsWidenTheTable) {
  TStringTable table;
  table.AppendRow({u"A", u"B"});
  table.AppendRow({u"1"});
  table.AppendRow({u"2", u"x", u"Кириллица"});
  ASSERT_EQ(table.ColumnCount(), 3);
  EXPECT_EQ(table.Cell(1, 1), u"");
  EXPECT_EQ(table.Cell(0, 2), u"");
  EXPECT_EQ(table.Cell(1, 2), u"");
  EXPECT_EQ(table.Cell(2, 2), u"Кириллица");
  EXPECT_EQ(table.Column(2).Occurrences(TStringColumn::EmptyId), 1);
}

// Lost loses its only row but keeps id 2 with no occurrences, while Won goes from 2 to 3. The id
// is not given away again: the next new value, Новая, gets 3. Writing to row 0 changes the title
// and no count.
TEST(StringTable, OverwrittenValuesKeepTheirIdWithoutOccurrences) {
  TStringTable table = DealsTable();
  table.SetCell(3, 1, u"Won");
  table.SetCell(0, 1, u"Стадия");
  const TStringColumn& stages = table.Column(1);
  EXPECT_EQ(stages.Title(), "Стадия");
  EXPECT_EQ(stages.Find(u"Lost"), 2u);
  EXPECT_EQ(stages.Occurrences(2), 0);
  EXPECT_EQ(stages.Occurrences(1), 3);
  table.SetCell(2, 1, u"Новая");
  EXPECT_EQ(stages.Occurrences(TStringColumn::EmptyId), 0);
  EXPECT_EQ(stages.Id(2), 3u);
}

TEST(StringTable, RowAndColumnCountsGrowAndCut) {
  TStringTable table = DealsTable();
  // Rows 0 to 2 stay, so one Иванова is left. Growing to 6 then adds three rows that are empty in
  // each column, and the counts of the empty text follow.
  table.SetRowCount(3);
  EXPECT_EQ(table.Column(0).Occurrences(1), 1);
  EXPECT_EQ(table.Column(1).Occurrences(TStringColumn::EmptyId), 1);
  table.SetRowCount(6);
  EXPECT_EQ(table.Cell(5, 2), u"");
  EXPECT_EQ(table.Column(2).Occurrences(TStringColumn::EmptyId), 3);
  table.SetColumnCount(5);
  EXPECT_EQ(table.Column(4).Size(), 6);
  EXPECT_EQ(table.Column(4).Occurrences(TStringColumn::EmptyId), 5);
  table.SetColumnCount(2);
  EXPECT_EQ(table.ColumnCount(), 2);
  table.AppendRow({u"Sidorov", u"Won"});
  EXPECT_EQ(table.Cell(6, 0), u"Sidorov");

  // Without rows there are no columns either. Asking for a column afterwards brings back row 0,
  // the title, so the row count is 1.
  table.SetRowCount(0);
  EXPECT_EQ(table.ColumnCount(), 0);
  table.SetColumnCount(1);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.Cell(0, 0), u"");
}

// The valid rows are 0 to 4 and the valid columns 0 to 2; a table without rows has no valid cell
// at all.
TEST(StringTable, CellsOutsideTheTableRaise) {
  TStringTable table = DealsTable();
  EXPECT_THROW(table.Cell(5, 0), Exception);
  EXPECT_THROW(table.Cell(0, 3), Exception);
  EXPECT_THROW(table.Cell(-1, 0), Exception);
  EXPECT_THROW(table.SetCell(1, -1, u"x"), Exception);
  EXPECT_THROW(table.Column(3), Exception);
  EXPECT_THROW(TStringTable().Cell(0, 0), Exception);
}

TEST(StringTable, ManyDistinctValuesStayFindable) {
  TStringTable table;
  table.AppendRow({u"Id", u"Group"});
  // A multiple of 7, so each group gets exactly 15000 rows. The empty text takes id 0, which puts
  // the number i at id i + 1 and makes 105001 distinct ids, and 8 for the seven groups.
  const int rows = 7 * 15000;
  for (int i = 0; i < rows; ++i) {
    const QString id = QString::number(i);
    const QString group = QStringLiteral("Группа %1").arg(i % 7);
    table.AppendRow({id, group});
  }
  const TStringColumn& ids = table.Column(0);
  EXPECT_EQ(ids.DistinctCount(), TStringColumn::TId(rows + 1));
  for (int i = 0; i < rows; i += 997)
    ASSERT_EQ(ids.Find(QString::number(i)), TStringColumn::TId(i + 1));
  EXPECT_EQ(table.Cell(rows, 0), QString::number(rows - 1));
  EXPECT_EQ(table.Column(1).DistinctCount(), 8u);
  EXPECT_EQ(table.Column(1).Occurrences(*table.Column(1).Find(u"Группа 3")), rows / 7);
}

TEST(StringTable, StoresRepeatedValuesInAboutOneBytePerCell) {
  TStringTable table;
  table.AppendRow({u"Manager", u"City", u"Stage", u"Source"});
  // The limit below is 2 bytes for each of the 800000 cells. Ids of one byte take half of that;
  // the rest is left for the distinct values and whatever finds them.
  const int rows = 200000;
  const QString managers[] = {QStringLiteral("Иванова Мария"), QStringLiteral("Petrov Ivan"),
                              QStringLiteral("Сидоров Пётр")};
  const QString cities[] = {QStringLiteral("Москва"), QStringLiteral("Санкт-Петербург"),
                            QStringLiteral("Kazan"), QStringLiteral("Омск")};
  for (int i = 0; i < rows; ++i)
    table.AppendRow({managers[i % 3], cities[i % 4], i % 2 ? u"Won" : u"Lost", u"Web site"});
  // One heap string per cell would take far more than 40 bytes a cell.
  EXPECT_LT(table.MemoryUsage(), qsizetype(rows) * 4 * 2);
}

// Titles, distinct values with their occurrences, and every cell's id.
void ExpectSameColumns(const TStringTable& a, const TStringTable& b) {
  // The sizes are asserted first because the loops index b by the bounds of a. A failed ASSERT
  // leaves only this function, so the calling test goes on.
  ASSERT_EQ(b.RowCount(), a.RowCount());
  ASSERT_EQ(b.ColumnCount(), a.ColumnCount());
  for (int c = 0; c < a.ColumnCount(); ++c) {
    const TStringColumn& x = a.Column(c);
    const TStringColumn& y = b.Column(c);
    EXPECT_EQ(y.Title(), x.Title());
    ASSERT_EQ(y.DistinctCount(), x.DistinctCount());
    for (TStringColumn::TId id = 0; id < x.DistinctCount(); ++id) {
      ASSERT_EQ(y.Value(id), x.Value(id));
      ASSERT_EQ(y.Occurrences(id), x.Occurrences(id));
    }
    for (qsizetype r = 0; r < a.RowCount(); ++r)
      ASSERT_EQ(y.Id(r), x.Id(r)) << r << " " << c;
  }
}

// Row-major cells of a table: titles, then values that repeat with different periods.
struct TGeneratedCells {
  static constexpr int RowCount = 30000;
  static constexpr int Width = 4;
  TGeneratedCells() {
    // Row 0 holds the titles, so there are 30001 rows in all. Since 7919 shares no factor with
    // 30000, column 0 has no repeated value, while columns 1 to 3 repeat 101, 201 and 301 values.
    for (int r = 0; r <= RowCount; ++r)
      for (int c = 0; c < Width; ++c)
        Texts.push_back(r == 0
                            ? QStringLiteral("Col%1").arg(c)
                            : QString::number((r * 7919 + c) % (c == 0 ? RowCount : 100 * c + 1)));
    // The cells are views into Texts, so Texts must not change as long as they are used.
    Cells.assign(Texts.begin(), Texts.end());
  }
  std::span<const QStringView> Rows(int first, int count) const {
    return std::span(Cells).subspan(std::size_t(first * Width), std::size_t(count * Width));
  }
  TStringTable OneByOne() const {
    TStringTable table;
    for (int r = 0; r <= RowCount; ++r)
      table.AppendRow(Rows(r, 1));
    return table;
  }
  std::vector<QString> Texts;
  std::vector<QStringView> Cells;
};

TEST(StringTable, BatchesOfRowsFillLikeSingleRows) {
  // Enough cells for the columns to be filled in parallel.
  const TGeneratedCells cells;
  TStringTable batched;
  batched.AppendRows(cells.Rows(0, 1), cells.Width);
  batched.AppendRows(cells.Rows(1, cells.RowCount), cells.Width);
  ExpectSameColumns(cells.OneByOne(), batched);
}

TEST(StringTable, AppendedTablesFillLikeSingleRows) {
  const TGeneratedCells cells;
  // Pieces of every size, empty ones and one of the title row alone among them; squeezed pieces
  // and a squeezed table have no index to take the hashes from.
  const int sizes[] = {0, 1, 0, 2, 500, 1, 7000, 0, 12000};
  for (const auto& [intoEmpty, squeezed] : {std::pair(true, false), std::pair(false, false),
                                            std::pair(true, true), std::pair(false, true)}) {
    SCOPED_TRACE(testing::Message() << "into empty " << intoEmpty << ", squeezed " << squeezed);
    std::vector<TStringTable> pieces;
    TStringTable table;
    int row = 0;
    if (!intoEmpty) {
      table.AppendRows(cells.Rows(0, 3), cells.Width);
      row = 3;
    }
    for (const int size : sizes) {
      // The first row of a piece fills its title although it is data, except for row 0 of the
      // whole. AppendTables has to turn such a title back into an ordinary row with its id and
      // occurrence, or the result differs from the rows added singly.
      pieces.emplace_back().AppendRows(cells.Rows(row, size), cells.Width);
      row += size;
    }
    pieces.emplace_back().AppendRows(cells.Rows(row, cells.RowCount + 1 - row), cells.Width);
    if (squeezed) {
      table.Squeeze();
      for (TStringTable& piece : pieces)
        piece.Squeeze();
    }
    table.AppendTables(pieces);
    ExpectSameColumns(cells.OneByOne(), table);
    for (const TStringTable& piece : pieces)
      EXPECT_EQ(piece.RowCount(), 0);
  }

  // A piece with four columns does not fit a table of three: it raises, and the table must be left
  // as it was.
  TStringTable narrow = DealsTable();
  std::vector<TStringTable> wide(1);
  wide[0].AppendRow({u"a", u"b", u"c", u"d"});
  EXPECT_THROW(narrow.AppendTables(wide), Exception);
  ExpectSameColumns(DealsTable(), narrow);
}

TEST(StringTable, ColumnsOfOneLengthMakeATable) {
  const TStringTable deals = DealsTable();
  std::vector<TStringColumn> columns;
  for (int c = 0; c < deals.ColumnCount(); ++c)
    columns.push_back(deals.Column(c));
  ExpectSameColumns(deals, TStringTable(columns));
  EXPECT_EQ(TStringTable(std::vector<TStringColumn>()).ColumnCount(), 0);
  // One value more than in the other columns, so the lengths differ and the constructor raises.
  columns[1].Append(u"Won");
  EXPECT_THROW(TStringTable{columns}, Exception);
}

TEST(StringTable, BatchesMayBeNarrowerButNotRagged) {
  TStringTable table = DealsTable();
  const QStringView cells[] = {u"Sidorov", u"Won", u"Orlov", u"Lost"};
  // Four cells at width 2 are two rows, and their missing third column reads empty. At width 3
  // they make no whole number of rows, which raises before a row is added.
  table.AppendRows(cells, 2);
  EXPECT_EQ(table.RowCount(), 7);
  EXPECT_EQ(table.Cell(6, 0), u"Orlov");
  EXPECT_EQ(table.Cell(6, 2), u"");
  EXPECT_THROW(table.AppendRows(cells, 3), Exception);
  EXPECT_EQ(table.RowCount(), 7);
}

// Squeeze frees the index that finds values: finding and every later write give what they give
// on a table that kept it.
TEST(StringTable, SqueezedColumnsFindAndTakeValuesAsBefore) {
  const TGeneratedCells cells;
  TStringTable squeezed = cells.OneByOne();
  squeezed.Squeeze();
  const TStringTable kept = cells.OneByOne();
  for (int c = 0; c < cells.Width; ++c) {
    const TStringColumn& column = squeezed.Column(c);
    for (TStringColumn::TId id = 0; id < column.DistinctCount(); ++id)
      ASSERT_EQ(column.Find(column.Value(id)), kept.Column(c).Find(column.Value(id)));
    EXPECT_EQ(column.Find(u"absent"), std::nullopt);
    EXPECT_EQ(column.Find(u""), TStringColumn::EmptyId);
  }

  struct TCase {
    const char* Name;
    void (*Write)(TStringTable&);
  };
  // The writes cover values the columns know and new ones. In the batch, z comes twice in the same
  // column and must get one id, not two.
  const TCase cases[] = {
      {"known value",
       [](TStringTable& t) {
         t.AppendRow({u"17", u"5", u"11", u"3"});
       }},
      {"new values",
       [](TStringTable& t) {
         t.AppendRow({u"новое", u"x", u"", u"y"});
       }},
      {"cell", [](TStringTable& t) { t.SetCell(5, 0, u"17"); }},
      {"new cell", [](TStringTable& t) { t.SetCell(5, 1, u"Петров"); }},
      {"rows",
       [](TStringTable& t) {
         const QStringView row[] = {u"1", u"z", u"2", u"5", u"3", u"z", u"4", u"6"};
         t.AppendRows(row, 4);
       }},
      {"title", [](TStringTable& t) { t.SetCell(0, 2, u"Amount"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both tables are built anew for each case, so each write is the first one after Squeeze.
    TStringTable written = cells.OneByOne();
    written.Squeeze();
    TStringTable expected = cells.OneByOne();
    c.Write(written);
    c.Write(expected);
    ExpectSameColumns(expected, written);
    for (int col = 0; col < cells.Width; ++col)
      for (const QStringView value : {u"17", u"новое", u"Петров", u"z", u"absent"})
        EXPECT_EQ(written.Column(col).Find(value), expected.Column(col).Find(value));
  }
}

TEST(StringTable, SqueezeKeepsEveryCell) {
  TStringTable table = DealsTable();
  table.Squeeze();
  EXPECT_EQ(table.Cell(2, 2), u"250.5");
  table.AppendRow({u"Orlov", u"Won", u"7"});
  EXPECT_EQ(table.Column(0).Find(u"Orlov"), 3u);
  EXPECT_EQ(table.Cell(5, 2), u"7");
}

// A copy shares the columns until a side writes one; every kind of write leaves the other table
// as it was.
TEST(StringTable, CopiesShareColumnsUntilOneSideWrites) {
  struct TCase {
    const char* Name;
    void (*Write)(TStringTable&);
  };
  const TCase cases[] = {
      {"cell", [](TStringTable& t) { t.SetCell(2, 1, u"Open"); }},
      {"title", [](TStringTable& t) { t.SetCell(0, 1, u"Phase"); }},
      {"row",
       [](TStringTable& t) {
         t.AppendRow({u"Orlov", u"Open", u"7"});
       }},
      {"rows",
       [](TStringTable& t) {
         const QStringView cells[] = {u"Orlov", u"Open", u"7", u"Sidorov", u"Won", u"8"};
         t.AppendRows(cells, 3);
       }},
      {"cut", [](TStringTable& t) { t.SetRowCount(2); }},
      {"clear", [](TStringTable& t) { t.Clear(); }},
  };
  const TStringTable original = DealsTable();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringTable copy = original;
    // Equal addresses mean one shared column, not just equal contents.
    EXPECT_EQ(&copy.Column(1), &original.Column(1));
    c.Write(copy);
    // Clear leaves no column to ask for, and Column(1) would raise.
    if (copy.ColumnCount() > 1) {
      EXPECT_NE(&copy.Column(1), &original.Column(1));
    }
    EXPECT_EQ(original.RowCount(), 5);
    EXPECT_EQ(original.Cell(0, 1), u"Stage");
    EXPECT_EQ(original.Cell(2, 1), u"");
    EXPECT_EQ(DistinctValues(original.Column(1)), (std::vector<QString>{"", "Won", "Lost"}));
    EXPECT_EQ(original.Column(1).Occurrences(1), 2);
  }
  // A copy that widens the table keeps sharing the columns it did not write.
  TStringTable wider = original;
  wider.SetColumnCount(4);
  wider.SetCell(0, 3, u"Rating");
  EXPECT_EQ(&wider.Column(0), &original.Column(0));
  EXPECT_EQ(original.ColumnCount(), 3);
}
