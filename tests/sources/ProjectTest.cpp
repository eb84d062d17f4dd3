/*
 * Drives TProject from files on disk to a loaded engine: the periods it sets, the opening, saving
 * and reloading of its files, and the transfer of a document's table into TFinance. ProjectTest
 * refills the static source registry, provides a temporary folder and records the messages that
 * would be shown. The derived fixtures add a fixed clock, a scripted connection dialog or a fake
 * options dialog. A typical test writes a file, opens it as a project and calls UpdateFinance;
 * reload tests rewrite the file, call Reload and then UpdateFinance(false), because Reload
 * refreshes the document and UpdateFinance carries its table into the engine.
 */
#include "Project.h"
#include "FileSizeLimit.h"
#include "KDXFilter.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "OpenFileDialog.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "ScriptedDocumentDialog.h"
#include "SourceTestDoubles.h"
#include "TemporarySettings.h"
#include "TestCrmDocument.h"
#include "TestSupport.h"
#include "TimeMoneyOptions.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDateUtils.h"
#include "ovSQLite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A title row and three data rows, which is why the tests expect a RowCount of 4.
const char* const SalesCsv = "Date;Manager;Amount\n"
                             "01.02.2023;Ann;10.5\n"
                             "02.02.2023;Bob;7\n"
                             "03.02.2023;Eve;3\n";

// The registry as the program fills it at start, a recording desktop and a temporary folder.
class ProjectTest : public testing::Test {
protected:
  void SetUp() override {
    // The registry is static, so whatever is left in it from before is dropped before the sources
    // are registered.
    TDataManager::UnInitialize();
    RegisterDataSources();
  }
  void TearDown() override { TDataManager::UnInitialize(); }

  // Only builds the name and creates nothing, so tests also use it for files that must be missing.
  QString Path(const QString& AName) const { return FDir.filePath(AName); }
  // Creates missing parent folders and replaces an existing file. The file is closed when the
  // method returns, so callers can open the returned path at once.
  QString Write(const QString& AName, const QByteArray& AText) const {
    const QString path = Path(AName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A partial write counts as a failure too. It throws because googletest's ASSERT macros cannot
    // be used in a function that returns a value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AText) != AText.size())
      throw Exception(QStringLiteral("Cannot write %1").arg(path));
    return path;
  }
  // A project file over one data source.
  QString WriteKdx(const QString& AName, const QString& ADefinedName, int AVersion = 43) const {
    // The name goes into the XML attribute as it stands, so callers must pass one without quotes,
    // ampersands or less-than signs.
    return Write(AName, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<KdxFile KdxVersion=\"%1\"><DataSources><Source>"
                                       "<Params DefinedName=\"%2\"/></Source></DataSources>"
                                       "</KdxFile>\n")
                            .arg(AVersion)
                            .arg(ADefinedName)
                            .toUtf8());
  }
  // Only the texts, in the order shown. The recorder accumulates, so tests that loop over cases
  // clear it first.
  QStringList Messages() const {
    QStringList texts;
    for (const TRecordingDesktop::TMessage& message : FDesktop->Messages)
      texts.append(message.Text);
    return texts;
  }

  QTemporaryDir FDir;
  TScopedRecordingDesktop FDesktop;
};

// --- Periods -----------------------------------------------------------------------------------

// Wednesday 2023-03-15 12:00 for the life of the fixture.
class ProjectPeriods : public ProjectTest {
protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The clock is set outside the project object, so code that asks for the current time sees
    // this moment without being handed it.
    SetClock(std::make_shared<TFixedClock>(Now));
  }
  void TearDown() override {
    SetClock(nullptr);
    ProjectTest::TearDown();
  }

  // Month and day come first because the year is nearly always 2023; a different year has to
  // follow an explicit hour.
  static TDateTime At(int AMonth, int ADay, int AHour = 0, int AYear = 2023) {
    return EncodeDateTime(AYear, AMonth, ADay, AHour, 0, 0, 0);
  }
  // One row in the whole-data segment, so the fast periods end at the reference moment.
  void AddRow(TDateTime ATime) {
    TTimon& timon = FProject.Fin().AddTimon();
    timon.Time = ATime;
    // The segment is given the row's index, not the row, so the row must be added to the engine
    // first.
    FProject.Fin().All().AddTimon(timon.Index);
  }

  static inline const TDateTime Now = EncodeDateTime(2023, 3, 15, 12, 0, 0, 0);
  // A member is built before SetUp runs, so the project exists before the clock is fixed. The
  // periods under test are set later, by the test bodies.
  TProject FProject;
};

// One compare mode with the four period ends expected at the fixed moment, Wednesday 15 March
// 2023, 12:00.
struct TCompareCase {
  const char* Name;
  TComparePeriod Mode;
  TDateTime CurFrom, CurTo, BaseFrom, BaseTo;
};

// googletest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TCompareCase& c, std::ostream* os) {
  *os << c.Name;
}

// Year first, unlike At, because the cases span two years. It is a free function since the
// parameter list is built outside the fixture, where protected members cannot be reached.
TDateTime D(int AYear, int AMonth, int ADay, int AHour = 0) {
  return EncodeDateTime(AYear, AMonth, ADay, AHour, 0, 0, 0);
}

class CompareModes : public ProjectPeriods, public testing::WithParamInterface<TCompareCase> {};

// Runs once for each compare mode in the list below. SetComparePeriod is the only call made, so
// the current period comes from the clock alone: the project has no rows here.
TEST_P(CompareModes, SetTheCurrentAndBasePeriodsFromNow) {
  const TCompareCase& c = GetParam();
  FProject.SetComparePeriod(c.Mode);
  const TFinance& fin = FProject.Fin();
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodFrom()), DateTimeToQDateTime(c.CurFrom));
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(c.CurTo));
  EXPECT_EQ(DateTimeToQDateTime(fin.BasePeriodFrom()), DateTimeToQDateTime(c.BaseFrom));
  EXPECT_EQ(DateTimeToQDateTime(fin.BasePeriodTo()), DateTimeToQDateTime(c.BaseTo));
  EXPECT_EQ(FProject.GetComparePeriod(), c.Mode);
  // A compare mode switches the engine to comparison and the fast period to Custom.
  EXPECT_TRUE(fin.IsComparePeriods());
  EXPECT_EQ(FProject.GetPeriodFast(), TPeriodFast::Custom);
}

