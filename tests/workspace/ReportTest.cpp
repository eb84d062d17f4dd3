/*
 * Drives a real main window on a copy of the example project and checks what comes out of it:
 * clipboard text, CSV output, HTML reports and mail. The base fixture opens the window and keeps
 * its current frame. The derived ones add a CRM-like document, a second project tab or a local
 * mail server, and so call the base set-up first. Clipboard contents, messages and opened
 * addresses are read back from a recording desktop. Command tests go through one helper, which
 * first waits out the window's own start step. Several report tests also compare tabs, pane sizes
 * and the working view before and after, because building a report must not disturb the frame.
 */
#include "DataGridModel.h"
#include "EngineFixture.h"
#include "FakeSmtpServer.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "MainForm.h"
#include "Parameter.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "frmAnalyze.h"
#include "ovCommands.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"
#include "ovSettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The main window runs its start step this long after it is made.
constexpr int StartStepDelayMs = 500;

// The main window with the example project open.
class ReportTest : public WorkspaceTest {
protected:
  // The data sources and options are set before the window is made and the project opened.
  // SetTimeMoneyOptions returns the options it replaces, which are kept so that TearDown can put
  // them back for the next test.
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    FPreviousOptions = SetTimeMoneyOptions(FOptions);
    FForm = std::make_unique<TMainForm>(Settings(), CreateDocumentOpener(Settings()));
    // Answering No lets a changed document close without being saved and without a dialog that
    // would block the run. The counter lets a test tell whether the question came at all.
    FForm->SetAskSaveChanges([this](const QString&) {
      ++FAskedToSave;
      return QMessageBox::No;
    });
    FForm->resize(1200, 800);
    FForm->show();
    FForm->OpenFile(CopyExampleProject(Home()), true);
    // Casting to a reference throws std::bad_cast when the current frame is of another type, so
    // set-up fails here and not later on a null pointer.
    FFrame = &dynamic_cast<TFrameAnalyze&>(FForm->CurFrame());
  }
  // The window goes first, while the options and data sources it was made with are still in place.
  // FFrame points into the window and must not be used after this.
  void TearDown() override {
    FForm.reset();
    SetTimeMoneyOptions(FPreviousOptions);
    TDataManager::UnInitialize();
  }

  // This is the project's own view, apart from the stored ones in Views(). Reports have to hand it
  // back with its TabName unchanged.
  TKDXView& WorkingView() { return *FFrame->Project()->KdxFile()->View(); }

  // Runs the command of AArguments as a command-line run does.
  void RunCommand(const QStringList& AArguments) {
    // The command line and the registered commands outlive a test, so they are cleared on every
    // way out, including the early return of the ASSERT below.
    const auto reset = qScopeGuard([] {
      SetCommandLine({});
      SetCommands({});
    });
    // The window's start step, due half a second after the window is made, runs a given command
    // itself: it has run before the command line is set, or the command would run twice.
    const QDeadlineTimer startStepDone(StartStepDelayMs + 100);
    // The 600 ms count from this call, not from the making of the window, so the wait covers the
    // start step however long the set-up took. Events must be processed meanwhile, or the step's
    // timer would never fire.
    while (!startStepDone.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    // If the thread is held up until the deadline has passed, the loop can end with a due timer
    // still undelivered. This pass delivers it before the command line is set.
    QApplication::processEvents();
    RegisterCommands();
    SetCommandLine(AArguments);
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks.
    ASSERT_TRUE(CommandGiven());
    ExecuteCommand(*FForm);
  }

  std::shared_ptr<TfmTimeMoney> FOptions = std::make_shared<TfmTimeMoney>();
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
  // Being a member, it is in place before SetUp makes the window and stays until after TearDown
  // has destroyed it.
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TMainForm> FForm;
  // Owned by the window; valid from the end of SetUp until FForm is reset.
  TFrameAnalyze* FFrame = nullptr;
  int FAskedToSave = 0;
};

