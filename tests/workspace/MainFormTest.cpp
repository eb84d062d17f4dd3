/*
 * Drives a main window through the shared workspace fixture and checks its tabs, its ribbon, its
 * stored settings, the questions asked on closing and the ways a file name reaches it. Documents
 * are mostly fakes handed straight to the window, or requests recorded in FOpened; the last two
 * tests use the program's own opener and collect its messages. Settings, commands and the command
 * line have to be in place before a test first calls Form(), because the window takes them up at
 * its start. Work that the window defers is awaited with ProcessEventsUntil.
 */
#include "MainForm.h"

#include "OpenedProjectTest.h"
#include "OvApplication.h"
#include "RecordingDesktop.h"
#include "TabItemClose.h"
#include "WorkspaceTestSupport.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <deque>
#include <gtest/gtest.h>

namespace {

const QString Caption =
    QStringLiteral("Any questions? Write us at support@corvex-analytics.com - Corvex");

// Records the errors that reach the application's handler.
class TScopedErrorRecorder {
public:
  // The handler belongs to the application and captures this object's address, so the recorder has
  // to live as long as errors may arrive.
  TScopedErrorRecorder() {
    TOvApplication::SetExceptionHandler([this](const QString&, const std::exception& AException) {
      Errors.push_back(QString::fromUtf8(AException.what()));
    });
  }
  // This installs an empty handler and does not bring back an earlier one, so two recorders must
  // not overlap.
  ~TScopedErrorRecorder() { TOvApplication::SetExceptionHandler({}); }
  // A copy would not be the object the handler writes to, and its destructor would clear the
  // handler while the first recorder still needs it.
  TScopedErrorRecorder(const TScopedErrorRecorder&) = delete;
  TScopedErrorRecorder& operator=(const TScopedErrorRecorder&) = delete;

  std::vector<QString> Errors;
};

class MainFormTest : public WorkspaceTest {
protected:
  // The search covers nested children and goes by object name and type. It gives null when nothing
  // matches, and the callers use the result unchecked, so renaming a widget in the form means
  // changing the name here too.
  template <typename T> T* Child(const char* AName) {
    return Form().findChild<T*>(QString::fromUtf8(AName));
  }
  QTabWidget& Ribbon() { return *Child<QTabWidget>("tbcMenu"); }
  QTabWidget& Tabs() { return *Child<QTabWidget>("tbcAnalyze"); }
  // The tab's own visibility is asked, not the page's: a page that is not the current one is a
  // hidden widget even while its tab is shown.
  bool RibbonTabVisible(const char* APage) {
    return Ribbon().isTabVisible(Ribbon().indexOf(Child<QWidget>(APage)));
  }
  // Null for an index out of range or for a page of another class.
  TTabItemClose* Tab(int AIndex) { return qobject_cast<TTabItemClose*>(Tabs().widget(AIndex)); }

  // Opens a fake document and answers its frame.
  TFakeFrame& Open(const QString& AFullName, bool ANeedSave = false) {
    // The reference has to be taken before the move, because the window then owns the frame and
    // the local pointer is empty.
    auto frame = std::make_unique<TFakeFrame>(AFullName, ANeedSave);
    TFakeFrame& result = *frame;
    Form().DocumentLoaded(std::move(frame));
    return result;
  }

  // The close query answers from the script and records the questions.
  void Answer(std::deque<QMessageBox::StandardButton> AAnswers) {
    // Each question uses up one answer from the front. Calling front() on an empty deque is
    // undefined, so a test must script at least as many answers as it causes questions.
    FAnswers = std::move(AAnswers);
    Form().SetAskSaveChanges([this](const QString& AText) {
      FQuestions.push_back(AText);
      const QMessageBox::StandardButton answer = FAnswers.front();
      FAnswers.pop_front();
      return answer;
    });
  }

  // Reads the ini file by its path, not through the Settings() object. An absent key gives an
  // invalid QVariant, whose toInt() is 0.
  QVariant Stored(const char* AKey) {
    return QSettings(Home() + QStringLiteral("/.config/Corvex/Corvex.ini"), QSettings::IniFormat)
        .value(QString::fromUtf8(AKey));
  }

