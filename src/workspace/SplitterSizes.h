#pragma once

// Sizes of the panes of a splitter set for a while: a picture of the frame at a chosen layout,
// after which the user's sizes come back.

#include <QList>
#include <QPointer>
#include <QSplitter>
#include <initializer_list>
#include <utility>
#include <vector>

// The sizes of two panes sharing ATotal when the first wants AWantedFirst: each keeps its minimum,
// the first one when both do not fit.
std::pair<int, int> ClampedSplit(int ATotal, int AWantedFirst, int AMinFirst, int AMinSecond);

// Keeps the pane sizes of splitters and gives them back when it ends, once the layouts waiting in
// them have run (a pane's minimum size then follows what it shows again).
class TSplitterSizesGuard {
public:
  explicit TSplitterSizesGuard(std::initializer_list<QSplitter*> ASplitters);
  explicit TSplitterSizesGuard(const QList<QSplitter*>& ASplitters);
  ~TSplitterSizesGuard();
  TSplitterSizesGuard(TSplitterSizesGuard&& AOther) noexcept;
  TSplitterSizesGuard(const TSplitterSizesGuard&) = delete;
  TSplitterSizesGuard& operator=(const TSplitterSizesGuard&) = delete;
  TSplitterSizesGuard& operator=(TSplitterSizesGuard&&) = delete;

private:
  std::vector<std::pair<QPointer<QSplitter>, QList<int>>> FSaved;
};