TEST_F(ReportTest, TheDataGridCopiesAsOneTextWithRecordLinesAndOnlyTheShownColumns) {
  FFrame->SetActiveTab(TAnalyzeTab::Data);
  auto* grid = FFrame->findChild<QTableView*>(QStringLiteral("grdData"));
  grid->setColumnHidden(3, true); // "Closed"
  // The copy is taken after the column is hidden, so the hidden column must be missing from it.
  FFrame->CopyActiveGrid();
  ASSERT_EQ(FDesktop->Clipboard.size(), 1u);
  const QString text = FDesktop->Clipboard.back().toString();
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // The text ends with a line break, so the split yields one empty piece at the end. With 3
  // records there are 4 lines with the header, the split gives 5 pieces, and 5 - 1 equals 3 + 1.
  EXPECT_EQ(lines.size() - 1, qsizetype(FFrame->Project()->Fin().InitialDataFiltered().size()) + 1);
  // The header names the shown columns in their shown order.
  QString header;
  const QHeaderView& columns = *grid->horizontalHeader();
  const auto& model = dynamic_cast<const TDataGridModel&>(*grid->model());
  // Walking by visual position and mapping back to the logical column gives the order on screen,
  // even where columns have been moved.
  for (int visual = 0; visual < columns.count(); ++visual) {
    const int logical = columns.logicalIndex(visual);
    // Logical column 0 holds the record's row number, as the cell copy at the end of this test
    // shows, and has no title in the copied header.
    if (logical > 0 && !grid->isColumnHidden(logical))
      header += model.ColumnParameter(logical)->Name() + u'\t';
  }
  EXPECT_EQ(lines.front(), header);
  EXPECT_FALSE(header.contains(QStringLiteral("Closed")));
  EXPECT_TRUE(header.contains(QStringLiteral("Manager\t")));
  // A tab follows each cell, the last one of a line too, so the final line ends with a tab before
  // its line break.
  EXPECT_TRUE(text.endsWith(QStringLiteral("\t\r\n")));

  grid->setCurrentIndex(grid->model()->index(0, 0));
  FFrame->CopyCell();
  // The filtered list holds row numbers of the unfiltered data, so its first entry is the number
  // shown in the first grid row, not necessarily 0.
  const int32_t firstRow = FFrame->Project()->Fin().InitialDataFiltered().front();
  EXPECT_EQ(FDesktop->Clipboard.back().toString(), QString::number(firstRow));
}

// The example's document as a CRM source would answer: its "ID" column has a record address.
class TCrmLikeDocument final : public IDocument {
public:
  // Takes a share of the wrapped document, which therefore lives at least as long as the wrapper.
  // Calls are forwarded to it, except the address lookup.
  explicit TCrmLikeDocument(std::shared_ptr<IDocument> ADocument)
      : FDocument(std::move(ADocument)) {}
  QString ClassName() const override { return FDocument->ClassName(); }
  QString GetName() const override { return FDocument->GetName(); }
  QString GetFullPath() const override { return FDocument->GetFullPath(); }
  const TStringTable& GetData() const override { return FDocument->GetData(); }
  TGridArrayWrapper& GetDataObj() override { return FDocument->GetDataObj(); }
  TOvFieldTypes& GetColumnTypes() override { return FDocument->GetColumnTypes(); }
  bool GetIsShowDialog() const override { return FDocument->GetIsShowDialog(); }
  void SetIsShowDialog(bool AValue) override { FDocument->SetIsShowDialog(AValue); }
  bool GetIsFile() const override { return FDocument->GetIsFile(); }
  bool Reload() override { return FDocument->Reload(); }
  QString GetTypeName() const override { return FDocument->GetTypeName(); }
  bool LoadFromFile(const QString& AFileName) override {
    return FDocument->LoadFromFile(AFileName);
  }
  bool SilentLoad() override { return FDocument->SilentLoad(); }
  // Only column 0 has an address; for others AUrl stays untouched and the result is false. The
  // address is a pattern: %d is where the identifier goes, so 17 ends up as "details/17/". The
  // value passed in is not used here.
  bool TryPKColumnValueToUrl(int AColumn, int64_t, QString& AUrl) override {
    if (AColumn != 0)
      return false;
    AUrl = QStringLiteral("https://crm.example/crm/deal/details/%d/");
    return true;
  }
  const QStringList& GetLoadWarnings() const override { return FDocument->GetLoadWarnings(); }

private:
  std::shared_ptr<IDocument> FDocument;
};

