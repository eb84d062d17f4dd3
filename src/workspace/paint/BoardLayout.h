#pragma once

// Sizes of the board shared by its filler, its painter and the grids that use half a column.

#include <QString>

namespace BoardLayout {
constexpr int RowHeight = 20;
constexpr int RowHeightBars = 36;
constexpr int ColumnWidth = 350;
constexpr int HeaderHeight = 26;
constexpr int ContentExtraWidth = 700;
constexpr int NameCutLength = 29;
// The font size at which a column's longest segment name is measured.
constexpr int NameMeasureSize = 16;
// The cell box is the cell's bounds grown by this on every side.
constexpr int CellMargin = 3;
} // namespace BoardLayout

// A segment name as the board shows it: its first 29 characters.
inline QString BoardSegmentName(const QString& AName) {
  return AName.left(BoardLayout::NameCutLength);
}