// Running periods end at now and the base repeats them earlier: Week is Monday 13 March 0:00 to 15
// March 12:00, its base 6 to 8 March 12:00. Finished periods end at midnight of their last day, as
// 12 March in Last2Weeks. Month and days28 keep the time of day at their start. The 28 days count
// both ends: 13 days from 16 to 28 February plus 15 in March. Smart28 has the same current period,
// but its base is the whole year before it, 16 February 2022 to 15 February 2023.
INSTANTIATE_TEST_SUITE_P(
    AtWednesdayNoon, CompareModes,
    testing::Values(TCompareCase{"Day", TComparePeriod::Day, D(2023, 3, 15, 12), D(2023, 3, 15, 12),
                                 D(2023, 3, 14, 12), D(2023, 3, 14, 12)},
                    TCompareCase{"Week", TComparePeriod::Week, D(2023, 3, 13), D(2023, 3, 15, 12),
                                 D(2023, 3, 6), D(2023, 3, 8, 12)},
                    TCompareCase{"Last2Weeks", TComparePeriod::Last2Weeks, D(2023, 3, 6),
                                 D(2023, 3, 12), D(2023, 2, 27), D(2023, 3, 5)},
                    TCompareCase{"Month", TComparePeriod::Month, D(2023, 3, 1, 12),
                                 D(2023, 3, 15, 12), D(2023, 2, 1, 12), D(2023, 2, 15, 12)},
                    TCompareCase{"Last2Months", TComparePeriod::Last2Months, D(2023, 2, 1),
                                 D(2023, 2, 28), D(2023, 1, 1), D(2023, 1, 31)},
                    TCompareCase{"Year", TComparePeriod::Year, D(2023, 1, 1), D(2023, 3, 15, 12),
                                 D(2022, 1, 1), D(2022, 3, 15, 12)},
                    TCompareCase{"days28", TComparePeriod::days28, D(2023, 2, 16, 12),
                                 D(2023, 3, 15, 12), D(2023, 1, 19, 12), D(2023, 2, 15, 12)},
                    TCompareCase{"Smart28", TComparePeriod::Smart28, D(2023, 2, 16, 12),
                                 D(2023, 3, 15, 12), D(2022, 2, 16, 12), D(2023, 2, 15, 12)}),
    [](const testing::TestParamInfo<TCompareCase>& info) { return info.param.Name; });

// From 1 to 10 March are ten calendar days, so both ends move back by ten: 1 March 9:00 becomes 19
// February 9:00, and 10 March 18:00 becomes 28 February 18:00. The hours are kept, and the clock
// plays no part.
TEST_F(ProjectPeriods, PreviousIsTheStretchOfTheSameLengthJustBefore) {
  TFinance& fin = FProject.Fin();
  fin.SetCurPeriodFrom(At(3, 1, 9));
  fin.SetCurPeriodTo(At(3, 10, 18));
  FProject.SetComparePeriod(TComparePeriod::Previous);
  EXPECT_EQ(DateTimeToQDateTime(fin.BasePeriodFrom()), DateTimeToQDateTime(At(2, 19, 9)));
  EXPECT_EQ(DateTimeToQDateTime(fin.BasePeriodTo()), DateTimeToQDateTime(At(2, 28, 18)));
  // Previous neither switches comparison on nor touches the fast period.
  EXPECT_FALSE(fin.IsComparePeriods());
  EXPECT_EQ(FProject.GetPeriodFast(), TPeriodFast::All);

  // Switching the comparison off sets both base ends to zero but leaves the current period as it
  // was.
  FProject.SetComparePeriod(TComparePeriod::NoCompare);
  EXPECT_EQ(fin.BasePeriodFrom(), 0);
  EXPECT_EQ(fin.BasePeriodTo(), 0);
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(At(3, 10, 18)));
}

TEST_F(ProjectPeriods, FastPeriodsEndAtNowWhenThereAreRows) {
  // With a row present the periods are counted from the clock; without one they are counted from
  // the current period's end, as the next test shows.
  AddRow(At(1, 5));
  TFinance& fin = FProject.Fin();
  // The bounds of the data are set by hand because the test adds its row directly. All and Planned
  // end at the upper bound, 20 April, although the only row is of 5 January.
  fin.SetDateTimeMin(At(1, 5));
  fin.SetDateTimeMax(At(4, 20));

  // Day, Week, Month and Year end at the exact moment, 12:00, whereas Days28 and AllTillToday end
  // at midnight of 15 March. Days28 counts both ends: 16 February to 15 March are 28 dates.
  // Planned starts tomorrow, on 16 March, and runs to the last date of the data.
  const struct {
    TPeriodFast Value;
    TDateTime From, To;
  } cases[] = {
      {TPeriodFast::Day, Now, Now},
      {TPeriodFast::Week, At(3, 13), Now},
      {TPeriodFast::Month, At(3, 1), Now},
      {TPeriodFast::Year, At(1, 1), Now},
      {TPeriodFast::WholeYear, At(1, 1), EndOfTheYear(Now)},
      {TPeriodFast::PreviousWeek, At(3, 6), At(3, 12)},
      {TPeriodFast::PreviousMonth, At(2, 1), At(2, 28)},
      {TPeriodFast::Days28, At(2, 16), At(3, 15)},
      {TPeriodFast::All, At(1, 5), At(4, 20)},
      {TPeriodFast::AllTillToday, At(1, 5), At(3, 15)},
      {TPeriodFast::AllTillYesterday, At(1, 5), At(3, 14)},
      {TPeriodFast::Planned, At(3, 16), At(4, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Value).toStdString());
    FProject.SetPeriodFast(c.Value);
    EXPECT_EQ(FProject.GetPeriodFast(), c.Value);
    EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodFrom()), DateTimeToQDateTime(c.From));
    EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(c.To));
  }

  // Planned ends tomorrow when no row lies beyond it.
  fin.SetDateTimeMax(At(3, 1));
  FProject.SetPeriodFast(TPeriodFast::Planned);
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(At(3, 16)));
}

// The reference is the end of the current period, 18 January 10:00, and not the fixed clock in
// March. That is why the previous month comes out as December 2022. All has no data bounds to take
// and leaves the period unchanged.
TEST_F(ProjectPeriods, WithoutRowsFastPeriodsStartFromTheCurrentEnd) {
  TFinance& fin = FProject.Fin();
  fin.SetCurPeriodFrom(At(1, 2));
  fin.SetCurPeriodTo(At(1, 18, 10));
  FProject.SetPeriodFast(TPeriodFast::All);
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodFrom()), DateTimeToQDateTime(At(1, 2)));
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(At(1, 18, 10)));
  FProject.SetPeriodFast(TPeriodFast::PreviousMonth);
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodFrom()), DateTimeToQDateTime(At(12, 1, 0, 2022)));
  EXPECT_EQ(DateTimeToQDateTime(fin.CurPeriodTo()), DateTimeToQDateTime(At(12, 31, 0, 2022)));
}

TEST_F(ProjectPeriods, AFastPeriodInComparisonModeComparesWithThePreviousStretch) {
  AddRow(At(1, 5));
  // The week comparison turns the engine's comparison on; the fast periods chosen next then pick
  // the compare mode themselves.
  FProject.SetComparePeriod(TComparePeriod::Week);
  FProject.SetPeriodFast(TPeriodFast::Month);
  EXPECT_EQ(FProject.GetComparePeriod(), TComparePeriod::Previous);
  // Nothing can precede the whole data, so choosing All ends the comparison instead of using the
  // stretch before it.
  FProject.SetPeriodFast(TPeriodFast::All);
  EXPECT_EQ(FProject.GetComparePeriod(), TComparePeriod::NoCompare);
}