// The data tab of the example as a CRM source gives it; FId is its first row's identifier.
class ReportCrmTest : public ReportTest {
protected:
  void SetUp() override {
    ReportTest::SetUp();
    TProject& project = *FFrame->Project();
    // The wrapper is built around the project's first document, so the data stays that of the
    // example and just the address lookup differs.
    project.AddDocument(std::make_shared<TCrmLikeDocument>(project.Documents().front()));
    FFrame->SetActiveTab(TAnalyzeTab::Data);
    const TFinance& fin = project.Fin();
    // The first filtered entry is a row number of InitialData, and column 0 of that row is the
    // identifier. At least one record has to pass the filter for front() to be valid.
    FId = fin.InitialData().CellText(fin.InitialDataFiltered().front(), 0);
  }

  QString FId;
};

TEST_F(ReportCrmTest, ACrmIdentifierCopiesAsARecordLinkAndIsSavedAsItsNumber) {
  const QString& id = FId;
  // For identifier 17 the formula has the address ending in "details/17/" as its first argument
  // and "17" as its second, separated by a semicolon.
  const QString link =
      "=HYPERLINK(\"https://crm.example/crm/deal/details/" + id + "/\"; \"" + id + "\")";
  FFrame->CopyActiveGrid();
  ASSERT_EQ(FDesktop->Clipboard.size(), 1u);
  // The identifier may stand first in its line, after a line break, or further on, after a tab;
  // both places are accepted.
  EXPECT_TRUE(FDesktop->Clipboard.back().toString().contains("\r\n" + link + u'\t') ||
              FDesktop->Clipboard.back().toString().contains(u'\t' + link + u'\t'));
  // Formulas are off from here to the end of the test, so the same grid now has to give the bare
  // identifier.
  const THyperlinkFormulasScope csv(false);
  const QString saved = FFrame->ActiveGridToString({u';', true});
  EXPECT_FALSE(saved.contains(QStringLiteral("HYPERLINK")));
  EXPECT_TRUE(saved.contains(u';' + id + u';') || saved.contains("\r\n" + id + u';'));
}

TEST_F(ReportCrmTest, TheCsvCommandWritesTheActiveTableWithPlainIdentifiersAndCloses) {
  const QString& id = FId;
  const TFinance& fin = FFrame->Project()->Fin();
  const QString output = Home() + QStringLiteral("/out.csv");
  // The unsaved change makes closing raise the save question, which the fixture answers with No
  // and counts once.
  FFrame->SetNeedSave(true);
  RunCommand({FFrame->DocumentName(), QStringLiteral("-SaveToCsv"), output});
  EXPECT_EQ(FAskedToSave, 1);
  // Closing only hides the window: FForm still owns it, so it can be asked after the command.
  EXPECT_FALSE(FForm->isVisible());
  // The file has plain identifiers, yet formulas must be on again afterwards, or later clipboard
  // copies would lose their links.
  EXPECT_TRUE(UseHyperlinkFormulas());
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The command writes in the system's local 8-bit encoding, so the bytes are decoded the same
  // way.
  const QString text = QString::fromLocal8Bit(file.readAll());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.size() - 1, qsizetype(fin.InitialDataFiltered().size()) + 1);
  EXPECT_TRUE(lines.back().isEmpty());
  EXPECT_TRUE(lines.front().contains(QStringLiteral("Manager;")));
  EXPECT_TRUE(text.contains("\r\n" + id + u';') || text.contains(u';' + id + u';'));
  EXPECT_FALSE(text.contains(QStringLiteral("HYPERLINK")));
  EXPECT_FALSE(text.contains(u'\t'));
}

TEST_F(ReportTest, TheCsvCommandWithoutAnOutputFileWritesNothingAndStillCloses) {
  const QStringList files = QDir(Home()).entryList(QDir::Files);
  // The command is recognised with a slash in lower case here and with a dash in mixed case in the
  // test above. With no third argument there is no output name, and the unchanged file list shows
  // that none was made up.
  RunCommand({FFrame->DocumentName(), QStringLiteral("/savetocsv")});
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_EQ(QDir(Home()).entryList(QDir::Files), files);
}

TEST_F(ReportTest, CopyingAHintWhileNoneIsShownLeavesTheClipboardAlone) {
  FFrame->CopyHint();
  EXPECT_TRUE(FDesktop->Clipboard.empty());
}

