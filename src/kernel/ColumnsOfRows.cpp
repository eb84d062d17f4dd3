/*
 * Notes for each row which column segment holds it, then uses the notes to cut the rows of row
 * segments by column. The constructor first lets parallel tasks claim the rows, which works while
 * no row is claimed twice, and else starts over in one thread, where a row of several columns gets
 * a list. Split changes nothing in the object; it goes over the same pieces twice, to count and
 * then to place, so both passes must meet the same rows.
 */
#include "ColumnsOfRows.h"

#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// A piece of the rows of one segment.
struct TPiece {
  std::size_t Segment;
  std::size_t Begin;
  std::size_t End;
};

std::vector<TPiece> PiecesOf(const std::vector<TCluster*>& ASegments) {
  std::vector<TPiece> pieces;
  for (std::size_t s = 0; s < ASegments.size(); ++s) {
    const std::size_t rows = ASegments[s]->Timons().size();
    // A segment without rows gives no piece. The pieces of one segment stand together and in row
    // order, and Split builds its offsets on that.
    for (std::size_t begin = 0; begin < rows; begin += RowsPerTask)
      pieces.push_back({s, begin, std::min(rows, begin + RowsPerTask)});
  }
  return pieces;
}

std::span<const int32_t> RowsOf(const std::vector<TCluster*>& ASegments, const TPiece& APiece) {
  return std::span<const int32_t>(ASegments[APiece.Segment]->Timons())
      .subspan(APiece.Begin, APiece.End - APiece.Begin);
}

} // namespace

TColumnsOfRows::TColumnsOfRows(std::size_t ARowCount, const std::vector<TCluster*>& AColumns)
    : FRowCount(ARowCount), FColumnCount(AColumns.size()),
      FColumnOf(std::make_unique_for_overwrite<uint32_t[]>(ARowCount)) {
  if (PlaceDisjoint(AColumns))
    return;
  // The failed attempt has left some rows claimed, so the marks are wiped before the second pass.
  std::fill_n(FColumnOf.get(), FRowCount, None);
  for (std::size_t c = 0; c < AColumns.size(); ++c)
    for (int32_t index : AColumns[c]->Timons()) {
      uint32_t& column = FColumnOf[std::size_t(index)];
      if (column == None) {
        column = uint32_t(c);
        continue;
      }
      std::vector<uint32_t>& several = FSeveral[index];
      // A row in columns 2, 5 and 7 holds 2 at first; at 5 its mark becomes Several and its list
      // 2, 5; at 7 the list grows to 2, 5, 7.
      if (column != Several)
        several.push_back(std::exchange(column, Several));
      several.push_back(uint32_t(c));
    }
}

bool TColumnsOfRows::PlaceDisjoint(const std::vector<TCluster*>& AColumns) {
  ParallelForSlices(FRowCount, RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
    std::fill(FColumnOf.get() + ABegin, FColumnOf.get() + AEnd, None);
  });
  const std::vector<TPiece> pieces = PiecesOf(AColumns);
  std::atomic<bool> disjoint = true;
  ParallelFor(int(pieces.size()), [&](int APiece) {
    const TPiece& piece = pieces[std::size_t(APiece)];
    for (int32_t index : RowsOf(AColumns, piece)) {
      if (!disjoint.load(std::memory_order_relaxed))
        return;
      uint32_t free = None;
      // The claim succeeds just for a row still unmarked, so a second claim of the same row fails
      // and ends the attempt.
      if (!std::atomic_ref<uint32_t>(FColumnOf[std::size_t(index)])
               .compare_exchange_strong(free, uint32_t(piece.Segment), std::memory_order_relaxed))
        disjoint = false;
    }
  });
  return disjoint;
}

template <typename TWork>
void TColumnsOfRows::ForEachColumn(std::span<const int32_t> ARows, const TWork& AWork) const {
  for (int32_t index : ARows) {
    const uint32_t column = FColumnOf[std::size_t(index)];
    if (column == Several) {
      for (uint32_t c : FSeveral.at(index))
        AWork(c, index);
    } else if (column != None) {
      AWork(column, index);
    }
  }
}

std::vector<std::vector<TRowList>>
TColumnsOfRows::Split(const std::vector<TCluster*>& ARows) const {
  // Each piece counts its rows of each column, then places them after those of the pieces of
  // its segment before it.
  const std::vector<TPiece> pieces = PiecesOf(ARows);
  std::vector<std::vector<std::size_t>> next(pieces.size(), std::vector<std::size_t>(FColumnCount));
  ParallelFor(int(pieces.size()), [&](int APiece) {
    std::vector<std::size_t>& counts = next[std::size_t(APiece)];
    ForEachColumn(RowsOf(ARows, pieces[std::size_t(APiece)]),
                  [&](uint32_t AColumn, int32_t) { ++counts[AColumn]; });
  });
  std::vector<std::vector<std::size_t>> sizes(ARows.size(), std::vector<std::size_t>(FColumnCount));
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    std::vector<std::size_t>& size = sizes[pieces[p].Segment];
    // Turns counts into start positions: two pieces with 3 and 2 rows of a column start at 0 and
    // 3, and the size ends at 5.
    for (std::size_t c = 0; c < FColumnCount; ++c)
      size[c] += std::exchange(next[p][c], size[c]);
  }
  std::vector<std::vector<TRowList>> shared(ARows.size());
  ParallelFor(int(ARows.size()), [&](int ARow) {
    for (const std::size_t size : sizes[std::size_t(ARow)])
      shared[std::size_t(ARow)].emplace_back(size);
  });
  ParallelFor(int(pieces.size()), [&](int APiece) {
    const TPiece& piece = pieces[std::size_t(APiece)];
    std::vector<TRowList>& row = shared[piece.Segment];
    std::vector<std::size_t>& at = next[std::size_t(APiece)];
    // The pieces write to separate ranges of the lists, so they need no lock.
    ForEachColumn(RowsOf(ARows, piece),
                  [&](uint32_t AColumn, int32_t AIndex) { row[AColumn][at[AColumn]++] = AIndex; });
  });
  return shared;
}
