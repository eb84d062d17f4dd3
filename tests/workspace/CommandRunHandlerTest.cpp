/*
 * Checks what the installed handler does with exceptions and messages during a command run: an
 * abort is swallowed, an error goes to standard error and ends the main loop with 1, and a
 * question is answered with a refusal. The exception handler and the desktop are shared by the
 * whole process, so the fixture installs them before each test and clears them after it.
 */
#include "CommandRunHandler.h"

#include "Desktop.h"
#include "OvApplication.h"
#include "ovException.h"
#include "ovFunctions.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CommandRunHandlerTest : public testing::Test {
protected:
  CommandRunHandlerTest() { InstallCommandRunHandler(); }
  ~CommandRunHandlerTest() override {
    TOvApplication::SetExceptionHandler({});
    SetDesktop(nullptr);
  }

  // Runs the main loop until something ends it; a guard ends it with 99.
  static int RunLoop() {
    QTimer guard;
    guard.setSingleShot(true);
    // 99 differs from the codes 0 and 1 that the tests expect, so a loop that nothing ended fails
    // the test instead of hanging it.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    return QCoreApplication::exec();
  }
};

TEST_F(CommandRunHandlerTest, AbortIsSilentAndTheRunGoesOn) {
  testing::internal::CaptureStderr();
  QTimer::singleShot(0, [] { throw EAbort(); });
  // Runs after the abort was thrown at 0 ms; exit code 0 therefore shows that the loop survived
  // it.
  QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CommandRunHandlerTest, ErrorGoesToStandardErrorAndEndsTheRunWithExitCode1) {
  testing::internal::CaptureStderr();
  QTimer::singleShot(0, [] { throw Exception(QStringLiteral("Command x not exist.")); });
  // No timer here asks for an exit, so the 1 has to come from the handler.
  EXPECT_EQ(RunLoop(), 1);
  EXPECT_TRUE(CommandRunFailed());
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Exception Command x not exist."), std::string::npos) << written;
}

TEST_F(CommandRunHandlerTest, MessagesGoToStandardErrorAndNothingIsAsked) {
  testing::internal::CaptureStderr();
  ShowError(QStringLiteral("File cannot be opened: a.kdx"));
  QString value = QStringLiteral("kept");
  EXPECT_FALSE(InputText(QStringLiteral("View"), QStringLiteral("Name"), value));
  EXPECT_EQ(value, QStringLiteral("kept"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File cannot be opened: a.kdx\n");
}

} // namespace
