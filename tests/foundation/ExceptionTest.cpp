/*
 * Checks that an exception raised in a helper keeps its text and a stack trace that still names
 * the calling test.
 */
#include "ovException.h"

#include <gtest/gtest.h>

namespace {
[[noreturn]] void RaiseFromHere() {
  throw Exception("boom");
}
} // namespace

TEST(Exception, CarriesMessageAndStackOfItsOrigin) {
  try {
    RaiseFromHere();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "boom");
    EXPECT_STREQ(e.what(), "boom");
    EXPECT_TRUE(e.StackTrace().contains("CarriesMessageAndStackOfItsOrigin_Test::TestBody"))
        << e.StackTrace().toStdString();
  }
}
