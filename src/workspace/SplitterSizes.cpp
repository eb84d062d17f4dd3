/*
 * Splits a width between two panes and restores saved splitter sizes at the end of a scope, after
 * pending layout requests are delivered.
 */
#include "SplitterSizes.h"

#include <QCoreApplication>
#include <algorithm>

std::pair<int, int> ClampedSplit(int ATotal, int AWantedFirst, int AMinFirst, int AMinSecond) {
  // With minimums 30 and 40 and 80 wanted, a total of 100 gives 60 and 40; a total of 50 gives 30
  // and 20.
  const int first = std::max(AMinFirst, std::min(AWantedFirst, ATotal - AMinSecond));
  return {first, std::max(0, ATotal - first)};
}

namespace {

// Runs the layouts waiting in ASplitter and its panes, innermost first: the panes' minimum sizes
// then follow what they show now.
void ActivateWaitingLayouts(QSplitter& ASplitter) {
  // findChildren lists a parent before its children, hence the reversal.
  QList<QWidget*> widgets = ASplitter.findChildren<QWidget*>();
  std::reverse(widgets.begin(), widgets.end());
  widgets.append(&ASplitter);
  for (QWidget* widget : widgets)
    QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
}

} // namespace

TSplitterSizesGuard::TSplitterSizesGuard(std::initializer_list<QSplitter*> ASplitters)
    : TSplitterSizesGuard(QList<QSplitter*>(ASplitters)) {}

TSplitterSizesGuard::TSplitterSizesGuard(const QList<QSplitter*>& ASplitters) {
  for (QSplitter* splitter : ASplitters)
    FSaved.emplace_back(splitter, splitter->sizes());
}

// The source is left empty, so its destructor restores nothing.
TSplitterSizesGuard::TSplitterSizesGuard(TSplitterSizesGuard&& AOther) noexcept
    : FSaved(std::exchange(AOther.FSaved, {})) {}

TSplitterSizesGuard::~TSplitterSizesGuard() {
  for (const auto& [splitter, sizes] : FSaved)
    if (splitter) {
      ActivateWaitingLayouts(*splitter);
      splitter->setSizes(sizes);
    }
}