TEST_F(ReportTest, TheCurrentViewsReportLeavesTheFrameAndItsWorkingViewAsTheyWere) {
  FFrame->SetActiveTab(TAnalyzeTab::Data);
  // Cleared first, so that a flag found set at the end can only come from the report.
  FFrame->SetNeedSave(false);
  // The second argument selects the current view alone; false takes the stored views one after
  // another.
  const QString html = FForm->BuildHtmlReport({}, true);
  EXPECT_TRUE(
      html.startsWith(QStringLiteral("<!DOCTYPE html> <html> <head><meta charset=\"utf-8\">")));
  EXPECT_TRUE(html.contains(QStringLiteral("700px;\">Deals </span>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<th style=")));
  EXPECT_FALSE(html.contains(QStringLiteral("HYPERLINK")));
  EXPECT_TRUE(html.endsWith(QStringLiteral("</body> </html>")));
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Data);
  EXPECT_EQ(WorkingView().TabName, QStringLiteral("tbData"));
  EXPECT_FALSE(FFrame->NeedSave());
}

TEST_F(ReportTest, TheMailedReportTakesEveryViewAndNamesTheFirstEvaluation) {
  FFrame->SetActiveTab(TAnalyzeTab::Kanban);
  const QString html = FForm->BuildHtmlReport({}, false);
  EXPECT_TRUE(html.contains(QStringLiteral("<b>Managers </b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<b>Sources </b>")));
  EXPECT_TRUE(html.contains(QStringLiteral("Project file: Deals.kdx")));
  // Going through the views may switch the frame's tab, so the tab and the working view's matching
  // name are both checked for their return.
  EXPECT_EQ(FFrame->ActiveTab(), TAnalyzeTab::Kanban);
  EXPECT_EQ(WorkingView().TabName, QStringLiteral("tbFullPivot"));
}

TEST_F(ReportTest, AChartViewsPictureIsTakenAtTheReportsSizeAndTheSizesComeBack) {
  auto* tabsSplitter = FFrame->findChild<QSplitter*>(QStringLiteral("Splitter1"));
  auto* chartSplitter = FFrame->findChild<QSplitter*>(QStringLiteral("Splitter2"));
  // The panes have no size until the window has been laid out. value(1) gives 0 for a list that is
  // too short, so the condition can be evaluated at any moment.
  ASSERT_TRUE(ProcessEventsUntil([&] { return tabsSplitter->sizes().value(1) > 0; }));
  // The sizes a report without a picture leaves.
  FForm->BuildHtmlReport({}, false);
  const QList<int> tabs = tabsSplitter->sizes();
  const QList<int> chart = chartSplitter->sizes();
  TKDXViews& views = *FFrame->Project()->KdxFile()->Views();
  // Item() counts from 0, so index 1 below needs at least two views.
  ASSERT_GT(views.Count(), 1);
  views.Item(1)->Trigger()->ShowType = TRobotShowType::Chart;
  std::vector<QList<int>> grabbedAt;
  // Replaces the taking of the chart picture and notes the pane sizes at that very moment. They
  // cannot be seen afterwards, since the report has put the old ones back by then.
  FFrame->SetReportPicture([&] {
    grabbedAt.push_back(tabsSplitter->sizes());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture;
  });
  const QString html = FForm->BuildHtmlReport({}, false);
  // Just one view was turned into a chart, so exactly one picture is expected.
  ASSERT_EQ(grabbedAt.size(), 1u);
  EXPECT_NE(grabbedAt.front(), tabs);
  EXPECT_GE(grabbedAt.front().value(1), TFrameAnalyze::ChartMinSize);
  EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,")));
  EXPECT_EQ(tabsSplitter->sizes(), tabs);
  EXPECT_EQ(chartSplitter->sizes(), chart);
}

TEST_F(ReportTest, AProjectsOnlyViewGivesTheMailedReportItsTableAsTheFrameShowsIt) {
  TKDXViews& views = *FFrame->Project()->KdxFile()->Views();
  // Deleting from the end leaves the first view at index 0: with four views, 3, 2 and 1 go in
  // turn.
  while (views.Count() > 1)
    views.Delete(views.Count() - 1);
  FFrame->SetActiveTab(TAnalyzeTab::Ratios);
  int tabChanges = 0;
  // Counting the signals also catches a switch there and back, which comparing the tab before and
  // after would miss.
  QObject::connect(FFrame->findChild<QTabWidget*>(QStringLiteral("TabControl1")),
                   &QTabWidget::currentChanged, [&tabChanges] { ++tabChanges; });
  const QString html = FForm->BuildHtmlReport({}, false);
  // The view is not loaded: the Ratios table stands, without a title or an evaluation block.
  EXPECT_EQ(tabChanges, 0);
  EXPECT_EQ(html.count(QStringLiteral("<table")), 1);
  EXPECT_FALSE(html.contains(QStringLiteral("Project file:")));
  EXPECT_FALSE(html.contains(views.Item(0)->Name + QStringLiteral(" <br/>")));
  EXPECT_TRUE(html.endsWith(QStringLiteral("</table>\r\n <br/>\r</body> </html>")));
}