TEST_F(ProjectPeriods, AnExampleProjectTakesTheLastRowAsNow) {
  AddRow(At(1, 5));
  AddRow(At(2, 20, 15));
  // This project is no example, so its row of 20 February does not move the reference away from
  // the clock.
  EXPECT_EQ(FProject.NowOrLastOfTutorial(), Now);

  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  const QString kdx = WriteKdx(QStringLiteral("Deals.kdx"), csv);
  TProject example;
  ASSERT_TRUE(example.LoadFromFile(kdx));
  EXPECT_EQ(example.NowOrLastOfTutorial(), Now); // no rows yet
  TTimon& timon = example.Fin().AddTimon();
  timon.Time = At(2, 20, 15);
  example.Fin().All().AddTimon(timon.Index);
  EXPECT_EQ(DateTimeToQDateTime(example.NowOrLastOfTutorial()), DateTimeToQDateTime(At(2, 20, 15)));
  // The week is counted from the last row. 20 February 2023 is itself a Monday, so the current
  // period starts at midnight of that same day.
  example.SetComparePeriod(TComparePeriod::Week);
  EXPECT_EQ(DateTimeToQDateTime(example.Fin().CurPeriodFrom()), DateTimeToQDateTime(At(2, 20)));
}

// --- Project files -----------------------------------------------------------------------------

TEST_F(ProjectTest, ANewProjectComparesWithThePreviousStretchOverAllData) {
  TProject project;
  EXPECT_EQ(project.GetComparePeriod(), TComparePeriod::Previous);
  EXPECT_EQ(project.GetPeriodFast(), TPeriodFast::All);
  EXPECT_FALSE(project.GetIsBars());
  EXPECT_FALSE(project.KdxFile()->AppVersion.isEmpty());
  // The engine points back to its project, and to the same file and kernel objects that the
  // project holds. Were they separate copies, settings changed through one would not reach the
  // other.
  EXPECT_EQ(project.Fin().Project(), &project);
  EXPECT_EQ(project.Fin().KdxFile(), project.KdxFile());
  EXPECT_EQ(project.Fin().KDX(), project.KdxFile()->Kernel());
  EXPECT_TRUE(project.Fin().OnShowSettings());
}

TEST_F(ProjectTest, ProjectFileNamesEndInLowerCaseKdx) {
  EXPECT_TRUE(TProject::IsKdxFileCheck("/a/b.kdx"));
  // The check is case-sensitive and looks at the very end of the name, so "b.kdx.csv" is refused
  // too.
  EXPECT_FALSE(TProject::IsKdxFileCheck("/a/b.KDX"));
  EXPECT_FALSE(TProject::IsKdxFileCheck("/a/b.kdx.csv"));
  EXPECT_FALSE(TProject::IsKdxFileCheck(""));
}

TEST_F(ProjectTest, OpensTheDataSourceOfAProjectFile) {
  const QString csv = Write(QStringLiteral("data/sales.csv"), SalesCsv);
  const QString kdx = WriteKdx(QStringLiteral("p.kdx"), csv);
  std::unique_ptr<TProject> project;
  // The result is handed over through the second argument, and the return value tells whether it
  // may be used.
  ASSERT_TRUE(TProject::CreateFromFileName(kdx, project));
  ASSERT_EQ(project->Documents().size(), 1u);
  EXPECT_EQ(project->Documents().front()->GetFullPath(), csv);
  EXPECT_EQ(project->Documents().front()->GetData().RowCount(), 4);
  // The project came from its own file, so there is nothing unsaved yet; compare the data file in
  // the next test.
  EXPECT_FALSE(project->NeedSave());
  EXPECT_TRUE(project->GetIsKdxFile());
  EXPECT_EQ(project->GetDocumentName(), "p.kdx");
  EXPECT_EQ(project->GetDocumentFullName(), kdx);
  EXPECT_EQ(project->Fin().ProjectName(), "p.kdx");
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(ProjectTest, ADataFileMakesAProjectThatNeedsSaving) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(csv, project));
  // No project file describes this project yet, so it counts as unsaved and takes its names from
  // the data file.
  EXPECT_TRUE(project->NeedSave());
  EXPECT_FALSE(project->GetIsKdxFile());
  EXPECT_EQ(project->GetDocumentName(), "sales.csv");
  EXPECT_EQ(project->GetDocumentFullName(), csv);
  EXPECT_EQ(project->KdxFile()->Params()->DefinedName, csv);

  std::unique_ptr<TProject> none;
  // A failed opening leaves the caller's pointer null instead of handing over a half-built
  // project.
  EXPECT_FALSE(TProject::CreateFromFileName(Path("missing.csv"), none));
  EXPECT_EQ(none, nullptr);
  // Without an open-file dialog nothing is chosen.
  EXPECT_FALSE(TProject::CreateFromFileName(QString(), none));
  EXPECT_EQ(none, nullptr);
}

// A source that holds only its title row.
class TTitlesOnlyDocument final : public TDocument {
public:
  // With one row in all the table has titles but no data, which UpdateFinance must report as an
  // error.
  TTitlesOnlyDocument() { Data().AppendRow({u"Date", u"Amount"}); }
  QString ClassName() const override { return QStringLiteral("TTitlesOnly"); }
};

// A web source kind with a connection form.
class TWebDocument final : public TDocument {
public:
  QString ClassName() const override { return QStringLiteral("TWebDocument"); }
  // Not being a file, the document gives the project no file name, so the full name expected below
  // is empty.
  bool GetIsFile() const override { return false; }
};

// Registers a web source together with a dialog whose answer the test sets beforehand. The binding
// runs in two steps: the kind "WebKind" leads to the document class, and the class name leads to
// the dialog.
class ProjectWithDialogs : public ProjectTest {
protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The answer and the record are static members, so they would carry over from an earlier test
    // if not reset here.
    TScriptedDocumentDialog::Confirm = true;
    TScriptedDocumentDialog::Executed.clear();
    const TDialogClass form{QStringLiteral("TFakeForm"),
                            [] { return std::make_unique<TScriptedDocumentDialog>(); }};
    TDataManager::RegisterDocument(QStringLiteral("WebKind"), QStringLiteral("Web kind"),
                                   TDocumentClass{QStringLiteral("TWebDocument"),
                                                  [] { return std::make_shared<TWebDocument>(); }},
                                   TSourceType::WebData);
    TDataManager::RegisterDialog(QStringLiteral("TWebDocument"), form);
  }
};

