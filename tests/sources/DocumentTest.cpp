/*
 * Checks how documents get their names and hold their parameters, and how CSV documents load,
 * reload and refuse files. Small TDocument subclasses vary the class name or GetIsFile(), while
 * the CSV tests feed TDocCSV fixtures or files written to a temporary folder. After a load the
 * tests read the outcome from GetData(), GetLoadWarnings() or LoadError(), and, where TTestLog is
 * set up before the document, from the log file too.
 */
#include "CsvFixtures.h"
#include "DocCSV.h"
#include "QtPrinters.h"
#include "TestSupport.h"
#include "ovDbgReports.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

class TDocNoPrefix : public TDocument {
public:
  QString ClassName() const override { return QStringLiteral("DocNoPrefix"); }
};

class TTNamed : public TDocument {
public:
  QString ClassName() const override { return QStringLiteral("TTNamed"); }
};

TEST(Document, TypeNames) {
  EXPECT_EQ(TDocCSV().GetTypeName(), "DocCSV");
  EXPECT_EQ(TDocNoPrefix().GetTypeName(), "DocNoPrefix");
  // Only one leading "T" goes.
  EXPECT_EQ(TTNamed().GetTypeName(), "TNamed");
}

TEST(Document, NamesOfAFileDocument) {
  TDocCSV document;
  EXPECT_EQ(document.GetTemplateOrDocumentName("Deals"), "DocCSV Deals");
  document.SetFullPath("/home/ann/Sales.2023.csv");
  EXPECT_EQ(document.GetName(), "Sales.2023.csv");
  // The extension goes at the last dot, so "Sales.2023.csv" keeps "Sales.2023".
  EXPECT_EQ(document.GetTemplateOrDocumentName("Deals"), "Sales.2023 Deals");
  EXPECT_EQ(document.GetTemplateOrDocumentName(""), "Sales.2023");
  // Paths written on Windows split at backslashes too.
  document.SetFullPath("C:\\Users\\ann\\Sales.csv");
  EXPECT_EQ(document.GetName(), "Sales.csv");
  // The trailing newline goes but the tab stays, as when the joined text "Sales \tDeals\n" is
  // trimmed at its ends.
  EXPECT_EQ(document.GetTemplateOrDocumentName("\tDeals\n"), "Sales \tDeals");
  // Once set, the prefix takes the place of the file name.
  document.SetDocumentLabelPrefix("ann.example.com");
  EXPECT_EQ(document.GetTemplateOrDocumentName("Deals"), "ann.example.com Deals");
}

TEST(Document, NameOfANonFileDocument) {
  class TServer : public TDocNoPrefix {
  public:
    bool GetIsFile() const override { return false; }
  } document;
  document.SetFullPath("postgres");
  // An empty text adds nothing, not even the separating space.
  document.UpdateName("");
  EXPECT_EQ(document.GetName(), "postgres");
  document.UpdateName("Sales query");
  EXPECT_EQ(document.GetName(), "postgres Sales query");
}

TEST(Document, ParametersAreSharedWithTheProjectFile) {
  TDocCSV document;
  auto params = std::make_shared<TKDXParams>();
  document.SetParams(params);
  params->DefinedName = "/data/a.csv";
  params->SQL = "select 1";
  EXPECT_EQ(document.GetFullPath(), "/data/a.csv");
  EXPECT_EQ(document.GetSQL(), "select 1");
  document.SetFullPath("/data/b.csv");
  EXPECT_EQ(params->DefinedName, "/data/b.csv");
}

TEST(DocCSV, LoadsAndReloads) {
  QTemporaryDir dir;
  const QString name = dir.filePath("sales.csv");
  // The test overwrites the file later, so it works on a copy of the fixture.
  ASSERT_TRUE(QFile::copy(CsvFixture("semicolon.csv"), name));
  TDocCSV document;
  EXPECT_FALSE(document.Reload()); // no file yet
  ASSERT_TRUE(document.LoadFromFile(name));
  EXPECT_EQ(document.GetFullPath(), name);
  EXPECT_EQ(document.GetData().RowCount(), 4);
  EXPECT_EQ(TableRow(document.GetData(), 0), QStringList({"Date", "Manager", "Amount"}));
  EXPECT_EQ(document.GetColumnTypes().Count(), 0); // the loader classifies by content

  QFile file(name);
  // Reload() has to find the delimiter anew: the file had semicolons and now has tabs.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("A\tB\n1\t2\n3\t4\n5\t6\n");
  file.close();
  ASSERT_TRUE(document.Reload());
  // The title row and three data rows make 4, the count before the reload as well, so the cells of
  // row 3 are what shows the new content.
  EXPECT_EQ(document.GetData().RowCount(), 4);
  EXPECT_EQ(TableRow(document.GetData(), 3), QStringList({"5", "6"}));
}

