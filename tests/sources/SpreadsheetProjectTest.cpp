// The same deals as a CSV file, a workbook and an HTML page, each opened into a project as a
// user opens it: the engines agree on every figure.

#include "WorkbookFixtures.h"

#include "Project.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "ovClock.h"
#include "ovDataSourceReg.h"
#include "ovDateUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Manager points at string literals, so a deal may be copied and kept after Deals() returns.
struct TDeal {
  QDate Date;
  const char* Manager;
  double Amount;
};

// Built afresh on each call but with the same values, which lets the three writers and their
// checks work from one set of data.
std::vector<TDeal> Deals() {
  const char* managers[] = {"Anna", "Boris", "Vera"};
  std::vector<TDeal> deals;
  // The day offset i * 3 % 90 runs from 0 to 87 and starts again at i = 30, so 30 dates from 1
  // January to 28 March 2024 occur twice each. Every manager gets 20 deals, and the amounts rise
  // from 100 to 837.5.
  for (int i = 0; i < 60; ++i)
    deals.push_back({QDate(2024, 1, 1).addDays(i * 3 % 90), managers[i % 3], 100.0 + i * 12.5});
  return deals;
}

// The options dialog confirmed as it opens: every column analysed.
class TConfirmedOptions final : public ITimeMoneyOptions {
public:
  // Parameters() receives plain pointers to columns that ParametersInitial() keeps owning.
  // Returning true stands for the user's confirmation.
  bool ExecuteCommon(TFinance& AKernel, bool, const std::shared_ptr<IDocument>&) override {
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      AKernel.Parameters().push_back(column.get());
    return true;
  }
};

class SpreadsheetProject : public testing::Test {
protected:
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    // The fixed time lies just after the last deal of 28 March, so periods that depend on the
    // current date come out the same on any day.
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 4, 1, 9, 0, 0, 0)));
    FPreviousOptions = SetTimeMoneyOptions(std::make_shared<TConfirmedOptions>());
  }
  // Runs after a failed assertion too, so the replaced options and clock do not leak into later
  // tests.
  void TearDown() override {
    SetTimeMoneyOptions(FPreviousOptions);
    SetClock(nullptr);
    TDataManager::UnInitialize();
  }

  QString WriteFile(const char* AName, const QByteArray& ABytes) {
    QFile file(FDir.filePath(AName));
    // A short write counts as a failure as well, since a truncated file could still load and give
    // wrong figures.
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size())
      throw std::runtime_error("cannot write");
    return file.fileName();
  }
  QString WriteCsv() {
    QByteArray text = "Date;Manager;Amount\n";
    // QByteArray::number writes six significant digits by default. The amounts need four at most,
    // as in 837.5, so the text loses nothing against the numbers in the workbook.
    for (const TDeal& d : Deals())
      text += d.Date.toString("dd.MM.yyyy").toUtf8() + ';' + d.Manager + ';' +
              QByteArray::number(d.Amount) + '\n';
    return WriteFile("deals.csv", text);
  }
  // A title, an empty row and the table, a total row below it; dates as dates.
  QString WriteWorkbook() {
    const QString path = FDir.filePath("deals.xlsx");
    WriteXlsx(path, [](lxw_workbook* b) {
      lxw_worksheet* s = workbook_add_worksheet(b, "Deals");
      lxw_format* date = workbook_add_format(b);
      format_set_num_format(date, "dd.mm.yyyy");
      lxw_format* money = workbook_add_format(b);
      format_set_num_format(money, "#,##0.00");
      worksheet_write_string(s, 0, 0, "Deals of the quarter", nullptr);
      worksheet_write_string(s, 2, 0, "Date", nullptr);
      worksheet_write_string(s, 2, 1, "Manager", nullptr);
      worksheet_write_string(s, 2, 2, "Amount", nullptr);
      // Rows count from 0 here: the title is in row 0, the header in row 2, the deals in rows 3 to
      // 62 and the total in row 63.
      lxw_row_t row = 3;
      double total = 0;
      for (const TDeal& d : Deals()) {
        // The cell holds a bare day number, and the date format is what marks it as a date.
        worksheet_write_number(s, row, 0, QDateToDateTime(d.Date), date);
        worksheet_write_string(s, row, 1, d.Manager, nullptr);
        worksheet_write_number(s, row, 2, d.Amount, money);
        total += d.Amount;
        ++row;
      }
      worksheet_write_string(s, row, 0, "Total:", nullptr);
      // If the reader took this row for a deal, there would be 61 rows and the sum would double
      // from 28125 to 56250.
      worksheet_write_number(s, row, 2, total, money);
    });
    return path;
  }
  QString WritePage() {
    QByteArray page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=utf-8\"></head><body><table><tr><th>Date</th><th>Manager</th>"
                      "<th>Amount</th></tr>\n";
    for (const TDeal& d : Deals())
      page += "<tr><td>" + d.Date.toString("dd.MM.yyyy").toUtf8() + "</td><td>" + d.Manager +
              "</td><td>" + QByteArray::number(d.Amount) + "</td></tr>\n";
    return WriteFile("deals.html", page + "</table></body></html>");
  }

  QTemporaryDir FDir;
  TScopedRecordingDesktop FDesktop;
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
};