TEST_F(ProjectWithDialogs, ADefineNameOpensItsConnectionDialog) {
  std::unique_ptr<TProject> project;
  // The kind was registered as "WebKind": the lookup ignores letter case.
  ASSERT_TRUE(TProject::CreateFromDefineName(QStringLiteral("webkind"), project));
  EXPECT_EQ(TScriptedDocumentDialog::Executed, std::vector<bool>{false});
  ASSERT_EQ(project->Documents().size(), 1u);
  EXPECT_EQ(project->Documents().front()->ClassName(), "TWebDocument");
  EXPECT_TRUE(project->NeedSave());
  EXPECT_FALSE(project->GetIsKdxFile());
  EXPECT_EQ(project->GetDocumentFullName(), "");

  TScriptedDocumentDialog::Confirm = false;
  std::unique_ptr<TProject> cancelled;
  // The cancelled dialog is still recorded as a run, but no project comes out of it.
  EXPECT_FALSE(TProject::CreateFromDefineName(QStringLiteral("WebKind"), cancelled));
  EXPECT_EQ(cancelled, nullptr);
  // A kind without a connection dialog opens nothing; an unknown one is an error.
  TDataManager::RegisterDocument(
      QStringLiteral("PlainKind"), QStringLiteral("Plain kind"),
      TDocumentClass{QStringLiteral("TTitlesOnly"),
                     [] { return std::make_shared<TTitlesOnlyDocument>(); }},
      TSourceType::WebData);
  EXPECT_FALSE(TProject::CreateFromDefineName(QStringLiteral("PlainKind"), cancelled));
  // The count stays at two, one confirmed and one cancelled run, so the kind without a dialog has
  // run none.
  EXPECT_EQ(TScriptedDocumentDialog::Executed.size(), 2u);
  // An unknown kind throws instead of answering false, so it can be told apart from a cancelled
  // dialog.
  EXPECT_EQ(MessageOf([&] { TProject::CreateFromDefineName(QStringLiteral("nosuch"), cancelled); }),
            "TDataManager.CreateDocument nosuch is not supported");
}

TEST_F(ProjectWithDialogs, ADataFileWithAConnectionDialogOpensWhenTheUserConfirms) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  const TDialogClass form{QStringLiteral("TFakeForm"),
                          [] { return std::make_unique<TScriptedDocumentDialog>(); }};
  // The dialog is bound to the class of CSV documents, so opening a plain data file now asks for
  // confirmation first.
  TDataManager::RegisterDialog(QStringLiteral("TDocCSV"), form);
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(csv, project));
  EXPECT_EQ(project->Documents().front()->GetFullPath(), csv);
  TScriptedDocumentDialog::Confirm = false;
  std::unique_ptr<TProject> cancelled;
  EXPECT_FALSE(TProject::CreateFromFileName(csv, cancelled));
  EXPECT_EQ(cancelled, nullptr);
  // One run for each opening. The confirmed run and the cancelled one are recorded alike, since
  // the record does not hold the answer.
  EXPECT_EQ(TScriptedDocumentDialog::Executed, (std::vector<bool>{false, false}));
}

TEST_F(ProjectTest, WithoutANameTheUserChoosesTheFile) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  auto dialog = std::make_shared<TAnsweringOpenDialog>(csv);
  const std::shared_ptr<IOpenFileDialog> previous = SetOpenFileDialog(dialog);
  std::unique_ptr<TProject> project;
  const bool opened = TProject::CreateFromFileName(QString(), project);
  // The dialog is shared by the whole program, so the previous one is put back before the first
  // ASSERT, which would leave the test on failure.
  SetOpenFileDialog(previous);
  ASSERT_TRUE(opened);
  EXPECT_EQ(project->Documents().front()->GetFullPath(), csv);
  // Every file kind is offered, project files among them.
  EXPECT_TRUE(dialog->Filter.contains("*.kdx")) << dialog->Filter.toStdString();
  EXPECT_TRUE(dialog->Filter.contains("*.csv")) << dialog->Filter.toStdString();
}

TEST_F(ProjectTest, AVersionOtherThan43IsRefused) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  // One version too old, one too new and a zero. Version 42 is the exception among the older ones
  // and is tried at the end.
  for (int version : {41, 44, 0}) {
    SCOPED_TRACE(version);
    FDesktop->Messages.clear();
    const QString kdx = WriteKdx(QStringLiteral("v%1.kdx").arg(version), csv, version);
    TProject project;
    EXPECT_FALSE(project.LoadFromFile(kdx));
    EXPECT_EQ(Messages(), QStringList{"Incompatible version KDX file"});
    // Refusal comes before the data source is opened, although the CSV file named in it exists.
    EXPECT_TRUE(project.Documents().empty());
  }
  // A project file that does not read is reported the same way.
  for (const QString& kdx :
       {Path("missing.kdx"), Write("broken.kdx", "<KdxFile KdxVersion=\"43\">")}) {
    FDesktop->Messages.clear();
    TProject project;
    EXPECT_FALSE(project.LoadFromFile(kdx));
    EXPECT_EQ(Messages().size(), 1) << kdx.toStdString();
  }
  // So is one beyond the XML limits, with the limit named.
  FDesktop->Messages.clear();
  TProject project;
  // The 500 nested elements are never closed, but the depth limit of 128 is reached first, so the
  // message names the limit and not the missing end tags.
  EXPECT_FALSE(project.LoadFromFile(
      Write("deep.kdx", "<KdxFile KdxVersion=\"43\">" + QByteArray("<a>").repeated(500))));
  EXPECT_EQ(Messages(), QStringList{"XML document refused at line 1: elements are nested deeper "
                                    "than the limit of 128 levels"});
  // Version 42 is converted on reading and opens.
  const QString v42 = Write(QStringLiteral("v42.kdx"),
                            QStringLiteral("<KdxFile KdxVersion=\"42\"><DataSources>"
                                           "<Source DefinedName=\"%1\"/></DataSources></KdxFile>")
                                .arg(csv)
                                .toUtf8());
  TProject converted;
  EXPECT_TRUE(converted.LoadFromFile(v42));
  EXPECT_EQ(converted.KdxFile()->KdxVersion, 43);
}

