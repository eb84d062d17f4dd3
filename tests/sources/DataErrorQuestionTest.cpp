/*
 * Checks that the silent question answers erIgnoreAll and keeps separate totals of questions asked
 * and rows ignored.
 */
#include "DataErrorQuestion.h"

#include <gtest/gtest.h>

TEST(SilentDataErrorQuestion, IgnoresAllAndCountsTheRows) {
  TSilentDataErrorQuestion question;
  EXPECT_EQ(
      question.Ask(5, QStringLiteral("Amount"), QStringLiteral("is not valid numerical value")),
      TDataErrorResult::erIgnoreAll);
  question.RowsIgnored(3);
  question.RowsIgnored(0);
  EXPECT_EQ(question.Asked(), 1);
  EXPECT_EQ(question.Ignored(), 3);
}