  std::deque<QMessageBox::StandardButton> FAnswers;
  std::vector<QString> FQuestions;
};

TEST_F(MainFormTest, StartsWithOnlyThePlusTabAndTheHelpRibbon) {
  Form().show();
  EXPECT_EQ(Form().windowTitle(), Caption);
  EXPECT_EQ(Form().minimumSize(), QSize(700, 400));
  ASSERT_EQ(Tabs().count(), 1);
  EXPECT_EQ(Tabs().tabText(0), QStringLiteral("+"));
  EXPECT_FALSE(Tabs().tabBar()->isVisible());
  EXPECT_FALSE(RibbonTabVisible("tbMain"));
  EXPECT_FALSE(RibbonTabVisible("tbScoring"));
  EXPECT_FALSE(RibbonTabVisible("tbChart"));
  EXPECT_FALSE(RibbonTabVisible("tbRobot"));
  EXPECT_TRUE(RibbonTabVisible("tbHelp"));
  EXPECT_EQ(Ribbon().currentWidget(), Child<QWidget>("tbHelp"));
  EXPECT_FALSE(Child<QWidget>("UISelectView")->isVisible());
  EXPECT_FALSE(Child<QWidget>("btRaiseException")->isVisible());
  EXPECT_FALSE(Child<QWidget>("sbMainRibbon")->isEnabled());
  // A try block instead of EXPECT_THROW, so that the message can be compared as well. FAIL()
  // leaves the test if nothing is thrown.
  try {
    Form().CurFrame();
    FAIL() << "a current frame without documents";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Не выбран документ!"));
  }
}

TEST_F(MainFormTest, DocumentTabShowsTheRibbonAndNamesTheCaption) {
  Form().show();
  TFakeFrame& frame = Open(QStringLiteral("/data/Deals.kdx"));
  // The document goes in front of the plus tab: index 0 is the document and index 1 the plus tab,
  // which makes two.
  ASSERT_EQ(Tabs().count(), 2);
  EXPECT_EQ(Tabs().currentIndex(), 0);
  EXPECT_EQ(Tabs().tabText(0), QStringLiteral("Deals.kdx"));
  EXPECT_EQ(Tabs().tabToolTip(0), QStringLiteral("/data/Deals.kdx"));
  EXPECT_TRUE(Tabs().tabBar()->isVisible());
  EXPECT_EQ(&Form().CurFrame(), &frame);
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Deals.kdx - ") + Caption);
  EXPECT_TRUE(RibbonTabVisible("tbMain"));
  EXPECT_TRUE(RibbonTabVisible("tbScoring"));
  EXPECT_TRUE(RibbonTabVisible("tbChart"));
  EXPECT_EQ(Ribbon().currentWidget(), Child<QWidget>("tbMain"));
  EXPECT_TRUE(Child<QWidget>("sbMainRibbon")->isEnabled());

  // Selecting the plus tab counts as having no document, even though the document stays open at
  // index 0.
  Tabs().setCurrentIndex(1);
  EXPECT_EQ(Form().windowTitle(), Caption);
  EXPECT_FALSE(RibbonTabVisible("tbMain"));
  EXPECT_THROW(Form().CurFrame(), Exception);
}

TEST_F(MainFormTest, ClosedTabLeavesThePlusTabAlone) {
  Form().show();
  Open(QStringLiteral("/data/a.kdx"));
  // The frame was opened with nothing to save, so no answer needs to be scripted.
  ASSERT_TRUE(Tab(0)->Close());
  EXPECT_EQ(Tabs().count(), 1);
  EXPECT_EQ(Tabs().currentWidget(), Child<QWidget>("tbStarter"));
  EXPECT_FALSE(Tabs().tabBar()->isVisible());
  EXPECT_FALSE(RibbonTabVisible("tbMain"));
  EXPECT_EQ(Form().windowTitle(), Caption);
  EXPECT_THROW(Form().CurFrame(), Exception);
}

TEST_F(MainFormTest, RibbonCollapsesToItsTabRowAndTheStateIsStored) {
  Form().show();
  // Nothing is stored yet, so this is the default: the ribbon starts collapsed.
  EXPECT_TRUE(Form().HideMenu());
  auto* toggle = Child<QPushButton>("UIHideMenu");
  // The button names what a click will do, not the present state, so a collapsed ribbon offers to
  // show the menu.
  EXPECT_EQ(toggle->text(), GlobalStrings.ShowMenu);
  EXPECT_EQ(Child<QWidget>("layMenu")->height(), Ribbon().tabBar()->sizeHint().height() + 1);
  toggle->click();
  EXPECT_FALSE(Form().HideMenu());
  EXPECT_EQ(toggle->text(), GlobalStrings.HideMenu);
  EXPECT_EQ(Child<QWidget>("layMenu")->height(), 120);
  ReopenSettings();
  EXPECT_EQ(Stored("Common/HideMenu").toInt(), 0);
  EXPECT_FALSE(Form().HideMenu());
}

TEST_F(MainFormTest, TutorialCountersAreReadAtStartAndWrittenAtClose) {
  QSettings& ini = Settings().Ini();
  ini.setValue(QStringLiteral("Common/MissedTutorsShownCount"), 3);
  ini.setValue(QStringLiteral("Common/DrillCutShown"), 1);
  // Called just to build the window, which must happen after the two values above are written.
  Form();
  EXPECT_EQ(MissedTutorsShownCount(), 3);
  EXPECT_EQ(DrillCutShown(), 1);
  // The tutorial overlay changes them while the window is open.
  MissedTutorsShownCount() = 10;
  // Both functions return references, so these assignments change the counters themselves. The
  // stored values must become 10 and 0, not the 3 and 1 read at the start.
  DrillCutShown() = 0;
  ReopenSettings();
  EXPECT_EQ(Stored("Common/MissedTutorsShownCount").toInt(), 10);
  EXPECT_EQ(Stored("Common/DrillCutShown").toInt(), 0);
}

TEST_F(MainFormTest, WithoutAStoredWidthTheWindowOpensMaximised) {
  // 0 is the state a normal window stores, so the missing width alone must be what makes the
  // window maximised.
  Settings().Ini().setValue(QStringLiteral("Common/State"), 0);
  EXPECT_TRUE(Form().windowState() & Qt::WindowMaximized);
}

TEST_F(MainFormTest, StoredNormalWindowComesBackWithItsRectangle) {
  // With no stored width the window would open maximised, so it is made normal before it gets a
  // rectangle to remember.
  Form().setWindowState(Qt::WindowNoState);
  Form().show();
  // 900 by 600 lies above the minimum size of 700 by 400, so the window can take this rectangle
  // unchanged.
  Form().setGeometry(40, 50, 900, 600);
  ReopenSettings();
  EXPECT_EQ(Stored("Common/State").toInt(), 0);
  EXPECT_EQ(Stored("Common/Width").toInt(), 900);
  EXPECT_EQ(Form().windowState() & Qt::WindowMaximized, 0);
  EXPECT_EQ(Form().geometry(), QRect(40, 50, 900, 600));
}

TEST_F(MainFormTest, StoredMinimisedWindowComesBackMaximised) {
  QSettings& ini = Settings().Ini();
  // A width is stored so that the rule for a missing width cannot explain the result; state 1 has
  // to.
  ini.setValue(QStringLiteral("Common/Width"), 900);
  ini.setValue(QStringLiteral("Common/State"), 1);
  EXPECT_TRUE(Form().windowState() & Qt::WindowMaximized);
}

// One row of the closing table. NeedSave, Answer, SaveSucceeds and SaveRaises set the scene;
// Closes and SaveCalls are the expected outcome. The two save flags have no effect in rows where
// no save is attempted.
struct TCloseCase {
  const char* Name;
  bool NeedSave;
  QMessageBox::StandardButton Answer;
  bool SaveSucceeds;
  bool SaveRaises;
  bool Closes;
  int SaveCalls;
};

// GoogleTest finds this overload through the argument's type and prints the row's name instead of
// its raw bytes.
void PrintTo(const TCloseCase& c, std::ostream* os) {
  *os << c.Name;
}

// MainFormTest already brings in testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class CloseCases : public MainFormTest, public testing::WithParamInterface<TCloseCase> {};

TEST_P(CloseCases, DecideWhetherTheTabCloses) {
  const TCloseCase& c = GetParam();
  TScopedErrorRecorder errors;
  Form().show();
  TFakeFrame& frame = Open(QStringLiteral("/data/p.kdx"), c.NeedSave);
  frame.SaveSucceeds = c.SaveSucceeds;
  frame.SaveRaises = c.SaveRaises;
  // In the "saved" row this answer must stay unused: a question would be recorded in FQuestions,
  // and its Cancel would keep the window open.
  Answer({c.Answer});

  Form().close();
  EXPECT_EQ(Form().isVisible(), !c.Closes);
  // The plus tab always remains, so 1 means that the document closed and 2 that it stayed. For
  // "yes_save_cancelled" the answer Yes leads to one save, which reports no success, and both tabs
  // stay.
  EXPECT_EQ(Tabs().count(), c.Closes ? 1 : 2);
  EXPECT_EQ(frame.SaveCalls, c.SaveCalls);
  EXPECT_EQ(FQuestions.size(), c.NeedSave ? 1u : 0u);
  // An exception from saving reaches the application's handler once and keeps the document open,
  // just as a cancelled save does.
  EXPECT_EQ(errors.Errors.size(), c.SaveRaises ? 1u : 0u);
  // The count is that of the documents open when closing began, so it is 1 both when the tab
  // closes and when it refuses.
  EXPECT_EQ(Stored("Common/OpenedProjectsCount").toInt(), 1);
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseCases,
    testing::Values(TCloseCase{"saved", false, QMessageBox::Cancel, true, false, true, 0},
                    TCloseCase{"yes_saves", true, QMessageBox::Yes, true, false, true, 1},
                    TCloseCase{"yes_save_cancelled", true, QMessageBox::Yes, false, false, false,
                               1},
                    TCloseCase{"yes_save_fails", true, QMessageBox::Yes, true, true, false, 1},
                    TCloseCase{"no", true, QMessageBox::No, true, false, true, 0},
                    TCloseCase{"cancel", true, QMessageBox::Cancel, true, false, false, 0}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(MainFormTest, WindowCloseAsksTheTabsFromTheLastAndKeepsTheRefusingOneActive) {
  Form().show();
  Open(QStringLiteral("/data/a.kdx"), true);
  Open(QStringLiteral("/data/b.csv"), true);
  // The answers go from the last tab to the first: b.csv gets No and closes, then a.kdx gets
  // Cancel and stops the closing.
  Answer({QMessageBox::No, QMessageBox::Cancel});

  Form().close();
  ASSERT_EQ(FQuestions.size(), 2u);
  // The question depends on the kind of document: a data file is asked about saving its settings
  // to a project, a project about its changes.
  EXPECT_EQ(FQuestions[0], QStringLiteral("b.csv\nSave settings to project file?"));
  EXPECT_EQ(FQuestions[1], QStringLiteral("a.kdx\nDo you want to save changes?"));
  EXPECT_TRUE(Form().isVisible());
  ASSERT_EQ(Tabs().count(), 2);
  EXPECT_EQ(Tabs().currentIndex(), 0);
  EXPECT_EQ(Form().CurFrame().DocumentName(), QStringLiteral("a.kdx"));
  // Still 2, although b.csv has already closed by the time a.kdx refuses.
  EXPECT_EQ(Stored("Common/OpenedProjectsCount").toInt(), 2);
}

TEST_F(MainFormTest, OpenProjectFileIsActivatedByItsCanonicalPath) {
  // The two files share a name and differ in folder, so comparing bare names would wrongly take
  // the second for the first.
  const QString a = MakeFile(QStringLiteral("a/p.kdx"));
  const QString b = MakeFile(QStringLiteral("b/p.kdx"));
  QFile::link(a, Home() + QStringLiteral("/link.kdx"));
  Form().show();
  Form().OpenFile(a, false);
  Form().OpenFile(b, false);
  EXPECT_EQ(Tabs().count(), 3);
  EXPECT_EQ(Tabs().currentIndex(), 1);

  Form().OpenFile(Home() + QStringLiteral("/b/../a/p.kdx"), false);
  Form().OpenFile(Home() + QStringLiteral("/link.kdx"), false);
  // Neither the detour through ".." nor the link reaches the opener again; both lead to the tab of
  // a, which keeps the path it was first opened with.
  EXPECT_EQ(FOpened->size(), 2u);
  EXPECT_EQ(Tabs().count(), 3);
  EXPECT_EQ(Form().CurFrame().DocumentFullName(), a);
}

TEST_F(MainFormTest, HandedOverNameOpensOnlyWhenItIsAnExistingFile) {
  const QString file = MakeFile(QStringLiteral("Deals.kdx"));
  Form().HandOffReceived(Home() + QStringLiteral("/missing.kdx"));
  // The home path exists but is a folder, so existence alone is not enough.
  Form().HandOffReceived(Home());
  EXPECT_TRUE(FOpened->empty());
  Form().HandOffReceived(file);
  // The test never calls show(); receiving the file is what brings the window up.
  EXPECT_TRUE(Form().isVisible());
  ASSERT_EQ(FOpened->size(), 1u);
  EXPECT_EQ((*FOpened)[0].FileName, file);
  EXPECT_FALSE((*FOpened)[0].NoUser);
}

TEST_F(MainFormTest, DeferredStartOpensTheDocumentsOfTheCommandLineThenRunsTheCommand) {
  std::vector<QString> commandSaw;
  SetCommands({{QStringLiteral("probe"),
                [&](TMainForm& AForm) { commandSaw.push_back(AForm.CurFrame().DocumentName()); }}});
  // One argument may hold several entries parted by semicolons. The command stands between the
  // documents and again at the end, yet its one recorded run sees b.csv, the last document, as
  // current.
  SetCommandLine({QStringLiteral("/home/u/a.kdx;/probe;b.csv"), QStringLiteral("/probe")});
  Form().show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !commandSaw.empty(); }));
  ASSERT_EQ(FOpened->size(), 2u);
  EXPECT_EQ((*FOpened)[0].FileName, QStringLiteral("/home/u/a.kdx"));
  EXPECT_EQ((*FOpened)[1].FileName, QStringLiteral("b.csv"));
  EXPECT_EQ(commandSaw, std::vector<QString>{QStringLiteral("b.csv")});
}