TEST_F(ProjectTest, ADataFileThatLeftItsFolderIsFoundBesideTheProjectFile) {
  const QString csv = Write(QStringLiteral("project/sales.csv"), SalesCsv);
  // In the first two cases only the last part of the stored path can be used. The Windows one
  // needs care, because a backslash is an ordinary character in a POSIX file name and does not
  // split the path there.
  const struct {
    const char* Case;
    QString DefinedName;
  } cases[] = {
      {"folder gone", QStringLiteral("/no/such/folder/sales.csv")},
      {"written on Windows", QStringLiteral("C:\\Users\\ann\\Documents\\sales.csv")},
      {"bare name", QStringLiteral("sales.csv")},
      {"relative to the project", QStringLiteral("../project/sales.csv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const QString kdx = WriteKdx(QStringLiteral("project/p.kdx"), c.DefinedName);
    TProject project;
    ASSERT_TRUE(project.LoadFromFile(kdx));
    ASSERT_EQ(project.Documents().size(), 1u);
    // Canonical paths are compared because a name such as "../project/sales.csv" may reach the
    // same file by a different spelling.
    EXPECT_EQ(QFileInfo(project.Documents().front()->GetFullPath()).canonicalFilePath(),
              QFileInfo(csv).canonicalFilePath());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  }
}

TEST_F(ProjectTest, ARelativeNameIsNotTakenFromTheWorkingFolder) {
  // A file of the name in the working folder is not the project's.
  QTemporaryDir working;
  const QString previous = QDir::currentPath();
  // The working folder belongs to the whole process, so it is put back right after the load and
  // before any check.
  QDir::setCurrent(working.path());
  QFile cwdFile(QDir(working.path()).filePath("sales.csv"));
  ASSERT_TRUE(cwdFile.open(QIODevice::WriteOnly));
  cwdFile.write(SalesCsv);
  cwdFile.close();
  // The project file lies in the fixture's folder, which has no such CSV file; the only one is in
  // the working folder.
  const QString kdx = WriteKdx(QStringLiteral("p.kdx"), QStringLiteral("sales.csv"));
  TProject project;
  const bool loaded = project.LoadFromFile(kdx);
  QDir::setCurrent(previous);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Messages(), QStringList{"File not found! sales.csv"});
}

TEST_F(ProjectTest, AMissingOrIrregularDataFileIsReportedAndSkipped) {
  const QString fifo = Path("pipe.csv");
  // Opening a pipe for reading blocks until a writer appears, so a reader that did not check the
  // kind of file first would hang here. The folder in the same list exists under a .csv name but
  // cannot be read as a file.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir().mkpath(Path("folder.csv"));
  for (const QString& name : {Path("gone/none.csv"), fifo, Path("folder.csv")}) {
    SCOPED_TRACE(name.toStdString());
    FDesktop->Messages.clear();
    TProject project;
    EXPECT_FALSE(project.LoadFromFile(WriteKdx(QStringLiteral("p.kdx"), name)));
    // The three causes are reported with the same text, which repeats the name as the project file
    // gives it.
    EXPECT_EQ(Messages(), QStringList{"File not found! " + name});
  }
}

TEST_F(ProjectTest, SavingWritesVersion43AndTheDocumentsParameters) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(csv, project));
  const QString kdx = Path("saved.kdx");
  // Saving gives the project its new file name and clears the unsaved mark, so both are checked
  // right after it.
  ASSERT_TRUE(project->SaveToFile(kdx));
  EXPECT_FALSE(project->NeedSave());
  EXPECT_EQ(project->FileFullName(), kdx);
  EXPECT_EQ(project->Fin().ProjectName(), "saved.kdx");

  // A second project object reads the file, so the path it finds can come only from what was
  // written.
  TProject reopened;
  ASSERT_TRUE(reopened.LoadFromFile(kdx));
  EXPECT_EQ(reopened.KdxFile()->KdxVersion, 43);
  EXPECT_EQ(reopened.Documents().front()->GetFullPath(), csv);
}

TEST_F(ProjectTest, AFailedSaveIsReportedAndLeavesThePreviousFileWhole) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  const QString kdx = WriteKdx(QStringLiteral("p.kdx"), csv);
  const QByteArray previous = FileBytes(kdx);
  TProject project;
  ASSERT_TRUE(project.LoadFromFile(kdx));
  project.SetNeedSave(true);
  // Changes the content, so the save has something to write that differs from the file on disk.
  project.KDX()->IsBars = true;
  {
    // Caps the size of files the process may write at half of the old file, so the save fails part
    // of the way through. The block ends the limit before the later checks run.
    const TFileSizeLimit limit(rlim_t(previous.size() / 2));
    EXPECT_FALSE(project.SaveToFile(kdx));
  }
  // Writing straight into the old file would have left it cut short; byte-for-byte equality shows
  // that it was not touched.
  EXPECT_EQ(FileBytes(kdx), previous);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages().front().startsWith("Cannot create file"))
      << Messages().front().toStdString();
  // The changes are still only in memory, so the unsaved mark must stay set after the failure.
  EXPECT_TRUE(project.NeedSave());

  // Saved to a new name that cannot be written, the project keeps its old name.
  FDesktop->Messages.clear();
  EXPECT_FALSE(project.SaveToFile(Path("no/such/folder/p.kdx")));
  EXPECT_EQ(project.FileFullName(), kdx);
  EXPECT_EQ(Messages().size(), 1);
}

TEST_F(ProjectTest, ReloadTellsWhetherTheColumnTitlesChanged) {
  const QString csv = Write(QStringLiteral("sales.csv"), SalesCsv);
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(csv, project));

  // Titles are compared without regard to letter case. A column added, removed or renamed asks for
  // new settings, while other data under the same titles does not.
  const struct {
    const char* Case;
    QByteArray Text;
    bool NeedConfig;
  } cases[] = {
      {"same titles", SalesCsv, false},
      {"letter case only", "date;MANAGER;amount\n1;a;1\n2;b;2\n3;c;3\n", false},
      {"a column more", "Date;Manager;Amount;City\n1;a;1;x\n2;b;2;y\n3;c;3;z\n", true},
      {"a column less", "Date;Amount\n1;1\n2;2\n3;3\n", true},
      {"a title renamed", "Date;Client;Amount\n1;a;1\n2;b;2\n3;c;3\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case starts from the original file.
    Write(QStringLiteral("sales.csv"), SalesCsv);
    // This reload also sets the titles that the next one is compared with; otherwise they would be
    // those of the previous case.
    ASSERT_TRUE(project->Reload(false));
    Write(QStringLiteral("sales.csv"), c.Text);
    EXPECT_TRUE(project->Reload(false));
    EXPECT_EQ(project->NeedConfig(), c.NeedConfig);
    // The marks used during a reload must be dropped once it ends, or the next operation would
    // still be taken for part of it.
    EXPECT_FALSE(project->IsReLoading());
    EXPECT_FALSE(project->Documents().front()->GetIsShowDialog());
  }

  // A source that cannot be read any more fails the reload, with a message, and keeps its table.
  Write(QStringLiteral("sales.csv"), SalesCsv);
  ASSERT_TRUE(project->Reload(false));
  FDesktop->Messages.clear();
  QFile::remove(csv);
  EXPECT_FALSE(project->Reload(true));
  EXPECT_EQ(Messages().size(), 1);
  EXPECT_FALSE(project->NeedConfig());
  // The failed reload leaves the old table in place: the title row and three data rows of the last
  // good read.
  EXPECT_EQ(project->Documents().front()->GetData().RowCount(), 4);
}

// --- Loading the engine -------------------------------------------------------------------------

const char* const DealsCsv = "Date;Manager;Amount\n"
                             "2023-02-01;Ann;10.5\n"
                             "2023-02-02;Bob;7\n"
                             "2023-02-03;Ann;3\n";

// The options dialog of a test: confirms with every column analysed, or cancels; records the
// columns it was shown.
class TFakeOptions final : public ITimeMoneyOptions {
public:
  // Stands in for the user. It notes what it was shown before it looks at Confirm, so cancelled
  // runs are recorded too.
  bool ExecuteCommon(TFinance& AKernel, bool ASilentMode,
                     const std::shared_ptr<IDocument>& ADocument) override {
    Shown.push_back({});
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      Shown.back().append(column->Name());
    Silent = ASilentMode;
    WithDocument = ADocument != nullptr;
    if (!Confirm)
      return false;
    // The engine owns its columns through ParametersInitial; the analysed list gets plain pointers
    // to them, so it must not outlive that list.
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      AKernel.Parameters().push_back(column.get());
    return true;
  }

