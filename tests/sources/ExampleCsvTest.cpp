/*
 * Checks the example deals table and the example project kept in the resources against each other
 * and against fixed expectations. The fixture loads Deals.csv before each test, and its helpers
 * find cells by title through the Titles list, whose order is the column order the first test
 * confirms. The other tests walk the data rows for dates, stages and amounts, or load Deals.kdx
 * and look up the columns and segments it names.
 */
#include "DocCSV.h"
#include "KDXKdxFile.h"
#include "QtPrinters.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString Example(const char* name) {
  // CORVEX_SOURCE_DIR is joined to the path at compile time, so it has to be a string literal.
  return QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/") + QLatin1String(name);
}

const QStringList Titles{"ID",   "Date",   "Closed",  "Manager", "Stage", "Source",
                         "City", "Client", "Product", "Amount",  "Tags"};

class ExampleCsv : public ::testing::Test {
protected:
  // A fatal failure in SetUp() keeps GoogleTest from running the test body, so the tests can count
  // on loaded data.
  void SetUp() override { ASSERT_TRUE(FDocument.LoadFromFile(Example("Deals.csv"))); }

  const TStringTable& Data() const { return FDocument.GetData(); }
  // Gives -1 for a title not in the list; the match is case-sensitive.
  int Column(const QString& title) const { return int(Titles.indexOf(title)); }
  QString Cell(qsizetype row, const char* title) const {
    return Data().CellText(row, Column(QLatin1String(title)));
  }
  // The distinct texts of a column, the title row left out.
  QSet<QString> Values(const QString& title) const {
    QSet<QString> values;
    for (qsizetype row = 1; row < Data().RowCount(); ++row)
      values.insert(Data().CellText(row, Column(title)));
    return values;
  }

  TDocCSV FDocument;
};

TEST_F(ExampleCsv, LoadsEveryDealWithItsColumns) {
  // Fatal, because the loop below indexes Titles by the table's columns.
  ASSERT_EQ(Data().ColumnCount(), Titles.size());
  EXPECT_EQ(Data().RowCount(), 4001); // the title row and 4000 deals
  for (int c = 0; c < Data().ColumnCount(); ++c)
    EXPECT_EQ(Data().CellText(0, c), Titles[c]);
  EXPECT_TRUE(Values("Manager").contains("José García"));
  EXPECT_TRUE(Values("Tags").contains("VIP|Repeat"));
}

TEST_F(ExampleCsv, DealsAreDatedOverTwoYearsAndClosedOnlyWhenWonOrLost) {
  const QDate first(2023, 1, 1), last(2024, 12, 31);
  for (qsizetype row = 1; row < Data().RowCount(); ++row) {
    SCOPED_TRACE(Cell(row, "ID").toStdString());
    const QDate date = QDate::fromString(Cell(row, "Date"), Qt::ISODate);
    ASSERT_TRUE(date.isValid());
    EXPECT_TRUE(first <= date && date <= last);
    const QString stage = Cell(row, "Stage");
    const bool finished = stage == "Won" || stage == "Lost";
    const QString closedText = Cell(row, "Closed");
    // Checks both directions at once: a finished deal needs a closing date and an open one must
    // have none.
    EXPECT_EQ(closedText.isEmpty(), !finished) << stage.toStdString();
    if (finished) {
      const QDate closed = QDate::fromString(closedText, Qt::ISODate);
      EXPECT_TRUE(date <= closed && closed <= last) << closedText.toStdString();
    }
    bool isNumber = false;
    EXPECT_GT(Cell(row, "Amount").toDouble(&isNumber), 0);
    EXPECT_TRUE(isNumber);
  }
}

// Every column and segment the example project names is in the data.
TEST_F(ExampleCsv, ProjectNamesOnlyItsColumnsAndValues) {
  TKDXKdxFile project;
  project.LoadFromFile(Example("Deals.kdx"));
  const auto expectColumn = [](const QString& name) {
    EXPECT_TRUE(Titles.contains(name)) << name.toStdString();
  };
  const auto expectValue = [this](const QString& column, const QString& value) {
    EXPECT_TRUE(Values(column).contains(value))
        << column.toStdString() << ": " << value.toStdString();
  };

  expectColumn(project.Kernel()->Time);
  expectColumn(project.Kernel()->Money);
  for (const TKDXCN& column : project.ColumnsList()->All()) {
    expectColumn(column.Name);
    for (const TKDXSegm& segment : column.Segms()->All())
      expectValue(column.Name, segment.Name);
  }
  // The stored index has to be the column's place in the table; an unknown name gives -1 from
  // Column().
  for (const TKDXDataColumn& column : project.DataColumns()->All())
    EXPECT_EQ(column.Index, Column(column.Name)) << column.Name.toStdString();
  for (const TKDXFilter& filter : project.Filters()->All())
    for (const TKDXParameter& condition : filter.Parameters()->All()) {
      expectColumn(condition.Name);
      for (const TKDXSegment& segment : condition.Segments()->All())
        expectValue(condition.Name, segment.Name);
    }
  // These names are optional, so empty ones are passed over.
  for (const TKDXRatio& ratio : project.Code()->CustomRatios()->All())
    for (const QString& column : {ratio.SumParam, ratio.DateParam, ratio.UniqueByColumn})
      if (!column.isEmpty())
        expectColumn(column);

  const TKDXPlan& plan = *project.Code()->Plan();
  expectColumn(plan.Parameter);
  for (const TKDXRow& row : plan.All())
    expectValue(plan.Parameter, row.Name);
  for (const TKDXPlanParam& planned : project.Code()->Plans()->All()) {
    expectColumn(planned.Name);
    // "Default" need not be a value of the column, so it is left out of the check.
    for (const TKDXPlanSegment& segment : planned.PlanSegments()->All())
      if (segment.Name != "Default")
        expectValue(planned.Name, segment.Name);
  }

  for (const TKDXView& view : project.Views()->All())
    for (const QString& column : {view.Parameter, view.SelectedColumn, view.CrossTable()->Rows,
                                  view.CrossTable()->Columns, view.Cluster()->Parameter})
      if (!column.isEmpty())
        expectColumn(column);
  const TKDXCluster& cluster = *project.Views()->GetByName("Sources")->Cluster();
  expectValue(cluster.Parameter, cluster.Name);
}

} // namespace
