/*
 * Converts between the stored list of data columns and the grid's order, visibility and widths,
 * with the column name as the link. PlaceDataColumns starts from the model's order and applies the
 * stored elements one by one; the other two functions write the grid's state back into the list.
 */
#include "DataColumnLayout.h"

#include "KDXColumns.h"

#include <algorithm>
#include <numeric>

namespace {

// Title 0 heads column 1, as column 0 holds the row numbers. The first of several equal titles
// wins.
int ColumnOfTitle(const QStringList& ATitles, const QString& AName) {
  for (qsizetype i = 0; i < ATitles.size(); ++i)
    if (!ATitles[i].isEmpty() && ATitles[i].compare(AName, Qt::CaseInsensitive) == 0)
      return int(i) + 1;
  return -1;
}

// The element of the column named AName, made when missing.
TKDXDataColumn& DataColumnElement(TKDXDataColumns& AStored, const QString& AName) {
  for (int i = 0; i < AStored.Count(); ++i)
    if (AStored.Elements(i)->Name.compare(AName, Qt::CaseInsensitive) == 0)
      return *AStored.Elements(i);
  auto element = std::make_shared<TKDXDataColumn>();
  element->Name = AName;
  AStored.Add(element);
  return *element;
}

} // namespace

TDataColumnLayout PlaceDataColumns(const QStringList& ATitles, TKDXDataColumns& AStored) {
  const int count = int(ATitles.size()) + 1;
  TDataColumnLayout layout;
  layout.Order.resize(std::size_t(count));
  std::iota(layout.Order.begin(), layout.Order.end(), 0);
  layout.Hidden.assign(std::size_t(count), false);
  layout.Widths.assign(std::size_t(count), DataColumnDefaultWidth);

  // Runs backwards so that a deletion does not shift the elements still to be visited.
  for (int i = AStored.Count() - 1; i >= 0; --i)
    if (AStored.Elements(i)->Name.isEmpty())
      AStored.Delete(i);
  std::vector<const TKDXDataColumn*> stored;
  for (const TKDXDataColumn& element : AStored.All())
    stored.push_back(&element);
  // Elements with an equal Index keep their stored order, and the later one is then inserted in
  // front of the earlier.
  std::ranges::stable_sort(stored, {}, &TKDXDataColumn::Index);

  for (const TKDXDataColumn* element : stored) {
    const int column = ColumnOfTitle(ATitles, element->Name);
    if (column < 0)
      continue;
    if (element->Width != DataColumnWidthNotSet && element->Width != 0)
      layout.Widths[std::size_t(column)] = qRound(element->Width);
    if (element->Index < 1 || element->Index >= count)
      continue;
    // Taken out first, so the column appears once and Index counts places without it: in 0 1 2 3,
    // column 3 with Index 1 gives 0 3 1 2.
    std::erase(layout.Order, column);
    layout.Order.insert(layout.Order.begin() + element->Index, column);
    layout.Hidden[std::size_t(column)] = element->Hide;
  }
  return layout;
}

void RecordDataColumnMove(TKDXDataColumns& AStored, const QString& AName, int AToIndex) {
  DataColumnElement(AStored, AName).Index = AToIndex;
}

void StoreDataColumns(TKDXDataColumns& AStored, const std::vector<TDataColumnShown>& AColumns) {
  for (const TDataColumnShown& column : AColumns) {
    if (column.Name.isEmpty())
      continue;
    TKDXDataColumn& element = DataColumnElement(AStored, column.Name);
    if (column.Width != DataColumnDefaultWidth)
      element.Width = float(column.Width);
    element.Hide = !column.Visible;
    element.Index = column.Position;
  }
}
