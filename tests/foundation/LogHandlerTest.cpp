/*
 * Checks how exceptions are written to the log and shown to the user. Each test gets a fresh log
 * in a temporary folder and a recording dialog in place of a real one, then compares the text of
 * the file with the list of dialogs shown. Errors are logged and shown, warnings are only logged,
 * and an abort does neither.
 */
#include "RecordingErrorDialog.h"
#include "TestSupport.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovGlobals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

[[noreturn]] void RaiseBoom() {
  throw Exception(QStringLiteral("boom"));
}

class LogHandlerTest : public ::testing::Test {
protected:
  // The log must exist before the dialog can be attached, and both are in place before a test
  // reports anything.
  void SetUp() override {
    FLog = TOvLog::Initialize(FTemp.path());
    FLog->SetErrorDialog(FDialog);
  }

  // Everything after the first line ("Starting. ...").
  QString Logged() const {
    const QString text = QString::fromUtf8(FileBytes(FLog->LogFilePath()));
    // Without a line feed indexOf gives -1, so mid(0) returns the whole text.
    return text.mid(text.indexOf(u'\n') + 1);
  }

  // Really throws and catches, so the exception has passed through a throw before it is handled.
  // It is returned by value, because the caught object ends with the handler.
  template <class E> static E Caught(void (*ARaise)()) {
    try {
      ARaise();
    } catch (const E& e) {
      return e;
    }
    throw std::logic_error("nothing raised");
  }

  QTemporaryDir FTemp;
  std::shared_ptr<TRecordingErrorDialog> FDialog = std::make_shared<TRecordingErrorDialog>();
  // Members are destroyed in reverse order, so the log goes before the dialog and the folder that
  // holds its file.
  std::unique_ptr<TOvLog> FLog;
};

TEST_F(LogHandlerTest, ErrorIsLoggedWithItsStackAndShown) {
  FLog->ExceptionHandlerError({}, Caught<Exception>(RaiseBoom));
  const QString logged = Logged();
  // The class name precedes the message, and the stack follows on lines of its own.
  EXPECT_TRUE(logged.contains(QStringLiteral(" error [TOvLog] - Exception boom\t\r\nSTACK:\r\n\t")))
      << logged.toStdString();
  EXPECT_TRUE(logged.contains(QStringLiteral("ErrorIsLoggedWithItsStackAndShown_Test::TestBody")))
      << logged.toStdString();
  ASSERT_EQ(FDialog->Shown.size(), 1u);
  EXPECT_EQ(FDialog->Shown[0].Text, QStringLiteral("Exception boom"));
  EXPECT_EQ(FDialog->Shown[0].LogFilePath, FLog->LogFilePath());
}

// Sender, context and exception are separated by tabs. A sender without context leaves an empty
// field, hence two tabs after TMainForm; with neither, the line starts at the exception.
TEST_F(LogHandlerTest, SenderAndContextComeFirst) {
  FLog->ExceptionHandlerError(QStringLiteral("TMainForm"), Exception(QStringLiteral("m")));
  FLog->ExceptionHandlerWarn(QStringLiteral("TFinance"), Exception(QStringLiteral("n")),
                             QStringLiteral("ReadUserRatios"));
  FLog->ExceptionHandlerWarn({}, Exception(QStringLiteral("o")));
  const QString logged = Logged();
  EXPECT_TRUE(logged.contains(QStringLiteral("error [TOvLog] - TMainForm\t\tException m\t")));
  EXPECT_TRUE(
      logged.contains(QStringLiteral("warn [TOvLog] - TFinance\tReadUserRatios\tException n\t")));
  EXPECT_TRUE(logged.contains(QStringLiteral("warn [TOvLog] - Exception o\t\r\nSTACK:")));
}

// EAbort stands for a deliberate stop, so even a given sender and context leave nothing in the
// log.
TEST_F(LogHandlerTest, AbortLeavesNoTrace) {
  FLog->ExceptionHandlerError({}, EAbort());
  FLog->ExceptionHandlerWarn(QStringLiteral("TFinance"), EAbort(), QStringLiteral("where"));
  EXPECT_TRUE(Logged().isEmpty()) << Logged().toStdString();
  EXPECT_TRUE(FDialog->Shown.empty());
}

// Silence affects only the dialog; the log entry is still written.
TEST_F(LogHandlerTest, SilentHandlerLogsAndShowsNothing) {
  FLog->SetIsSilent(true);
  FLog->ExceptionHandlerError({}, Exception(QStringLiteral("quiet")));
  EXPECT_TRUE(Logged().contains(QStringLiteral(" error [TOvLog] - Exception quiet")));
  EXPECT_TRUE(FDialog->Shown.empty());
}

TEST_F(LogHandlerTest, WarningIsNeverShown) {
  FLog->ExceptionHandlerWarn({}, Exception(QStringLiteral("w")), QStringLiteral("where"));
  EXPECT_TRUE(Logged().contains(QStringLiteral(" warn [TOvLog] - where\tException w\t")));
  EXPECT_TRUE(FDialog->Shown.empty());
}

// Exceptions from outside the program's own class family get their full C++ class name, with the
// namespace.
TEST_F(LogHandlerTest, ForeignExceptionsAreNamedByTheirClass) {
  FLog->ExceptionHandlerError({}, std::runtime_error("bad"));
  EXPECT_TRUE(Logged().contains(QStringLiteral("error [TOvLog] - std::runtime_error bad\t")))
      << Logged().toStdString();
  ASSERT_EQ(FDialog->Shown.size(), 1u);
  EXPECT_EQ(FDialog->Shown[0].Text, QStringLiteral("std::runtime_error bad"));
}

TEST_F(LogHandlerTest, OtherThreadsLogButShowNoDialog) {
  std::thread worker([&] { FLog->ExceptionHandlerError({}, Exception(QStringLiteral("far"))); });
  // The join makes sure the worker has finished logging before the file and the dialog list are
  // read.
  worker.join();
  EXPECT_TRUE(Logged().contains(QStringLiteral("Exception far")));
  EXPECT_TRUE(FDialog->Shown.empty());
}

// EAbort is only an object whose class is named here, not an exception being handled, so the rule
// that keeps aborts out of the log does not apply. The call takes no log, yet its line lands in
// the one the fixture initialized.
TEST_F(LogHandlerTest, TypeNotSupportedWarnWritesAWarningAndReturns) {
  TovSysUtils::TypeNotSupportedWarn(EAbort(), QStringLiteral("Export"));
  EXPECT_TRUE(
      Logged().contains(QStringLiteral(" warn [TOvLog] - Export Type not supported: EAbort\n")))
      << Logged().toStdString();
  EXPECT_TRUE(FDialog->Shown.empty());
}

} // namespace
