/*
 * Runs a TOpenQueue against real files in a temporary folder, with the fixture standing in for the
 * window through five callbacks: is this file open, load it, show it, report a text, report a
 * failure. A call to OpenFile from outside returns once the queue is drained, while a call made
 * during a load just adds to it. OnLoad is the hook for such nested calls and for failures. The
 * tests then compare the order of Tabs, Loaded, Reports and Failures.
 */
#include "OpenQueue.h"

#include "WorkspaceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A queue over files of a temporary folder whose sub-projects are scripted; it records the tabs
// it makes, the messages and the failures.
class OpenQueueTest : public testing::Test {
protected:
  OpenQueueTest()
      : FQueue({[this](const QString& AFileName) {
                  // Open files are known by their bare name after links are resolved, so files
                  // meant to be different need different names even in different folders.
                  return Tabs.contains(QFileInfo(CanonicalFileName(AFileName)).fileName());
                },
                [this](const TOpenParams& AParams) { return Load(AParams); },
                [this](std::unique_ptr<IPendingDocument> ADocument, bool) {
                  Tabs.append(QFileInfo(ADocument->FileName()).fileName());
                },
                [this](const QString& AText) { Reports.append(AText); },
                [this](const std::exception& AError) {
                  Failures.append(QString::fromUtf8(AError.what()));
                }}) {}

  // A file of the folder whose project names ASubProjects.
  QString File(const QString& AName, const QStringList& ASubProjects = {}) {
    const QString path = FDir.filePath(AName);
    // Names may contain folders, as in "inner/P.kdx", so the path is made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Load looks the list up by the same canonical form, so a file reached by another spelling of
    // its path still finds its sub-projects.
    FSubProjects.insert(CanonicalFileName(path), ASubProjects);
    return path;
  }

  std::unique_ptr<IPendingDocument> Load(const TOpenParams& AParams) {
    // An empty name: the user chooses Chosen in the open dialog.
    const QString file = AParams.FileName.isEmpty() ? Chosen : AParams.FileName;
    const QString name = QFileInfo(file).fileName();
    // Noted before the hook and the file check, so a load that throws or finds nothing is listed
    // too.
    Loaded.append(name);
    if (const auto step = OnLoad.find(name); step != OnLoad.end())
      step.value()();
    // Null stands for a document that did not open; a folder counts as no file.
    if (!QFileInfo(file).isFile())
      return nullptr;
    return std::make_unique<TFakePendingDocument>(file,
                                                  FSubProjects.value(CanonicalFileName(file)));
  }

  QString Chosen;
  QStringList Tabs;
  QStringList Loaded;
  QStringList Reports;
  QStringList Failures;
  // Run while the file of that name loads.
  QHash<QString, std::function<void()>> OnLoad;
  QTemporaryDir FDir;
  QHash<QString, QStringList> FSubProjects;
  // Must stay the last member: its callbacks use the members above, which are then built before it
  // and destroyed after it.
  TOpenQueue FQueue;
};

TEST_F(OpenQueueTest, FilesQueuedDuringAnOpeningOpenAfterItInTheirOrder) {
  const QString a = File(QStringLiteral("a.csv"));
  const QString b = File(QStringLiteral("b.csv"));
  const QString c = File(QStringLiteral("c.csv"));
  // The first file's connection dialog is open while the two others are dropped.
  OnLoad.insert(QStringLiteral("a.csv"), [&] {
    FQueue.OpenFile(b, false);
    FQueue.OpenFile(c, false);
    // The nested calls have returned without opening anything, and a.csv has no tab yet either.
    EXPECT_TRUE(Tabs.isEmpty());
  });
  FQueue.OpenFile(a, false);
  EXPECT_EQ(Tabs, (QStringList{"a.csv", "b.csv", "c.csv"}));
  EXPECT_EQ(FQueue.Count(), 0u);
}

TEST_F(OpenQueueTest, SubProjectsGetTheirTabsBeforeTheirParent) {
  struct TCase {
    bool WithB;
    QStringList Tabs;
  };
  for (const TCase& c : {TCase{true, {"A.kdx", "B.kdx", "P.kdx"}}, TCase{false, {"A.kdx", "P.kdx"}}}) {
    // An entry in Tabs means that the file is open, so without clearing, the second round would
    // open nothing.
    Tabs.clear();
    // The first round leaves B.kdx on disk, and the second needs it gone. A missing sub-project is
    // passed over without a report.
    QFile::remove(FDir.filePath(QStringLiteral("B.kdx")));
    File(QStringLiteral("A.kdx"));
    if (c.WithB)
      File(QStringLiteral("B.kdx"));
    FQueue.OpenFile(File(QStringLiteral("P.kdx"), {"A.kdx", "B.kdx"}), false);
    EXPECT_EQ(Tabs, c.Tabs) << "with B: " << c.WithB;
    EXPECT_TRUE(Reports.isEmpty());
  }
}

TEST_F(OpenQueueTest, AFileQueuedWhileASubProjectOpensWaitsForTheParent) {
  const QString q = File(QStringLiteral("q.csv"));
  File(QStringLiteral("A.kdx"));
  OnLoad.insert(QStringLiteral("A.kdx"), [&] { FQueue.OpenFile(q, false); });
  FQueue.OpenFile(File(QStringLiteral("P.kdx"), {"A.kdx"}), false);
  // q.csv was queued before P.kdx had its tab, yet a parent and its sub-projects are finished as
  // one unit first.
  EXPECT_EQ(Tabs, (QStringList{"A.kdx", "P.kdx", "q.csv"}));
}