// Every figure a user sees first: count, sum and average, current, base and change, of the whole
// data and of each manager.
std::map<QString, double> Figures(TProject& AProject) {
  TFinance& fin = AProject.Fin();
  std::map<QString, double> figures;
  // The whole data comes first, then the managers found. A missing segment or ratio is left out
  // rather than reported, so the caller has to check the size of the map.
  std::vector<TCluster*> segments{&fin.All()};
  if (const TParameter* managers = fin.FindParameterFromInitial("Manager"))
    for (const char* name : {"Anna", "Boris", "Vera"})
      if (TCluster* segment = managers->FindCluster(QString::fromLatin1(name)))
        segments.push_back(segment);
  for (TCluster* segment : segments)
    for (const char* ratio : {"Count", "Count, Base period", "Count, change", "Sum",
                              "Sum, Base period", "Sum, change", "Average", "Average, change"})
      if (const std::shared_ptr<TRatio> found = fin.FindRatio(QString::fromLatin1(ratio)))
        figures[segment->Name() + QStringLiteral(" / ") + QString::fromLatin1(ratio)] =
            segment->CalculateRatioAsDouble(*found);
  return figures;
}

// Any failure gives an empty map, which cannot equal the figures of a good load. AClassName is set
// before the finance update, so it is known even when that update fails.
std::map<QString, double> Open(const QString& APath, QString& AClassName) {
  std::unique_ptr<TProject> project;
  if (!TProject::CreateFromFileName(APath, project))
    return {};
  AClassName = project->Documents().front()->ClassName();
  if (project->UpdateFinance(true) != TFinStatus::FinOk)
    return {};
  // Set before RecalculatePeriods, so that the base and change figures are worked out for this
  // choice.
  project->SetComparePeriod(TComparePeriod::Last2Months);
  project->Fin().RecalculatePeriods(true);
  std::map<QString, double> figures = Figures(*project);
  figures["rows"] = double(project->Fin().Timons().size());
  figures["time column"] = project->Fin().ParameterTime() ? 1 : 0;
  figures["money column"] = project->Fin().ParameterMoney() ? 1 : 0;
  return figures;
}

TEST_F(SpreadsheetProject, AWorkbookAndAPageGiveTheFiguresOfTheSameCsv) {
  QString className;
  const std::map<QString, double> csv = Open(WriteCsv(), className);
  ASSERT_EQ(csv.at("rows"), 60);
  ASSERT_EQ(csv.at("time column"), 1);
  ASSERT_EQ(csv.at("money column"), 1);
  // Four segments with eight ratios and the three entries added by Open make 35 at most. The bound
  // is 31, so no more than three may be missing, and the comparisons below cannot pass on nearly
  // empty maps.
  ASSERT_GT(csv.size(), 3 + 4 * 8 - 4);
  // The maps are compared exactly, keys and doubles alike, without a tolerance. Open overwrites
  // className each time, so it is checked straight after each call.
  EXPECT_EQ(Open(WriteWorkbook(), className), csv);
  EXPECT_EQ(className, "TDocExcel");
  EXPECT_EQ(Open(WritePage(), className), csv);
  EXPECT_EQ(className, "TDocHTML");
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

TEST_F(SpreadsheetProject, TheEngineTakesTheBoundsOfTheWorkbook) {
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(WriteWorkbook(), project));
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  // Counted from 1, this fits WriteWorkbook: the header in row 3, the deals in rows 4 to 63 and
  // columns 1 to 3. The title above and the total in row 64 stay outside.
  EXPECT_EQ(project->Fin().HeaderData(), (THeaderData{3, 3, 4, 63, 1, 3}));
}

} // namespace
