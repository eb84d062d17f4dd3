/*
 * Runs background work through awaitables while the workspace window is alive, and checks how a
 * wait ends when the window is closed or the work throws. The first test blocks in Wait() and lets
 * a timer close the window meanwhile. The second never blocks: it pumps events until the
 * application's exception handler has been called.
 */
#include "OvApplication.h"
#include "SystemThreadingAsynAwait.h"
#include "WorkspaceTestSupport.h"

#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class AwaitWindowTest : public WorkspaceTest {};

TEST_F(AwaitWindowTest, ClosingTheWindowDuringAWaitStopsTheWorkAndKeepsTheWindow) {
  Form().show();
  auto frame = std::make_unique<TFakeFrame>(QStringLiteral("/data/p.kdx"), true);
  Form().DocumentLoaded(std::move(frame));
  int questions = 0;
  Form().SetAskSaveChanges([&](const QString&) {
    ++questions;
    return QMessageBox::Cancel;
  });

  std::atomic<bool> workEnded = false;
  bool endedBeforeReturn = false;
  auto awaitable = CreateAwaitable([&](std::stop_token AStop) {
    while (!AStop.stop_requested())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The pause keeps the work running after the stop request. If Wait() threw without waiting for
    // the work, workEnded would still be false in the catch block.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    workEnded = true;
  });
  // Queued before Wait() blocks this thread, so the close arrives while the wait handles events.
  QTimer::singleShot(0, &Form(), [this] { Form().close(); });
  try {
    awaitable->Wait();
    ADD_FAILURE() << "the wait was not cancelled";
  } catch (const EAbort&) {
    endedBeforeReturn = workEnded;
  }
  EXPECT_TRUE(endedBeforeReturn);
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(questions, 0);

  // Once the wait is over the window closes as usual.
  Form().close();
  EXPECT_EQ(questions, 1);
}

TEST_F(AwaitWindowTest, FailedAwaitWithoutCatchProcedureReachesTheApplicationsHandler) {
  std::vector<QString> errors;
  TOvApplication::SetExceptionHandler([&](const QString&, const std::exception& AException) {
    errors.push_back(QString::fromUtf8(AException.what()));
  });
  bool continued = false;
  CreateAwaitable([] { throw Exception(QStringLiteral("connection lost")); })->Await([&] {
    continued = true;
  });
  EXPECT_TRUE(ProcessEventsUntil([&] { return !errors.empty(); }));
  // The handler captures the local errors by reference and is static, so it must go before the
  // test returns.
  TOvApplication::SetExceptionHandler({});
  EXPECT_TRUE(continued);
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("connection lost")});
}

} // namespace
