#pragma once

#include "IdVector.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

// One column of a table of strings, dictionary-encoded: the column keeps each distinct text once,
// in one contiguous buffer, and every cell is the id of its text. Ids are given in the order the
// texts first appear; id 0 is the empty text. Row 0 holds the column's title, which is kept apart
// from the values, so the distinct values and their counts are those of rows 1 and below.
//
// Views returned by Cell and Value stay valid until the next change of this column.
class TStringColumn {
public:
  using TId = uint32_t;
  static constexpr TId EmptyId = 0;

  // A column of one row: the title row.
  TStringColumn();

  const QString& Title() const { return FTitle; }
  void SetTitle(QString title) { FTitle = std::move(title); }

  // Rows, the title row included.
  qsizetype Size() const { return FIds.Size(); }

  // The id of a cell below the title row (EmptyId for row 0).
  TId Id(qsizetype row) const { return FIds.At(row); }
  // The text of a cell; row 0 gives the title.
  QStringView Cell(qsizetype row) const { return row == 0 ? QStringView(FTitle) : Value(Id(row)); }
  // Writes a cell; row 0 sets the title.
  void SetCell(qsizetype row, QStringView value);
  void Append(QStringView value);
  // Appending in two steps, so that the memory waits of several columns overlap: Prepare gives
  // the hash of a value and fetches its place in the index early; Append(value, hash) appends it.
  uint32_t Prepare(QStringView value) const;
  void Append(QStringView value, uint32_t hash);
  // Appends `count` cells taken `stride` views apart from `first` (a column of row-major cells);
  // quicker than one Append per cell.
  void Append(const QStringView* first, qsizetype count, qsizetype stride);
  // Appends the title and then the cells of another column: the same as appending each in turn.
  void AppendColumn(const TStringColumn& other);
  // Cuts the column, or lengthens it with empty cells; the title row always stays.
  void Resize(qsizetype rows);

  // Distinct values: ids from 0 to DistinctCount() - 1. A value that no cell holds any longer (it
  // was overwritten or cut) keeps its id and has no occurrences.
  TId DistinctCount() const { return TId(FOffsets.size() - 1); }
  QStringView Value(TId id) const {
    Q_ASSERT(id < DistinctCount());
    return QStringView(FText.data() + FOffsets[id], qsizetype(FOffsets[id + 1] - FOffsets[id]));
  }
  // Cells below the title row that hold the value.
  qsizetype Occurrences(TId id) const { return FOccurrences[id]; }
  std::optional<TId> Find(QStringView value) const;

  // Calls f(row, id) for every row below the title row, in order.
  template <typename F> void ForEachId(F&& f) const { FIds.ForEach(1, f); }

  // Frees the room kept for growth and the index that finds values, for a column that is read
  // from now on: Find then compares the values one by one, and the next write of a value builds
  // the index again.
  void Squeeze();
  // Bytes held, capacity included.
  qsizetype MemoryUsage() const;

private:
  // A slot of the hash index: the id of a non-empty value with the hash of its text, or a free
  // slot (id 0). The hash spares reading texts that cannot match, and rehashing them.
  struct TSlot {
    TId Id = EmptyId;
    uint32_t Hash = 0;
  };

  TId Intern(QStringView value);
  // Interns a non-empty value of that hash.
  TId Intern(QStringView value, uint32_t hash);
  // The slot where the value is, or the free slot where it would go.
  std::size_t SlotOf(QStringView value, uint32_t hash) const;
  void Rehash(std::size_t slotCount);
  // Puts an entry into the first free slot from its hash on.
  void Place(const TSlot& entry);
  // Builds the index of every value but the empty one again, after Squeeze freed it.
  void BuildIndex();

  QString FTitle;
  TIdVector FIds;
  std::vector<char16_t> FText;
  // Start of each value in FText, and the end of the last one.
  std::vector<uint32_t> FOffsets;
  std::vector<uint32_t> FOccurrences;
  // Open-addressed hash index of the non-empty values, with linear probing; none from
  // Squeeze until the next write of a value.
  std::vector<TSlot> FSlots;
};