  bool Confirm = true;
  // Holds one entry for each run, so its size tells how often the options were asked for.
  std::vector<QStringList> Shown;
  bool Silent = false;
  bool WithDocument = false;
};

class ProjectLoad : public ProjectTest {
protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // Installing the dialog returns the one it replaces, which TearDown puts back so that later
    // tests do not meet this object.
    FPrevious = SetTimeMoneyOptions(FOptions);
  }
  void TearDown() override {
    SetTimeMoneyOptions(FPrevious);
    ProjectTest::TearDown();
  }

  // A project over a CSV file of the temporary folder.
  std::unique_ptr<TProject> OpenCsv(const QByteArray& AText) {
    std::unique_ptr<TProject> project;
    // The file name is always deals.csv, so a test can rewrite that file and reload the same
    // project. Opening one more project in a test replaces the file as well.
    if (!TProject::CreateFromFileName(Write(QStringLiteral("deals.csv"), AText), project))
      throw Exception(QStringLiteral("The CSV file did not open"));
    return project;
  }
  // The columns of the loaded table (the period columns are the engine's own).
  static QStringList ColumnNames(const TFinance& AFin) {
    QStringList names;
    for (const std::unique_ptr<TParameter>& column : AFin.ParametersInitial())
      if (!column->IsVirtual())
        names.append(column->Name());
    return names;
  }

  // Shared with the program's dialog setting, so a test can change its answer between two loads
  // through this pointer.
  std::shared_ptr<TFakeOptions> FOptions = std::make_shared<TFakeOptions>();
  std::shared_ptr<ITimeMoneyOptions> FPrevious;
};

TEST_F(ProjectLoad, UpdateFinanceLoadsTheTableWithARatingColumn) {
  const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
  project->SetIsSilentMode(true);
  // The true argument lets the options be asked for. Silent mode does not skip the dialog: it is
  // still called and is told that it is silent.
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  const TFinance& fin = project->Fin();
  // The engine gets the rating column appended to its own table, while the document's table is
  // checked at the end to have only its three columns.
  EXPECT_EQ(TableTitles(fin.InitialData()),
            (QStringList{"Date", "Manager", "Amount", "Corvex Rating"}));
  EXPECT_EQ(fin.InitialData().RowCount(), 4);
  EXPECT_EQ(fin.Timons().size(), 3u);
  ASSERT_EQ(FOptions->Shown.size(), 1u);
  EXPECT_TRUE(FOptions->Silent);
  EXPECT_FALSE(FOptions->WithDocument);
  // The columns for time and money are found without being named: the dates and the amounts of the
  // table are recognised by the load.
  ASSERT_NE(fin.ParameterTime(), nullptr);
  EXPECT_EQ(fin.ParameterTime()->Name(), "Date");
  ASSERT_NE(fin.ParameterMoney(), nullptr);
  EXPECT_EQ(fin.ParameterMoney()->Name(), "Amount");
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

  // The document's own table is left as it is.
  EXPECT_EQ(TableTitles(project->Documents().front()->GetData()),
            (QStringList{"Date", "Manager", "Amount"}));
}

TEST_F(ProjectLoad, AnSQLiteFileOpensIntoAProjectLikeACsvFile) {
  const QString path = Path(QStringLiteral("deals.sdb"));
  {
    // The inner block closes the connection, so the database file is complete before the project
    // opens it.
    TSQLiteConnection db;
    db.Open(path);
    db.Exec("CREATE TABLE Deals (Date DATETIME, Manager VARCHAR, Amount REAL);"
            "INSERT INTO Deals VALUES ('2023-02-01', 'Ann', 10.5), ('2023-02-02', 'Bob', 7), "
            "('2023-02-03', 'Ann', 3);");
  }
  std::unique_ptr<TProject> project;
  ASSERT_TRUE(TProject::CreateFromFileName(path, project));
  project->SetIsSilentMode(true);
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  const TFinance& fin = project->Fin();
  // The result matches the CSV test above, rating column included, so what follows the reading
  // does not depend on the kind of file.
  EXPECT_EQ(TableTitles(fin.InitialData()),
            (QStringList{"Date", "Manager", "Amount", "Corvex Rating"}));
  EXPECT_EQ(fin.Timons().size(), 3u);
  ASSERT_NE(fin.ParameterTime(), nullptr);
  EXPECT_EQ(fin.ParameterTime()->Name(), "Date");
  ASSERT_NE(fin.ParameterMoney(), nullptr);
  EXPECT_EQ(fin.ParameterMoney()->Name(), "Amount");
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(ProjectLoad, TheEnginesWarningsAreToldOnceAfterTheLoad) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    FDesktop->Messages.clear();
    const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
    project->SetIsSilentMode(silent);
    // The ratios are put into the project's kernel before UpdateFinance, so they are evaluated
    // during that load.
    TKDXCustomRatios& ratios = *project->KdxFile()->Kernel()->Code()->CustomRatios();
    // Both ratios sum the missing column "Price" and so give the same warning text twice; one
    // message is expected. In silent mode none is shown.
    for (const QString& name : {QStringLiteral("By price"), QStringLiteral("By price too")}) {
      auto element = std::make_shared<TKDXRatio>();
      element->Name = name;
      element->RatioType = TRatioType::Sum;
      element->SumParam = QStringLiteral("Price");
      ratios.Add(element);
    }
    ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
    if (silent) {
      EXPECT_TRUE(Messages().isEmpty());
    } else {
      // One box after the load, each text once.
      ASSERT_EQ(FDesktop->Messages.size(), 1u);
      EXPECT_EQ(FDesktop->Messages[0].Kind, TMessageKind::mkWarning);
      EXPECT_EQ(Messages()[0], "Warning: parameter 'Price' is not found.");
    }
    // A ratio whose column is missing is warned about but kept, so it can still be found by name.
    EXPECT_NE(project->Fin().FindRatio("By price too"), nullptr);
  }
}

TEST_F(ProjectLoad, TheDocumentsWarningsAreToldOnceAfterTheLoad) {
  const std::unique_ptr<TProject> project = OpenCsv("Date;Manager;Amount\n"
                                                    "2023-02-01;Ann;10.5\n"
                                                    "2023-02-02;Bob;7;x\n"
                                                    "2023-02-03;Ann;3\n"
                                                    "2023-02-04\n");
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  EXPECT_EQ(project->Fin().Timons().size(), 2u);
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Kind, TMessageKind::mkWarning);
  EXPECT_EQ(Messages()[0], "Warning: 2 lines of deals.csv are not loaded, their number of fields "
                           "is not 3 (the first at line 3).");
}

