#include "SplitterSizes.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(SplitterSizes, EachPaneKeepsItsMinimum) {
  struct TCase {
    int Total, Wanted, MinFirst, MinSecond;
    std::pair<int, int> Split;
  } cases[] = {
      {1000, 700, 100, 120, {700, 300}},
      // The second pane keeps its minimum.
      {1000, 950, 100, 120, {880, 120}},
      // A frame smaller than the report's layout: the first pane keeps its minimum.
      {1000, -300, 100, 120, {100, 900}},
      // Both minimums do not fit: the first one wins.
      {150, 50, 100, 120, {100, 50}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ClampedSplit(c.Total, c.Wanted, c.MinFirst, c.MinSecond), c.Split) << c.Wanted;
}

TEST(SplitterSizes, TheGuardGivesTheSizesBack) {
  QSplitter splitter;
  splitter.addWidget(new QLabel("a"));
  splitter.addWidget(new QLabel("b"));
  splitter.resize(400, 100);
  splitter.setSizes({300, 100});
  const QList<int> before = splitter.sizes();
  {
    TSplitterSizesGuard guard{&splitter};
    splitter.setSizes({100, 300});
    ASSERT_NE(splitter.sizes(), before);
    // Moved out of: only the last owner restores.
    TSplitterSizesGuard moved(std::move(guard));
  }
  EXPECT_EQ(splitter.sizes(), before);
}

} // namespace