// A logger writing into a temporary folder for one test.
class TTestLog {
public:
  // Members are built in the order of their declaration, so FDir has to stay above FLog: the
  // folder exists before the logger is given its path and is removed after the logger is gone.
  TTestLog() : FLog(TOvLog::Initialize(FDir.path())) {}
  QString Text() const {
    QFile file(FLog->LogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

private:
  QTemporaryDir FDir;
  std::unique_ptr<TOvLog> FLog;
};

TEST(DocCSV, DroppedLinesAreLoadWarnings) {
  TTestLog log;
  TDocCSV document;
  const QString name = CsvFixture("wrong_field_counts.csv");
  ASSERT_TRUE(document.LoadFromFile(name));
  EXPECT_EQ(document.GetData().RowCount(), 3);
  const QString warning = QStringLiteral("Warning: 2 lines of wrong_field_counts.csv are not "
                                         "loaded, their number of fields is not 3 (the first at "
                                         "line 3).");
  EXPECT_EQ(document.GetLoadWarnings(), QStringList{warning});
  EXPECT_TRUE(log.Text().contains(QStringLiteral("CSV %1: ").arg(name) + warning))
      << log.Text().toStdString();

  // The next load starts without them.
  QTemporaryDir dir;
  const QString clean = dir.filePath("clean.csv");
  ASSERT_TRUE(QFile::copy(CsvFixture("semicolon.csv"), clean));
  ASSERT_TRUE(document.LoadFromFile(clean));
  EXPECT_TRUE(document.GetLoadWarnings().isEmpty());
}

TEST(DocCSV, InvalidUtf8IsReplacedWithAWarning) {
  QTemporaryDir dir;
  const QString name = dir.filePath("sales.csv");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The byte 0xFF occurs in no valid UTF-8 text, so exactly one place is bad and becomes one
  // U+FFFD.
  file.write("Дата;Менеджер\n01.02.2023;Анна\xff\n02.02.2023;Борис\n");
  file.close();
  TDocCSV document;
  ASSERT_TRUE(document.LoadFromFile(name));
  EXPECT_EQ(TableRow(document.GetData(), 1), QStringList({"01.02.2023", "Анна\ufffd"}));
  EXPECT_EQ(document.GetLoadWarnings(),
            QStringList{"Warning: 1 places of sales.csv are not valid UTF-8 and read as "
                        "\u201C\uFFFD\u201D."});
}

TEST(DocCSV, RefusesBinaryData) {
  QTemporaryDir dir;
  const QString name = dir.filePath("random.csv");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The fixed seed gives the same 102400 bytes on each run.
  std::mt19937 random(7);
  for (int i = 0; i < 100 * 1024; ++i)
    file.putChar(char(random()));
  file.close();
  TDocCSV document;
  EXPECT_FALSE(document.LoadFromFile(name));
  EXPECT_EQ(document.GetData().RowCount(), 0);
  EXPECT_EQ(document.LoadError(), "Not a text file");
}

struct TFailureCase {
  const char* File;
  const char* Logged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TFailureCase; failures then show the file name instead of raw bytes.
void PrintTo(const TFailureCase& c, std::ostream* os) {
  *os << c.File;
}

class DocCSVFailure : public testing::TestWithParam<TFailureCase> {};

// A load that keeps no data row fails, empty, with a reason for the user and one in the log.
TEST_P(DocCSVFailure, KeepsNoRowAndSaysWhy) {
  TTestLog log;
  TDocCSV document;
  const QString name = CsvFixture(GetParam().File);
  EXPECT_FALSE(document.LoadFromFile(name));
  EXPECT_EQ(document.GetData().RowCount(), 0);
  EXPECT_EQ(document.LoadError(), "No data");
  EXPECT_TRUE(log.Text().contains(QStringLiteral("CSV %1: %2").arg(name, GetParam().Logged)))
      << log.Text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DocCSVFailure,
    testing::Values(TFailureCase{"two_lines.csv", "2 lines, too few to find the delimiter"},
                    TFailureCase{"header_only.csv", "no data row of 3 fields"}));

TEST(DocCSV, RefusesAFifo) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.csv");
  // Opening a FIFO for reading normally blocks until something opens it for writing, which nothing
  // here does, so the load has to raise rather than wait. The other refusals return false.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  TDocCSV document;
  EXPECT_THROW(document.LoadFromFile(fifo), Exception);
}

} // namespace
