#pragma once

// Placement of the data grid's columns as the project's data-column list stores it.

#include <QStringList>

#include <vector>

class TKDXDataColumns;

// The grid's columns in the order they show, by their number in the model (0 the row numbers).
struct TDataColumnLayout {
  std::vector<int> Order;
  std::vector<bool> Hidden;
  std::vector<int> Widths;
};

// A data column starts half the shared default width wide.
inline constexpr int DataColumnDefaultWidth = 175;
// The stored width that means "not set".
inline constexpr float DataColumnWidthNotSet = -9876543.0F;

// The layout for a grid whose columns 1.. are headed by ATitles. Unnamed elements are dropped
// from AStored; the others move their column (matched by title ignoring case) to their Index in
// ascending Index order and hide it when so stored. An Index of 0, or one past the grid, leaves
// the column in place; a stored width other than "not set" and 0 is taken.
TDataColumnLayout PlaceDataColumns(const QStringList& ATitles, TKDXDataColumns& AStored);

// Records that the user moved the column named AName to position AToIndex.
void RecordDataColumnMove(TKDXDataColumns& AStored, const QString& AName, int AToIndex);

// A column of the grid as it shows: named after its parameter (empty without one).
struct TDataColumnShown {
  QString Name;
  int Width = DataColumnDefaultWidth;
  bool Visible = true;
  int Position = 0;
};

// Stores the grid's columns, each in the one element of its name (made when missing; columns
// without a name are not stored): hidden or not, the position, and the width unless it is the
// default one.
void StoreDataColumns(TKDXDataColumns& AStored, const std::vector<TDataColumnShown>& AColumns);
