/*
 * Checks that ParallelFor calls its body once per index, reports a failure and can be nested.
 */
#include "ParallelFor.h"
#include "ovException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ParallelFor, CallsEveryIndexOnce) {
  // Atomic, as calls may run on several threads.
  std::vector<std::atomic<int>> calls(1000);
  ParallelFor(int(calls.size()), [&](int i) { ++calls[std::size_t(i)]; });
  for (const auto& count : calls)
    ASSERT_EQ(count.load(), 1);
  // A count of zero must not call the body.
  ParallelFor(0, [](int) { FAIL(); });
}

TEST(ParallelFor, RaisesAFailureAfterTheOtherCallsAreDone) {
  std::atomic<int> done{0};
  EXPECT_THROW(ParallelFor(64,
                           [&](int i) {
                             if (i == 7)
                               throw Exception(QStringLiteral("column 7"));
                             ++done;
                           }),
               Exception);
  // 64 calls less the one that throws: a failure cancels none of the others.
  EXPECT_EQ(done.load(), 63);
}

TEST(ParallelFor, NestedCallsFinish) {
  std::atomic<int> calls{0};
  ParallelFor(8, [&](int) { ParallelFor(8, [&](int) { ++calls; }); });
  EXPECT_EQ(calls.load(), 64);
}