TEST_F(ProjectLoad, TheEngineResolvesFieldPathAliasesThroughTheDocumentsTable) {
  const std::unique_ptr<TProject> project =
      OpenCsv("Close Date;Manager\n2023-02-01;Ann\n2023-02-02;Bob\n");
  // This is the document's own table, not a copy. The flag is switched again further down without
  // another load, and the engine's answer changes with it.
  TGridArrayWrapper& table = project->Documents().front()->GetDataObj();
  table.SetAliasIsFieldPath(true);
  project->SetIsSilentMode(true);
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  const TFinance& fin = project->Fin();
  // A copy of the pointer list; the index that the search returns refers to this list.
  const std::vector<TParameter*> columns(fin.Parameters());
  int index = -1;
  // A field path names its column by the words it is made of.
  ASSERT_TRUE(fin.FindParameterByAlias(columns, QStringLiteral("CloseDate"), index));
  EXPECT_EQ(columns[std::size_t(index)]->Name(), "Close Date");
  // A table whose aliases are no field paths takes the text as it stands.
  table.SetAliasIsFieldPath(false);
  EXPECT_FALSE(fin.FindParameterByAlias(columns, QStringLiteral("CloseDate"), index));
  // With field paths off, the text must equal the column's name, though letter case still does not
  // matter.
  EXPECT_TRUE(fin.FindParameterByAlias(columns, QStringLiteral("close date"), index));
}

TEST_F(ProjectLoad, LoadFinanceFromDocumentTakesTheTableAsItIs) {
  const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
  ASSERT_EQ(project->LoadFinanceFromDocument(project->Documents().front(), true),
            TFinStatus::FinOk);
  // The rating column is missing here because this call hands over the given table directly, while
  // UpdateFinance adds that column to its result.
  EXPECT_EQ(TableTitles(project->Fin().InitialData()), (QStringList{"Date", "Manager", "Amount"}));
  EXPECT_EQ(project->Fin().Timons().size(), 3u);
}

TEST_F(ProjectLoad, UpdateFinanceAdoptsTheCrmDocumentsCurrentReportTemplate) {
  TTemporarySettings settings;
  // Puts the account's cache into the fixture's temporary folder, so it is removed together with
  // that folder.
  settings->SetCachePath(FDir.path());
  const auto document = std::make_shared<TTestCrmDocument>(*settings);
  // The cache must be open before tables are created in it; the query then fills the document's
  // table from them.
  document->OpenAccountCache("portal");
  document->Cache().Exec("CREATE TABLE Deals(Date TEXT, Manager TEXT, Amount REAL);"
                         "INSERT INTO Deals VALUES ('2023-02-01', 'Ann', 10.5), "
                         "('2023-02-02', 'Bob', 7);");
  ASSERT_TRUE(document->ExecSQLAndFillGridArray("select * from Deals"));
  auto report = std::make_shared<TRLTReport>(FormatSettings());
  // These values are set on the template alone, so finding bars switched on in the project later
  // shows that the template was taken over.
  report->Project()->IsBars = true;
  report->Kernel()->ScoringFirst = true;
  report->IsFromFile = true;
  document->ReportTemplates().Templates().Add(report);
  // Adding a template does not by itself make it the one in use; the index selects it.
  document->ReportTemplates().SetTemplateIndex(0);

  // Loading the document into a project of another table takes no template.
  TProject other;
  other.AddDocument(document);
  // Loading directly leaves the project's own settings alone, although the same document with the
  // same chosen template is used.
  ASSERT_EQ(other.LoadFinanceFromDocument(document, true), TFinStatus::FinOk);
  EXPECT_FALSE(other.Fin().IsTemplate());
  EXPECT_FALSE(other.GetIsBars());

  TProject project;
  project.AddDocument(document);
  ASSERT_EQ(project.UpdateFinance(true), TFinStatus::FinOk);
  EXPECT_TRUE(project.Fin().IsTemplate());
  // These are comparisons of pointers: the project takes over the template's own objects and not
  // copies, so a change made through one is seen by the other.
  EXPECT_EQ(project.KDX(), report->Project());
  EXPECT_TRUE(project.GetIsBars());
  EXPECT_EQ(project.KdxFile()->Kernel(), report->Kernel());
  EXPECT_EQ(project.KdxFile()->Views(), report->Views());
  EXPECT_EQ(project.KdxFile()->DataSources(), report->DataSources());
  EXPECT_TRUE(project.KdxFile()->IsFromFile);
  EXPECT_EQ(project.Fin().Timons().size(), 2u);
}

TEST_F(ProjectLoad, ScoringOfACrmDocumentReadsItsFunnelAndRecordIds) {
  TTemporarySettings settings;
  settings->SetCachePath(FDir.path());
  const auto document = std::make_shared<TTestCrmDocument>(*settings);
  document->OpenAccountCache("portal");
  document->Cache().Exec(
      "CREATE TABLE Deals(ID INTEGER, Date TEXT, Status TEXT, Amount REAL);"
      "INSERT INTO Deals VALUES (501, '2023-02-01', 'Talks', 10), (502, '2023-02-02', 'Won', 7),"
      "(503, '2023-02-03', 'Talks', 4), (504, '2023-02-03', 'Waiting', 2);"
      "CREATE TABLE Statuses(name TEXT, sort INTEGER, Phase TEXT, color TEXT);"
      "INSERT INTO Statuses VALUES ('Talks', 20, 'Opened', '#00ff00'), ('Won', 90, 'Won', ''),"
      "('Waiting', 10, 'Opened', '');");
  // Reads the statuses, so it has to follow the creation of their table.
  document->SetStatusesFunnel();
  ASSERT_TRUE(document->ExecSQLAndFillGridArray("select ID, Date, Status, Amount from Deals"));
  TProject project;
  project.AddDocument(document);
  ASSERT_EQ(project.UpdateFinance(true), TFinStatus::FinOk);
  TFinance& fin = project.Fin();
  // The engine recognises the document as a CRM source during the load; its funnel and record ids
  // are what the scoring below relies on.
  EXPECT_EQ(fin.CrmDocument(), document.get());

  TKDXKernel& kernel = *project.KdxFile()->Kernel();
  kernel.Rating()->RatingType = TRatingType::SCORING;
  kernel.ScoringFirst = true;
  kernel.ScoringBaseProbability = 20;
  // The user's filters are read before the scoring runs, as the scoring adds filters of its own.
  // Those carry the AutoAdded mark, by which the loop below picks them out.
  fin.ReadUserFilters();
  fin.CalcScoring(nullptr);
  // The open status gets a filter of its own; the open one of sort 10 and the won one do not.
  QStringList made;
  for (const TKDXFilter& filter : project.KdxFile()->Filters()->All())
    if (filter.AutoAdded)
      made << filter.Name;
  EXPECT_EQ(made, QStringList({"Talks"}));
  QList<int32_t> ids;
  for (const TTimon& timon : fin.Timons())
    ids << fin.RowScoring(timon.Index).ID;
  // The ids come from the table's ID column and follow the order of the rows, so each row's
  // scoring keeps the record it belongs to.
  EXPECT_EQ(ids, QList<int32_t>({501, 502, 503, 504}));
}