TEST_F(OpenQueueTest, TheSameFileTwiceGivesOneTab) {
  const QString p = File(QStringLiteral("p.kdx"));
  FQueue.OpenFile(p, false);
  FQueue.OpenFile(FDir.filePath(QStringLiteral("sub/../p.kdx")), false);
  QFile::link(p, FDir.filePath(QStringLiteral("link.kdx")));
  FQueue.OpenFile(FDir.filePath(QStringLiteral("link.kdx")), false);
  EXPECT_EQ(Tabs, QStringList{"p.kdx"});
  // The other spellings are recognised before loading, so the file is read once.
  EXPECT_EQ(Loaded, QStringList{"p.kdx"});
}

TEST_F(OpenQueueTest, ASubProjectNameOutsideTheParentsFolderIsRefused) {
  File(QStringLiteral("x.kdx"));
  const QString outside = File(QStringLiteral("other/y.kdx"));
  File(QStringLiteral("inner/z.kdx"));
  // Some of these, such as "../x.kdx" and the absolute path, lead to existing files, so absence is
  // not the reason for refusal. A name with either kind of slash is refused, and so are ".." and
  // the empty name.
  const QStringList refused{"../x.kdx", outside, "inner/z.kdx", "..", "inner\\z.kdx", ""};
  FQueue.OpenFile(File(QStringLiteral("inner/P.kdx"), refused), false);
  EXPECT_EQ(Tabs, QStringList{"P.kdx"});
  // One report for each refused name, in the order of the list, while the parent still opens.
  ASSERT_EQ(Reports.size(), refused.size());
  for (qsizetype i = 0; i < refused.size(); ++i)
    EXPECT_TRUE(Reports[i].contains(u'"' + refused[i] + u'"')) << Reports[i].toStdString();
}

TEST_F(OpenQueueTest, ACycleOfSubProjectsIsReportedAndOpensEachProjectOnce) {
  File(QStringLiteral("B.kdx"), {"A.kdx"});
  FQueue.OpenFile(File(QStringLiteral("A.kdx"), {"B.kdx", "A.kdx"}), false);
  EXPECT_EQ(Tabs, (QStringList{"B.kdx", "A.kdx"}));
  // A loads, then its sub-project B, which names A while A is still opening: first report. B gets
  // its tab, A's reference to itself gives the second report, and A gets its tab last.
  EXPECT_EQ(Loaded, (QStringList{"A.kdx", "B.kdx"}));
  ASSERT_EQ(Reports.size(), 2);
  EXPECT_TRUE(Reports[0].contains(QStringLiteral("cycle")));
  EXPECT_TRUE(Reports[1].contains(QStringLiteral("cycle")));
}

TEST_F(OpenQueueTest, AFailingOpenIsReportedAndTheNextFileStillOpens) {
  const QString broken = File(QStringLiteral("broken.kdx"));
  const QString next = File(QStringLiteral("next.csv"));
  OnLoad.insert(QStringLiteral("broken.kdx"), [&] {
    FQueue.OpenFile(next, false);
    throw std::runtime_error("damaged project");
  });
  FQueue.OpenFile(broken, false);
  // The exception ends in the failure callback and does not leave OpenFile; next.csv, queued just
  // before the throw, still opens.
  EXPECT_EQ(Failures, QStringList{"damaged project"});
  EXPECT_EQ(Tabs, QStringList{"next.csv"});
  EXPECT_EQ(FQueue.Count(), 0u);
  // The queue is free again: a later file opens at once.
  FQueue.OpenFile(broken, false);
  // The hook is still in place, so it queues next.csv and throws again. That file already has its
  // tab and does not get another.
  EXPECT_EQ(Failures.size(), 2);
  FQueue.OpenFile(File(QStringLiteral("later.csv")), false);
  EXPECT_EQ(Tabs, (QStringList{"next.csv", "later.csv"}));
}

TEST_F(OpenQueueTest, AProjectChosenInTheOpenDialogOpensItsSubProjectsFromItsOwnFolder) {
  File(QStringLiteral("deep/A.kdx"));
  Chosen = File(QStringLiteral("deep/P.kdx"), {"A.kdx"});
  // The request carries no name, so the folder for the sub-projects has to come from the loaded
  // document.
  FQueue.OpenFile(QString(), false);
  EXPECT_EQ(Tabs, (QStringList{"A.kdx", "P.kdx"}));
  // Chosen again, it only activates its tab.
  FQueue.OpenFile(QString(), false);
  EXPECT_EQ(Tabs, (QStringList{"A.kdx", "P.kdx"}));
}

TEST_F(OpenQueueTest, OnlyExistingDroppedFilesOpenInDropOrder) {
  const QString a = File(QStringLiteral("a.csv"));
  const QString b = File(QStringLiteral("b.kdx"));
  // The empty name, the folder and the missing file drop out, and the rest keep their order.
  EXPECT_EQ(DroppedFilesToOpen({a, QString(), FDir.path(), FDir.filePath(QStringLiteral("gone.csv")), b}),
            (QStringList{a, b}));
}

TEST_F(OpenQueueTest, AFileThatDoesNotOpenGivesNoTab) {
  FQueue.OpenFile(FDir.filePath(QStringLiteral("missing.csv")), false);
  EXPECT_TRUE(Tabs.isEmpty());
  EXPECT_EQ(FQueue.Count(), 0u);
}

} // namespace
