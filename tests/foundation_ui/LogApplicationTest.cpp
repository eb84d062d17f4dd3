/*
 * Checks how the application object guards event delivery: an exception leaving an event handler
 * is logged and handed to the error dialog, while an abort exception vanishes silently. A test
 * object throws on request, and the fixture joins a log in a temporary directory to a dialog that
 * records what it is shown.
 */
#include "OvApplication.h"
#include "RecordingErrorDialog.h"
#include "TestSupport.h"
#include "ovDbgReports.h"
#include "ovException.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both types lie above QEvent::User, so Qt's built-in events do not make the object throw.
const QEvent::Type RaiseEvent = QEvent::Type(QEvent::User + 1);
const QEvent::Type AbortEvent = QEvent::Type(QEvent::User + 2);

class TThrowingObject : public QObject {
public:
  bool event(QEvent* AEvent) override {
    if (AEvent->type() == RaiseEvent)
      throw Exception(QStringLiteral("failed in a handler"));
    if (AEvent->type() == AbortEvent)
      throw EAbort();
    return QObject::event(AEvent);
  }
};

class LogApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The guard belongs to this application class. A fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_NE(dynamic_cast<TOvApplication*>(QCoreApplication::instance()), nullptr);
    FLog = TOvLog::Initialize(FTemp.path());
    FLog->SetErrorDialog(FDialog);
  }

  QByteArray Logged() const { return FileBytes(FLog->LogFilePath()); }

  // Declared before the log, so the directory is removed only after the log has been destroyed.
  QTemporaryDir FTemp;
  std::shared_ptr<TRecordingErrorDialog> FDialog = std::make_shared<TRecordingErrorDialog>();
  std::unique_ptr<TOvLog> FLog;
  TThrowingObject FObject;
};

TEST_F(LogApplicationTest, ExceptionFromAnEventHandlerIsLoggedAndShown) {
  QEvent event(RaiseEvent);
  EXPECT_FALSE(QCoreApplication::sendEvent(&FObject, &event));
  // The logged class is QObject because TThrowingObject has no Q_OBJECT macro and therefore
  // reports its base's meta-object.
  EXPECT_TRUE(Logged().contains("error [TOvLog] - QObject\t\tException failed in a handler\t"))
      << Logged().toStdString();
  ASSERT_EQ(FDialog->Shown.size(), 1u);
  EXPECT_EQ(FDialog->Shown[0].Text, QStringLiteral("Exception failed in a handler"));
}

TEST_F(LogApplicationTest, PostedEventsAreGuardedToo) {
  // The queue takes ownership of a posted event, so it must be on the heap; the throw happens
  // later, inside processEvents.
  QCoreApplication::postEvent(&FObject, new QEvent(RaiseEvent));
  QCoreApplication::processEvents();
  EXPECT_EQ(FDialog->Shown.size(), 1u);
}

TEST_F(LogApplicationTest, AbortFromAnEventHandlerLeavesNoTrace) {
  const QByteArray before = Logged();
  QEvent event(AbortEvent);
  QCoreApplication::sendEvent(&FObject, &event);
  EXPECT_EQ(Logged(), before);
  EXPECT_TRUE(FDialog->Shown.empty());
}

TEST_F(LogApplicationTest, SilentHandlerLogsAndShowsNoDialog) {
  FLog->SetIsSilent(true);
  QEvent event(RaiseEvent);
  QCoreApplication::sendEvent(&FObject, &event);
  EXPECT_TRUE(Logged().contains("error [TOvLog] - QObject\t\tException failed in a handler"));
  EXPECT_TRUE(FDialog->Shown.empty());
}

TEST_F(LogApplicationTest, WithoutALoggerTheErrorGoesToStandardError) {
  // With the log destroyed, the first exception goes to standard error and the abort still writes
  // nothing.
  FLog.reset();
  testing::internal::CaptureStderr();
  TOvApplication::HandleException({}, Exception(QStringLiteral("nobody logs this")));
  TOvApplication::HandleException({}, EAbort());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception nobody logs this\n");
}

} // namespace