// What a report must leave as it found it: the document tab, each frame's tab and the pane sizes
// of every splitter of the window.
struct TWindowLayout {
  // -1 is what QTabWidget reports when it has no current page.
  int DocumentTab = -1;
  std::vector<TAnalyzeTab> FrameTabs;
  std::vector<QList<int>> Splitters;

  // Compares the fields one by one, so two layouts are equal only when the splitters were also
  // gathered in the same order.
  bool operator==(const TWindowLayout&) const = default;
  // GoogleTest finds this function by its argument type and uses it to print both layouts when a
  // comparison fails.
  friend void PrintTo(const TWindowLayout& ALayout, std::ostream* AOut) {
    *AOut << "document tab " << ALayout.DocumentTab << ", frame tabs";
    for (const TAnalyzeTab tab : ALayout.FrameTabs)
      *AOut << ' ' << int(tab);
    *AOut << ", splitters";
    for (const QList<int>& sizes : ALayout.Splitters) {
      *AOut << " {";
      for (const int size : sizes)
        *AOut << ' ' << size;
      *AOut << " }";
    }
  }
};

struct TReportLayoutCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores. The cases below are filled by position: reordering the fields would silently
  // change their meaning.
  const char* Name;
  bool OnlyCurrent;
  // The second view shows a chart, so the report takes its picture at the report's size.
  bool ChartView;
  // Taking the picture raises.
  bool PictureFails;
};

// Two example projects in two document tabs of a window at its own size, the first one active on
// its board. Each frame has shown every page once: a page never shown has no sizes yet.
class ReportLayoutTest : public ReportTest,
                         public ::testing::WithParamInterface<TReportLayoutCase> {
protected:
  // A failed ASSERT in here makes GoogleTest skip the test body, so the body can rely on both
  // frames.
  void SetUp() override {
    ReportTest::SetUp();
    QDir(Home()).mkpath(QStringLiteral("second"));
    ASSERT_TRUE(FForm->OpenFile(CopyExampleProject(Home() + QStringLiteral("/second")), true));
    FSecond = &dynamic_cast<TFrameAnalyze&>(FForm->CurFrame());
    ASSERT_NE(FSecond, FFrame);
    // The order matters: the first project comes last and so stays the active tab, and Kanban
    // comes last in the inner loop, which leaves it on its board.
    for (TFrameAnalyze* frame : {FSecond, FFrame}) {
      // The pages of the tab control are the frames' parent widgets, not the frames themselves.
      Tabs().setCurrentWidget(frame->parentWidget());
      for (const TAnalyzeTab tab : {TAnalyzeTab::Ratios, TAnalyzeTab::Data, TAnalyzeTab::Kanban}) {
        frame->SetActiveTab(tab);
        // The page just shown gets its layout while it is still visible, before the next switch
        // hides it.
        QCoreApplication::processEvents();
      }
    }
    // The two frames now stand on different tabs, so a report that mixed them up would be noticed.
    FSecond->SetActiveTab(TAnalyzeTab::Data);
    QCoreApplication::processEvents();
  }

  QTabWidget& Tabs() { return *FForm->findChild<QTabWidget*>(QStringLiteral("tbcAnalyze")); }

  // Frames are listed in a fixed order, and findChildren also reaches nested splitters. Two
  // results can be compared as long as no splitter is added or removed between them.
  TWindowLayout Layout() {
    TWindowLayout layout;
    layout.DocumentTab = Tabs().currentIndex();
    for (const TFrameAnalyze* frame : {FFrame, FSecond})
      layout.FrameTabs.push_back(frame->ActiveTab());
    for (const QSplitter* splitter : FForm->findChildren<QSplitter*>())
      layout.Splitters.push_back(splitter->sizes());
    return layout;
  }

  TFrameAnalyze* FSecond = nullptr;
};

