#include "SplitterSizes.h"

#include <algorithm>

std::pair<int, int> ClampedSplit(int ATotal, int AWantedFirst, int AMinFirst, int AMinSecond) {
  const int first = std::max(AMinFirst, std::min(AWantedFirst, ATotal - AMinSecond));
  return {first, std::max(0, ATotal - first)};
}

TSplitterSizesGuard::TSplitterSizesGuard(std::initializer_list<QSplitter*> ASplitters) {
  for (QSplitter* splitter : ASplitters)
    FSaved.emplace_back(splitter, splitter->sizes());
}

TSplitterSizesGuard::TSplitterSizesGuard(TSplitterSizesGuard&& AOther) noexcept
    : FSaved(std::exchange(AOther.FSaved, {})) {}

TSplitterSizesGuard::~TSplitterSizesGuard() {
  for (const auto& [splitter, sizes] : FSaved)
    if (splitter)
      splitter->setSizes(sizes);
}