TEST_F(MainFormTest, DeferredStartReopensTheDocumentsOfTheLastRun) {
  for (const char* name : {"c.kdx", "b.kdx", "a.kdx"})
    Settings().AddRecentDocument(MakeFile(QString::fromUtf8(name)));
  Settings().SetOpenLastAutomatic(true);
  // The newest name comes first in the recent list, so adding c, b, a gives a, b, c, and a count
  // of 2 reopens a and then b.
  Settings().Ini().setValue(QStringLiteral("Common/OpenedProjectsCount"), 2);
  ReopenSettings();
  ASSERT_EQ(Settings().OpenedProjectsCount(), 2);
  // Building the window is enough to schedule the start; it need not be shown.
  Form();
  ASSERT_TRUE(ProcessEventsUntil([&] { return FOpened->size() == 2; }));
  EXPECT_EQ((*FOpened)[0].FileName, Home() + QStringLiteral("/a.kdx"));
  EXPECT_EQ((*FOpened)[1].FileName, Home() + QStringLiteral("/b.kdx"));
}

TEST_F(MainFormTest, DroppedFilesOfKnownKindsOpenInDropOrderAfterTheDrop) {
  TDataManager::UnInitialize();
  RegisterDataSources();
  // The guard also runs when an ASSERT leaves the test early, so the registered sources do not
  // leak into later tests.
  const auto unregister = qScopeGuard([] { TDataManager::UnInitialize(); });
  const QStringList files{MakeFile(QStringLiteral("c.csv")), MakeFile(QStringLiteral("a.kdx")),
                          MakeFile(QStringLiteral("b.xlsx"))};
  const auto mime = [](const QStringList& AFiles) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : AFiles)
      urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    // Drag and drop events do not own their data, so the caller has to keep this pointer alive
    // until the events are delivered.
    return std::unique_ptr<QMimeData>(data);
  };
  Form().show();
  const std::unique_ptr<QMimeData> unknown = mime({MakeFile(QStringLiteral("notes.txt"))});
  QDragEnterEvent refused(QPoint(5, 5), Qt::LinkAction, unknown.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(&Form(), &refused);
  EXPECT_FALSE(refused.isAccepted());

  const std::unique_ptr<QMimeData> known = mime(files);
  QDragEnterEvent offered(QPoint(5, 5), Qt::LinkAction, known.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(&Form(), &offered);
  EXPECT_TRUE(offered.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::LinkAction, known.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(&Form(), &drop);
  // sendEvent returns after the drop has been handled, so an empty list here shows that opening is
  // put off to the event loop.
  EXPECT_TRUE(FOpened->empty()) << "the drag operation ends first";
  ASSERT_TRUE(ProcessEventsUntil([&] { return FOpened->size() == 3; }));
  // The order c, a, b is not alphabetical, so a sorted list would not pass.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ((*FOpened)[std::size_t(i)].FileName, files[i]);
}

TEST_F(MainFormTest, FileThatCannotBeOpenedGivesNoTabAndTheQueueGoesOn) {
  // Declared before the window so that it outlives it and catches its messages to the end.
  TScopedRecordingDesktop desktop;
  TMainForm form(Settings(), CreateDocumentOpener(Settings()));
  form.OpenFile(QStringLiteral("/data/a.kdx"), false);
  form.OpenFile(QStringLiteral("/data/b.kdx"), false);
  // The second message shows that a failed opening does not hold up the next one.
  ASSERT_EQ(desktop->Messages.size(), 2u);
  EXPECT_EQ(desktop->Messages[0].Kind, TMessageKind::mkError);
  EXPECT_TRUE(desktop->Messages[0].Text.contains(QStringLiteral("/data/a.kdx")))
      << desktop->Messages[0].Text.toStdString();
  EXPECT_TRUE(desktop->Messages[1].Text.contains(QStringLiteral("/data/b.kdx")));
  EXPECT_EQ(form.findChild<QTabWidget*>(QStringLiteral("tbcAnalyze"))->count(), 1);
}

// An empty subclass gives these tests their own suite name while they share the fixture.
class MainFormOpenProjectTest : public TOpenedProjectTest {};

TEST_F(MainFormOpenProjectTest, AProjectWithoutColumnsGivesAClearErrorAndNoTab) {
  const QString kdx = CopyExampleProject(Home());
  QFile file(kdx);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  file.close();
  const qsizetype from = text.indexOf(QStringLiteral("<ColumnsList>"));
  const QString end = QStringLiteral("</ColumnsList>");
  ASSERT_GE(from, 0);
  // Cuts from the opening tag to the end of the closing one. With the opening tag at 100 and the
  // closing one, 14 characters long, at 250, that is 250 + 14 - 100 = 164 characters.
  text.remove(from, text.indexOf(end) + end.size() - from);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
  // Closing flushes the shortened text, which must be on disk before the window opens the project.
  file.close();

  Form().OpenFile(kdx, false);
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Kind, TMessageKind::mkError);
  EXPECT_TRUE(FDesktop->Messages[0].Text.contains(kdx)) << FDesktop->Messages[0].Text.toStdString();
  EXPECT_EQ(Form().findChild<QTabWidget*>(QStringLiteral("tbcAnalyze"))->count(), 1);
  // The example as it stands opens into a tab without a message.
  QDir(Home()).mkpath(QStringLiteral("whole"));
  Form().OpenFile(CopyExampleProject(Home() + QStringLiteral("/whole")), false);
  // Still the one message from the damaged copy, since the list is not cleared in between.
  EXPECT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(Form().findChild<QTabWidget*>(QStringLiteral("tbcAnalyze"))->count(), 2);
}

} // namespace