TEST_P(ReportLayoutTest, TheReportLeavesTheTabsAndEverySplitterAsItFoundThem) {
  const TReportLayoutCase& test = GetParam();
  for (TFrameAnalyze* frame : {FFrame, FSecond}) {
    if (test.ChartView)
      frame->Project()->KdxFile()->Views()->Item(1)->Trigger()->ShowType = TRobotShowType::Chart;
    // The return type has to be written out: a body that only throws would otherwise be deduced as
    // void and not fit a function that returns a picture.
    if (test.PictureFails)
      frame->SetReportPicture([]() -> QImage { throw std::runtime_error("no picture"); });
  }
  // Taken after the views are changed, so the comparison covers the report alone.
  const TWindowLayout before = Layout();
  // The exception must reach the caller, and the layout has to be restored on that way out as
  // well.
  if (test.PictureFails)
    EXPECT_THROW(FForm->BuildHtmlReport({}, test.OnlyCurrent), std::runtime_error);
  else
    FForm->BuildHtmlReport({}, test.OnlyCurrent);
  EXPECT_EQ(Layout(), before);
  // Nor does a layout the report left pending change them afterwards.
  QCoreApplication::processEvents();
  EXPECT_EQ(Layout(), before);
}

// The failing case also needs its chart flag set: without a chart no picture is taken and nothing
// would raise.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportLayoutTest,
    ::testing::Values(TReportLayoutCase{"CurrentView", true, false, false},
                      TReportLayoutCase{"EveryView", false, false, false},
                      TReportLayoutCase{"EveryViewWithAChart", false, true, false},
                      TReportLayoutCase{"AFailingPicture", false, true, true}),
    [](const ::testing::TestParamInfo<TReportLayoutCase>& AInfo) { return AInfo.param.Name; });

TEST_F(ReportTest, TheReportOpensFromAPrivateFolder) {
  FForm->OpenReportInBrowser(true);
  ASSERT_EQ(FDesktop->OpenedUrls.size(), 1u);
  const QString fileName = FDesktop->OpenedUrls.front().toLocalFile();
  EXPECT_EQ(QFileInfo(fileName).fileName(), QStringLiteral("CorvexReport.html"));
  // The permissions checked are those of the folder: the inner path() cuts the file name off
  // first.
  EXPECT_FALSE(QFileInfo(QFileInfo(fileName).path()).permissions() & QFile::ReadOther);
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("<!DOCTYPE html>"));
}

TEST_F(ReportTest, MailNeedsItsSettings) {
  EXPECT_FALSE(FForm->SendReportByMail(true, QStringLiteral("anna@example.org"), {}));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_TRUE(FDesktop->Messages.front().Text.contains(GlobalStrings.SetUpEmail));
}

class ReportMailTest : public ReportTest {
protected:
  // One set of certificates serves all tests of this fixture; it is made before the first and
  // released after the last.
  static void SetUpTestSuite() { Certificates = std::make_unique<TTestCertificates>(); }
  static void TearDownTestSuite() { Certificates.reset(); }

  // Has to run before a send. The server is created first because its port goes into the settings,
  // and the CA file lets the client accept the server's certificate.
  void UseServer(TFakeSmtpServer::TMode AMode, bool APassThrough) {
    Server =
        std::make_unique<TFakeSmtpServer>(AMode, Certificates->ServerCert, Certificates->ServerKey);
    Settings().SetHost(QStringLiteral("127.0.0.1"));
    Settings().SetPort(Server->Port());
    Settings().SetEMail(QStringLiteral("reports@example.org"));
    Settings().SetPassword(QStringLiteral("mail-Pa55word"));
    Settings().SetPassThrough(APassThrough);
    FForm->SetMailCaFile(Certificates->CaFile);
  }

  static inline std::unique_ptr<TTestCertificates> Certificates;
  // Destroyed with the fixture, after TearDown has already removed the window that talks to it.
  std::unique_ptr<TFakeSmtpServer> Server;
};

TEST_F(ReportMailTest, TheReportGoesToTheRecipientsTheUserEnters) {
  UseServer(TFakeSmtpServer::TMode::ImplicitTls, false);
  // The answer is laid down beforehand because the question is asked inside the send call.
  FDesktop->AnswerInput(QStringLiteral("anna@example.org; boris@example.net"));
  bool sent = false;
  {
    // The clock is fixed only while the mail is made. The check below stops before the time zone,
    // which depends on the machine.
    const TClockGuard clock(FixtureDate(QStringLiteral("2026-03-01T09:30")));
    sent = FForm->SendReportByMail(false, {}, QStringLiteral("Weekly"));
  }
  EXPECT_TRUE(sent);
  const TFakeSmtpServer::TRecord record = Server->Record();
  EXPECT_TRUE(record.Data.startsWith("Date: 01 Mar 2026 09:30:00 ")) << record.Data.left(60).data();
  EXPECT_EQ(record.Recipients, QStringList({"anna@example.org", "boris@example.net"}));
  EXPECT_TRUE(record.Data.contains("\r\nSubject: Weekly "));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages.front().Text, GlobalStrings.EMailsSuccess);
}

