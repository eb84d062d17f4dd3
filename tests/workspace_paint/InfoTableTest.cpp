/*
 * Checks the name and value rows that SegmentInfoRows lists for one segment. Each test loads the
 * same deals and periods into its own engine, asks for Anna's rows and looks ratios up by name.
 * The first row is a caption with the segment's path and no value, so the searches start at the
 * second.
 */
#include "Cluster.h"
#include "EngineFixture.h"
#include "InfoTable.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Anna's deals of the March fixture: 100 in the base period, 50 and 150 in the current one.
class InfoTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    LoadFixture(Fin(), MarchDeals);
    UseMarchPeriods(Fin());
  }
  TFinance& Fin() const { return *Engine.Fin; }
  // Relies on the fixture having both the Manager parameter and Anna, since the results are
  // dereferenced directly.
  TCluster& Anna() const {
    return *Fin().FindParameterFromParameters(QStringLiteral("Manager"))->FindCluster(
        QStringLiteral("Anna"));
  }

  TFixtureEngine Engine;
};

TEST_F(InfoTableTest, ASegmentsRatiosShowPlainNumbersAndKeepPercentagesAndChanges) {
  const std::vector<TInfoRow> rows = SegmentInfoRows(Fin(), Anna());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().Name, QStringLiteral("Manager > Anna"));
  EXPECT_TRUE(rows.front().Value.isEmpty());
  std::map<QString, QString> values;
  for (std::size_t i = 1; i < rows.size(); ++i)
    values[rows[i].Name] = rows[i].Value;

  struct TCase {
    const char* Ratio;
    const char* Value;
  };
  // Anna goes from one deal of 100 to two deals worth 200, so count and sum both double. The
  // share's change is relative: 90.91 / 25 - 1 = 263.64 %.
  const TCase cases[] = {
      {"Count", "2"},
      {"Sum", "200"}, // a plain number, without the currency
      {"Max", "150"},
      {"Share by Count", "66.67 %"},
      {"Count, change", "+1 pc (+100%)"},
      {"Sum, change", "+100 $ (+100%)"},
      {"Share by Sum, change", "263.64 %"}, // 25 % to 90.91 %, while the whole sum falls
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Ratio);
    const auto found = values.find(QString::fromUtf8(c.Ratio));
    ASSERT_NE(found, values.end());
    EXPECT_EQ(found->second, QString::fromUtf8(c.Value));
  }
}

TEST_F(InfoTableTest, ARatioLeftOutOfTheInfoTableIsNotListed) {
  // Asks for the rows anew on each call, so it sees the exclusion made between the checks.
  const auto listed = [this](const QString& AName) {
    const std::vector<TInfoRow> rows = SegmentInfoRows(Fin(), Anna());
    return std::ranges::any_of(rows.begin() + 1, rows.end(),
                               [&](const TInfoRow& ARow) { return ARow.Name == AName; });
  };
  // Shows that Sum is listed at first, so its later absence comes from the exclusion.
  ASSERT_TRUE(listed(QStringLiteral("Sum")));
  Fin().FindRatio(QStringLiteral("Sum"))->Controls.Exclude(TRatioControl::rcInfo);
  EXPECT_FALSE(listed(QStringLiteral("Sum")));
  EXPECT_TRUE(listed(QStringLiteral("Count")));
}

} // namespace