TEST_F(ProjectLoad, CancelledOptionsLeaveAnEmptyEngine) {
  // The dialog runs but answers false, so the load stops after the columns were built and has to
  // take them away again.
  FOptions->Confirm = false;
  for (const bool noIniForm : {false, true}) {
    SCOPED_TRACE(noIniForm);
    const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
    project->SetNoIniForm(noIniForm);
    EXPECT_EQ(project->UpdateFinance(true), TFinStatus::FinSettingsCancel);
    EXPECT_TRUE(project->Fin().ParametersInitial().empty());
    EXPECT_EQ(project->Fin().InitialData().RowCount(), 0);
    // NewIniForm is set after a cancel only when the project was not told to do without that form.
    EXPECT_EQ(project->NewIniForm(), !noIniForm);
  }
}

TEST_F(ProjectLoad, ADocumentWithoutDataRowsIsReported) {
  TProject project;
  project.AddDocument(std::make_shared<TTitlesOnlyDocument>());
  EXPECT_EQ(project.UpdateFinance(true), TFinStatus::FinFatal);
  EXPECT_EQ(Messages(), QStringList{"Error: No data"});
  FDesktop->Messages.clear();
  EXPECT_EQ(project.LoadFinanceFromDocument(project.Documents().front(), true),
            TFinStatus::FinFatal);
  EXPECT_EQ(Messages(), QStringList{"Error: No data"});
  // The missing data is found before the options would be asked for, so the dialog has not run in
  // either call.
  EXPECT_TRUE(FOptions->Shown.empty());
}

TEST_F(ProjectLoad, AReloadedTableWithOtherColumnsIsLoadedAfreshWithTheOptions) {
  // Swapping the columns is among the cases because it leaves the set of names unchanged: the
  // order alone must also lead to a new configuration.
  const struct {
    const char* Case;
    QByteArray Text;
    QStringList Columns;
  } cases[] = {
      {"a column less",
       "Date;Amount\n2023-02-01;1\n2023-02-02;2\n2023-02-03;3\n",
       {"Date", "Amount", "Corvex Rating"}},
      {"a column more",
       "Date;Manager;City;Amount\n2023-02-01;Ann;X;1\n2023-02-02;Bob;Y;2\n2023-02-03;Eve;Z;3\n",
       {"Date", "Manager", "City", "Amount", "Corvex Rating"}},
      {"columns swapped",
       "Amount;Date;Manager\n1;2023-02-01;Ann\n2;2023-02-02;Bob\n3;2023-02-03;Eve\n",
       {"Amount", "Date", "Manager", "Corvex Rating"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    FOptions->Shown.clear();
    const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
    ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
    Write(QStringLiteral("deals.csv"), c.Text);
    ASSERT_TRUE(project->Reload(false));
    EXPECT_TRUE(project->NeedConfig());
    // The workspace loads again without asking for the options; the changed columns ask anew.
    EXPECT_EQ(project->UpdateFinance(false), TFinStatus::FinOk);
    // The first run belongs to the first load and the second to the changed columns, although
    // false was passed to the second UpdateFinance.
    EXPECT_EQ(FOptions->Shown.size(), 2u);
    EXPECT_EQ(ColumnNames(project->Fin()), c.Columns);
    EXPECT_EQ(project->Fin().Timons().size(), 3u);
    ASSERT_NE(project->Fin().ParameterMoney(), nullptr);
    EXPECT_EQ(project->Fin().ParameterMoney()->Name(), "Amount");
    // The amounts are read from the column's new position; in the swapped case that is the first
    // column and no longer the third.
    EXPECT_EQ(project->Fin().ParameterMoney()->Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  }
}

TEST_F(ProjectLoad, ColumnSettingsFollowTheAnalysedColumnsAndTheGridWidths) {
  const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
  TKDXColumnsList& list = *project->KdxFile()->ColumnsList();
  // "Old" names no column of the table, while "Manager" does. The first must end up hidden at the
  // end of the list, the second must be reused with a new width.
  for (const char* name : {"Old", "Manager"}) {
    auto element = std::make_shared<TKDXCN>();
    element->Name = QString::fromUtf8(name);
    element->Visible = true;
    element->Width = 10;
    list.Add(element);
  }
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  const std::vector<TParameter*>& analysed = project->Fin().Parameters();
  ASSERT_GE(analysed.size(), 3u);

  project->SaveColumnSettingAndCache({120, 80, 60});
  // The one extra element is "Old". "Manager" was already listed, and a second entry for it would
  // make the count too large.
  ASSERT_EQ(list.Count(), int(analysed.size()) + 1);
  for (int i = 0; i < int(analysed.size()); ++i) {
    SCOPED_TRACE(i);
    // The settings are put into the order of the analysed columns: Date gets 120 and Manager 80
    // instead of its earlier 10. The 60 is the last width passed and is not used, so the third
    // column gets 350.
    const TKDXCN& element = *list.Elements(i);
    EXPECT_EQ(element.Name, analysed[std::size_t(i)]->Name());
    EXPECT_TRUE(element.Visible);
    // The grid's last column is its filler: the columns from there on get the default width.
    EXPECT_EQ(element.Width, i == 0 ? 120 : i == 1 ? 80 : 350);
  }
  const TKDXCN& old = *list.Elements(list.Count() - 1);
  EXPECT_EQ(old.Name, "Old");
  // A setting without a column is kept with its own width but hidden, so nothing about it is lost.
  EXPECT_FALSE(old.Visible);
  EXPECT_EQ(old.Width, 10);
}

TEST_F(ProjectLoad, AReloadWithTheSameColumnsKeepsTheOptions) {
  const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  // The titles differ from the old ones in letter case only, which does not count as a change,
  // while the rows and their number are new.
  Write(QStringLiteral("deals.csv"), "date;MANAGER;Amount\n2023-03-01;Ann;5\n2023-03-02;Bob;6\n"
                                     "2023-03-03;Eve;7\n2023-03-04;Ann;8\n");
  ASSERT_TRUE(project->Reload(false));
  EXPECT_FALSE(project->NeedConfig());
  EXPECT_EQ(project->UpdateFinance(false), TFinStatus::FinOk);
  // Only the first load has asked. The columns chosen then are used again for the four new rows.
  EXPECT_EQ(FOptions->Shown.size(), 1u);
  EXPECT_EQ(project->Fin().Timons().size(), 4u);
  EXPECT_EQ(project->Fin().ParameterMoney()->Values(), (std::vector<double>{5, 6, 7, 8}));
}

TEST_F(ProjectLoad, ChangedColumnsWhoseOptionsAreCancelledLeaveAnEmptyEngine) {
  const std::unique_ptr<TProject> project = OpenCsv(DealsCsv);
  ASSERT_EQ(project->UpdateFinance(true), TFinStatus::FinOk);
  Write(QStringLiteral("deals.csv"), "Date;Amount\n2023-02-01;1\n2023-02-02;2\n2023-02-03;3\n");
  ASSERT_TRUE(project->Reload(false));
  FOptions->Confirm = false;
  EXPECT_EQ(project->UpdateFinance(false), TFinStatus::FinSettingsCancel);
  // The first load had succeeded, but its columns no longer fit the table, so the cancel empties
  // the engine instead of going back to them.
  EXPECT_TRUE(project->Fin().ParametersInitial().empty());
  EXPECT_TRUE(project->NewIniForm());
}

} // namespace
