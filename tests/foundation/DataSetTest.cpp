/*
 * Checks that a TovDataSet converts each value to its column's type on the way in, and that
 * recreating columns discards the rows. Bad rows and out-of-range cells must throw without
 * changing the row count.
 */
#include "ovDataSet.h"
#include "ovException.h"

#include <gtest/gtest.h>

TEST(DataSet, ColumnsOfOneTypeConvertTheirValues) {
  TovDataSet data;
  data.CreateColumns(3, QMetaType::Int, 0);
  ASSERT_EQ(data.ColCount(), 3);
  EXPECT_EQ(data.Fields()[2].Name, "Col2");
  // A short row is filled up with nulls, so cell (0, 2) is null, and the text "12" is stored as
  // the integer 12.
  data.Append({QStringLiteral("12"), 5});
  data.Append({7, 8, 9});
  EXPECT_EQ(data.RowCount(), 2);
  EXPECT_EQ(data.GetCell(0, 0), QVariant(12));
  EXPECT_TRUE(data.GetCell(0, 2).isNull());
  EXPECT_THROW(data.Append({QStringLiteral("abc")}), Exception);
  EXPECT_THROW(data.Append({1, 2, 3, 4}), Exception);
  EXPECT_EQ(data.RowCount(), 2);
  EXPECT_THROW(data.GetCell(2, 0), Exception);
  EXPECT_THROW(data.SetCell(0, 3, 1), Exception);
  data.SetCell(1, 1, QStringLiteral("80"));
  EXPECT_EQ(data.GetCell(1, 1), QVariant(80));

  QStringList visits;
  data.ForEach([&](int row, int col, const QVariant& value) {
    visits << QStringLiteral("%1,%2=%3").arg(row).arg(col).arg(value.toString());
  });
  // Rows form the outer loop, and the null cell is visited too, printing as an empty string.
  EXPECT_EQ(visits, QStringList({"0,0=12", "0,1=5", "0,2=", "1,0=7", "1,1=80", "1,2=9"}));
}

TEST(DataSet, NamedStringColumnsReplaceEarlierOnes) {
  TovDataSet data;
  data.CreateColumns(2, QMetaType::Double, 0);
  data.Append({1.5, 2.5});
  data.CreateColumns(QStringList{"Город", "Сумма"}, 50);
  EXPECT_EQ(data.RowCount(), 0);
  EXPECT_EQ(data.Fields()[1].Name, "Сумма");
  EXPECT_EQ(data.Fields()[1].Size, 50);
  data.Append({QStringLiteral("Москва"), 1500.5});
  // The column now holds strings, so the number 1500.5 comes back as text.
  EXPECT_EQ(data.GetCell(0, 1), QVariant(QStringLiteral("1500.5")));
  EXPECT_EQ(data.GetCell(0, 0).toString(), "Москва");
}