TEST_F(ReportMailTest, TheSubjectIsTheHeaderAndTheFirstEvaluationOfTheReport) {
  UseServer(TFakeSmtpServer::TMode::ImplicitTls, false);
  const QString html = FForm->BuildHtmlReport({}, false);
  // Captures the text of the first matching span up to the next tag. Without a match the capture
  // is empty, which the ASSERT turns into a clear failure.
  static const QRegularExpression evaluation(QStringLiteral("margin-left: 5px;\">([^<]+)</span>"));
  const QString first = evaluation.match(html).captured(1);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_TRUE(
      FForm->SendReportByMail(true, QStringLiteral("anna@example.org"), QStringLiteral("Weekly")));
  // Header and evaluation are joined by one space: "Weekly" and an evaluation of "12" give "Weekly
  // 12", with the line break right after it.
  EXPECT_TRUE(Server->Record().Data.contains("\r\nSubject: Weekly " + first.toUtf8() + "\r\n"))
      << Server->Record().Data.left(300).data();
}

TEST_F(ReportMailTest, AFailedSendIsReportedWithItsReasonAndNoPassword) {
  UseServer(TFakeSmtpServer::TMode::PlainNoStartTls, true);
  EXPECT_FALSE(FForm->SendReportByMail(true, QStringLiteral("anna@example.org"), {}));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages.front().Kind, TMessageKind::mkError);
  EXPECT_TRUE(FDesktop->Messages.front().Text.startsWith(GlobalStrings.EMailsError + u'\n'));
  EXPECT_FALSE(FDesktop->Messages.front().Text.contains(QStringLiteral("mail-Pa55word")));
  // The server offers no encryption here, so the send has to stop before the password goes out.
  EXPECT_TRUE(Server->Record().AuthPassword.isEmpty());
}

TEST_F(ReportMailTest, TheMailCommandSendsSilentlyAndClosesWithoutAskingToSave) {
  UseServer(TFakeSmtpServer::TMode::ImplicitTls, false);
  FFrame->SetNeedSave(true);
  RunCommand({FFrame->DocumentName(), QStringLiteral("/sendemail"),
              QStringLiteral("anna@example.org;boris@example.net"), QStringLiteral("Weekly")});
  EXPECT_TRUE(FForm->CommandSucceeded());
  EXPECT_EQ(Server->Record().Recipients, QStringList({"anna@example.org", "boris@example.net"}));
  EXPECT_TRUE(Server->Record().Data.contains("\r\nSubject: Weekly "));
  EXPECT_TRUE(FDesktop->Messages.empty());
  // The CSV command, with the same unsaved change, asks once; this one must not ask, and it shows
  // no success message either.
  EXPECT_EQ(FAskedToSave, 0);
  EXPECT_FALSE(FForm->isVisible());
}

TEST_F(ReportMailTest, AMailCommandWhoseMailDidNotGoFails) {
  UseServer(TFakeSmtpServer::TMode::PlainNoStartTls, true);
  RunCommand(
      {FFrame->DocumentName(), QStringLiteral("/sendemail"), QStringLiteral("anna@example.org")});
  EXPECT_FALSE(FForm->CommandSucceeded());
  // A failure is shown even in a command run, and the window still closes.
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages.front().Kind, TMessageKind::mkError);
  EXPECT_FALSE(FForm->isVisible());
}

TEST_F(ReportMailTest, CancellingTheRecipientsSendsNothing) {
  UseServer(TFakeSmtpServer::TMode::ImplicitTls, false);
  // An empty optional stands for a cancelled question, as opposed to an empty text. The server
  // must then not see a single command.
  FDesktop->AnswerInput(std::nullopt);
  EXPECT_FALSE(FForm->SendReportByMail(false, {}, {}));
  EXPECT_TRUE(Server->Record().Commands.isEmpty());
  EXPECT_TRUE(FDesktop->Messages.empty());
}

} // namespace
