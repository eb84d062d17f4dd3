/*
 * Checks that true and false texts in a Boolean column become check marks, while unknown text and
 * other columns stay as they are. TListBase takes the place of a real database: QueryData reads
 * the one row of its cursor into the document. The test then rewrites a cell of that row for each
 * case, formats it and reads it back.
 */
#include "ovConstants.h"
#include "ovDBDocuments.h"

#include <gtest/gtest.h>

namespace {

// A result held in memory.
class TListCursor final : public IQueryCursor {
public:
  TListCursor(std::vector<TQueryField> AFields, std::vector<QStringList> ARows)
      : FFields(std::move(AFields)), FRows(std::move(ARows)) {}

  int FieldCount() const override { return int(FFields.size()); }
  const TQueryField& Field(int AIndex) const override { return FFields.at(std::size_t(AIndex)); }
  void SetDisplayLabel(int AIndex, const QString& ALabel) override {
    FFields.at(std::size_t(AIndex)).DisplayLabel = ALabel;
  }
  // The row starts at -1, so the first call moves to row 0 and Text may be read only after a true
  // result. With one row the second call compares 1 < 1 and ends the loop.
  bool Next() override { return ++FRow < qsizetype(FRows.size()); }
  QString Text(int AIndex) const override { return FRows.at(std::size_t(FRow)).at(AIndex); }

private:
  std::vector<TQueryField> FFields;
  std::vector<QStringList> FRows;
  qsizetype FRow = -1;
};

// A database of one result, whose cells the test can set as a connector does.
class TListBase final : public TCustomBase {
public:
  QString ClassName() const override { return QStringLiteral("TListBase"); }
  QStringList GetTableNames() override { return {QStringLiteral("list")}; }
  void SetCell(qsizetype ARow, int ACol, const QString& AText) {
    Data().SetCell(ARow, ACol, AText);
  }

protected:
  void OpenDatabase(const QString&) override {}
  std::unique_ptr<IQueryCursor> OpenSQL(const QString&) override {
    return std::make_unique<TListCursor>(
        std::vector<TQueryField>{{"Done", {}, TDataFieldType::dfBoolean},
                                 {"Name", {}, TDataFieldType::dfString}},
        std::vector<QStringList>{{"1", "a"}});
  }
  QString QuoteTableName(const QString& AName) const override { return AName; }
};

} // namespace

TEST(CustomBase, BooleanCellsOfBooleanColumnsBecomeCheckMarks) {
  struct TCase {
    int Column;
    const char* Text;
    QString Shown;
  };
  // Column 0 is Done and column 1 is Name. The last case shows that the column's type decides,
  // since the same "1" is left alone there.
  const TCase cases[] = {
      {0, "1", BoolToCheckMark(true)},
      {0, "0", BoolToCheckMark(false)},
      {0, "True", BoolToCheckMark(true)},
      {0, "false", BoolToCheckMark(false)},
      {0, "Y", "Y"},
      {0, "", ""},
      {1, "1", "1"},
  };
  TListBase document;
  ASSERT_TRUE(document.QueryData("list"));
  ASSERT_EQ(document.GetColumnTypes()[0], TFieldType::ftBoolean);
  for (const TCase& c : cases) {
    // Formatting overwrites the cell, so each case must set its own text first.
    document.SetCell(1, c.Column, c.Text);
    document.FormatBooleanCell(1, c.Column);
    EXPECT_EQ(document.GetData().CellText(1, c.Column), c.Shown) << c.Column << " " << c.Text;
  }
}
