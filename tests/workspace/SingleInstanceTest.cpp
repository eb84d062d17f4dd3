/*
 * Checks how a later start behaves beside a running one: it hands its text over and ends, or it
 * runs by itself. The fixture's instance plays the running one, and a second object on the same
 * server name plays the later start. Start returns true when the caller should go on and false
 * when it should end. Texts arrive through the event loop, so the tests process events before they
 * look at what was received.
 */
#include "SingleInstance.h"
#include "MainBlock.h"
#include "WorkspaceTestSupport.h"
#include "ovCommands.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Each test has its own server name, in a folder of its own.
class SingleInstanceTest : public WorkspaceTest {
protected:
  // Connected before any test calls Start, so no text can arrive unnoticed.
  SingleInstanceTest() {
    QObject::connect(&FRunning, &TSingleInstance::HandOffReceived,
                     [this](const QString& AText) { FReceived.push_back(AText); });
  }

  QString ServerName() const { return FFolder.path() + QStringLiteral("/instance"); }
  // Lets the running instance take what was handed over.
  void ProcessEvents() {
    // A bounded wait for tests that expect nothing: there is no event to wait for, so 20 short
    // passes give a wrong text the chance to show up.
    for (int i = 0; i < 20; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // Must be declared before FRunning, whose initializer already reads the folder's path through
  // ServerName().
  QTemporaryDir FFolder;
  TSingleInstance FRunning{ServerName()};
  std::vector<QString> FReceived;
};

TEST_F(SingleInstanceTest, LaterStartHandsItsTrimmedTextToTheRunningInstanceAndEnds) {
  ASSERT_TRUE(FRunning.Start(QString()));
  EXPECT_TRUE(FRunning.IsListening());
  // The server's socket is a file under this name; group and others may neither read nor write it.
  EXPECT_FALSE(QFileInfo(ServerName()).permissions() &
               (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                QFileDevice::WriteGroup));

  TSingleInstance later(ServerName());
  EXPECT_FALSE(later.Start(QStringLiteral("  abcdefgh  ")));
  EXPECT_FALSE(later.IsListening());
  ASSERT_TRUE(ProcessEventsUntil([this] { return !FReceived.empty(); }));
  ASSERT_EQ(FReceived.size(), 1u);
  EXPECT_EQ(FReceived[0], QStringLiteral("abcdefgh"));
  // Twelve characters go in, and the two spaces at each end are dropped, which leaves 8 bytes.
  EXPECT_EQ(FReceived[0].toUtf8().size(), 8);
}

TEST_F(SingleInstanceTest, TextIsHandedOverAsUtf8) {
  ASSERT_TRUE(FRunning.Start(QString()));
  TSingleInstance later(ServerName());
  EXPECT_FALSE(later.Start(QStringLiteral("/home/u/Сделки.kdx")));
  ASSERT_TRUE(ProcessEventsUntil([this] { return !FReceived.empty(); }));
  EXPECT_EQ(FReceived[0], QStringLiteral("/home/u/Сделки.kdx"));
}

TEST_F(SingleInstanceTest, LaterStartWithoutTextSendsNothing) {
  ASSERT_TRUE(FRunning.Start(QString()));
  TSingleInstance later(ServerName());
  // A lone space trims to nothing, so no text is sent, yet the later start still has to end.
  EXPECT_FALSE(later.Start(QStringLiteral(" ")));
  ProcessEvents();
  EXPECT_TRUE(FReceived.empty());
}

TEST_F(SingleInstanceTest, NameLeftByAnEndedRunIsTakenOver) {
  // A plain file under the name stands for what an ended run left: the name is taken but nobody
  // answers.
  QFile leftOver(ServerName());
  ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
  leftOver.close();
  EXPECT_TRUE(FRunning.Start(QString()));
  EXPECT_TRUE(FRunning.IsListening());
}

TEST_F(SingleInstanceTest, AStartThatCannotListenRunsByItselfAndKeepsItsWarningForTheLog) {
  // The folder "missing" does not exist, so nothing can be created there to listen on.
  const QString unreachable = FFolder.path() + QStringLiteral("/missing/instance");
  TSingleInstance alone(unreachable);
  EXPECT_TRUE(alone.Start(QString()));
  EXPECT_FALSE(alone.IsListening());
  const QStringList warnings = alone.TakeWarnings();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith(
      QStringLiteral("Single instance: cannot listen on %1: ").arg(unreachable)))
      << warnings[0].toStdString();
  EXPECT_TRUE(alone.TakeWarnings().isEmpty()) << "each warning is written once";
  EXPECT_TRUE(FRunning.Start(QString()));
  EXPECT_TRUE(FRunning.TakeWarnings().isEmpty());
}

TEST_F(SingleInstanceTest, SelfTestRunBesideARunningInstanceRunsByItself) {
  ASSERT_TRUE(FRunning.Start(QString()));
  SetCommandLine({QStringLiteral("/testfull"), QStringLiteral("/home/u/tests")});
  SetInteractiveRun(!CommandGiven());
  // A self-test does not count as a command, so the run is still interactive. StartSingleInstance
  // therefore has to recognise it in another way.
  ASSERT_TRUE(InteractiveRun());

  TSingleInstance selfTest(ServerName());
  EXPECT_TRUE(StartSingleInstance(selfTest));
  EXPECT_FALSE(selfTest.IsListening());
  ProcessEvents();
  EXPECT_TRUE(FReceived.empty());
}

TEST_F(SingleInstanceTest, CommandRunBesideARunningInstanceRunsByItself) {
  ASSERT_TRUE(FRunning.Start(QString()));
  SetCommandLine({QStringLiteral("/home/u/Deals.kdx"), QStringLiteral("/savetocsv")});
  // Comes after SetCommandLine, whose arguments CommandGiven judges. With a command the run is not
  // interactive, and its file name must not be handed over.
  SetInteractiveRun(!CommandGiven());

  TSingleInstance commandRun(ServerName());
  EXPECT_TRUE(StartSingleInstance(commandRun));
  EXPECT_FALSE(commandRun.IsListening());
  ProcessEvents();
  EXPECT_TRUE(FReceived.empty());
}

TEST_F(SingleInstanceTest, InteractiveStartHandsItsFirstArgumentOver) {
  ASSERT_TRUE(FRunning.Start(QString()));
  SetCommandLine({QStringLiteral(" /home/u/Deals.kdx ")});
  SetInteractiveRun(!CommandGiven());

  TSingleInstance later(ServerName());
  EXPECT_FALSE(StartSingleInstance(later));
  ASSERT_TRUE(ProcessEventsUntil([this] { return !FReceived.empty(); }));
  EXPECT_EQ(FReceived[0], QStringLiteral("/home/u/Deals.kdx"));
}

} // namespace
