/*
 * Checks how table cells become text: as loaded, as durations and through the list of filtered
 * rows. The presentation works on the same engine that the tests change, so a new column kind or
 * filter list shows in the next call of Text.
 */
#include "FinanceDataPresentation.h"
#include "EngineFixture.h"
#include "ValueTexts.h"

#include <gtest/gtest.h>

namespace {

constexpr int AmountColumn = 3;

class FinanceDataPresentationTest : public testing::Test {
protected:
  void SetUp() override {
    LoadFixture(*FEngine.Fin, {{"2023-01-02", "Ann", "New", "90061", "a"},
                               {"2023-01-03", "Bob", "Won", "abc", "b"},
                               {"2023-01-04", "Cid", "Lost", "60", "c"}});
  }
  TFinance& Fin() { return *FEngine.Fin; }
  void SetAmountKind(TFieldType AKind) {
    Fin().ParametersInitial()[AmountColumn]->SetFieldType(AKind);
  }
  // Starts from a marker text, so a call that writes nothing can be told from one that writes an
  // empty string.
  QString Text(int ACol, int ARow, bool AFiltered = false, int AColBase = 0) {
    QString text = QStringLiteral("untouched");
    FPresentation.TryFormatCellValue(ACol, ARow, text, AFiltered, AColBase);
    return text;
  }

  // Must stay above the presentation: members are built in the order of declaration, and the
  // presentation takes a reference from the engine.
  TFixtureEngine FEngine;
  TFinanceDataPresentation FPresentation{*FEngine.Fin};
};

TEST_F(FinanceDataPresentationTest, ShowsCellsAsLoaded) {
  EXPECT_EQ(Text(1, 1), QStringLiteral("Ann"));
  // Unfiltered row 0 is the header, so data begins at row 1.
  EXPECT_EQ(Text(1, 0), QStringLiteral("Manager"));
  EXPECT_EQ(Text(AmountColumn, 1), QStringLiteral("90061"));
  // The column base moves the cell; the kind is looked up by the same rule as the engine's.
  EXPECT_EQ(Text(0, 2, false, 2), QStringLiteral("Won"));
}

TEST_F(FinanceDataPresentationTest, ShowsDurationsInTheirUnits) {
  struct TCase {
    TFieldType Kind;
    int Row;
    QString Expected;
  };
  // 90061 seconds are 86400 + 3600 + 60 + 1, and the short form stops at the hours. Row 2 holds
  // "abc", which shows as a duration of 0.
  const TCase cases[] = {
      {TFieldType::ftDuration, 1, QStringLiteral("1d 1h")},
      {TFieldType::ftDurationHms, 1, FormatDuration(true, 90061)},
      {TFieldType::ftDuration, 2, FormatDuration(false, 0)},
      {TFieldType::ftDurationHms, 3, FormatDuration(true, 60)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + " row " + std::to_string(c.Row));
    SetAmountKind(c.Kind);
    EXPECT_EQ(Text(AmountColumn, c.Row), c.Expected);
  }
  // Proves that the two forms differ; otherwise the cases above could not tell the kinds apart.
  EXPECT_NE(FormatDuration(true, 90061), QStringLiteral("1d 1h"));
}

TEST_F(FinanceDataPresentationTest, FilteredRowsAreTheRowsThatPass) {
  // A filtered row is an index into this list, without a header. With {3, 2}, index 0 gives table
  // row 3, Cid, and index 2 is past the end and gives an empty text, not the marker.
  ASSERT_EQ(Fin().InitialDataFiltered(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Text(1, 0, true), QStringLiteral("Ann"));
  // Only the rows of Bob and Cid pass: the list holds their own table rows.
  Fin().InitialDataFiltered() = {3, 2};
  EXPECT_EQ(Text(1, 0, true), QStringLiteral("Cid"));
  EXPECT_EQ(Text(1, 1, true), QStringLiteral("Bob"));
  EXPECT_EQ(Text(1, 2, true), QString());
}

TEST_F(FinanceDataPresentationTest, RowMinusOneLeavesTheTextUntouched) {
  EXPECT_EQ(Text(1, -1), QStringLiteral("untouched"));
  EXPECT_EQ(Text(1, -1, true), QStringLiteral("untouched"));
}

} // namespace
