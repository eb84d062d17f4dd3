/*
 * Tests the blocking Wait, the non-blocking Await and the delayed calls against a real Qt event
 * loop. Continuations arrive as main-thread events, so tests that do not block pump events with
 * ProcessEventsUntil, and the quit tests run in RunInEventLoop, since a quit only acts on a
 * running loop. Flags the work writes are atomic, while those set by continuations are plain
 * locals. A QCoreApplication must exist on the main thread before the tests run.
 */
#include "SystemThreadingAsynAwait.h"

#include "ovDbgReports.h"
#include "ovException.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

bool OnMainThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Processes events until ADone holds; the guard keeps a broken wait from hanging the test run.
template <typename TPredicate> bool ProcessEventsUntil(TPredicate ADone) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ADone() && std::chrono::steady_clock::now() < giveUp)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Asked once more, so a condition met in the last round of events still counts after the time
  // limit.
  return ADone();
}

// Runs ABody inside the application's event loop, so that quit requests take effect; returns
// the loop's exit code.
int RunInEventLoop(std::function<void()> ABody) {
  // A zero timer fires only once exec() processes events, so the body is sure to run inside the
  // loop.
  QTimer::singleShot(0, std::move(ABody));
  QTimer guard;
  guard.setSingleShot(true);
  // 99 tells a loop ended by the guard from one ended by an ordinary quit, which gives 0.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(30000);
  return QCoreApplication::exec();
}

} // namespace

TEST(AwaitWait, ReRaisesTheFailureOfTheWorkAfterItHasEnded) {
  std::atomic<bool> workEnded = false;
  auto awaitable = CreateAwaitable([&] {
    // The pause gives a Wait that raises too early the time to be caught with workEnded still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    workEnded = true;
    throw Exception(QStringLiteral("work failed"));
  });
  try {
    awaitable->Wait();
    FAIL() << "Wait returned normally";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("work failed"));
    EXPECT_TRUE(workEnded);
  }
}

TEST(AwaitWait, RunsTheWorkOffTheMainThreadAndTheContinuationOnItBeforeReturning) {
  // Starts as true so that work which never ran fails the test; the optional below likewise tells
  // "never called" from "called on the wrong thread".
  std::atomic<bool> workOnMainThread = true;
  std::optional<bool> procOnMainThread;
  auto awaitable = CreateAwaitable([&] { workOnMainThread = OnMainThread(); });
  awaitable->Wait([&] { procOnMainThread = OnMainThread(); });
  EXPECT_FALSE(workOnMainThread);
  ASSERT_TRUE(procOnMainThread.has_value());
  EXPECT_TRUE(*procOnMainThread);
}

TEST(AwaitWait, KeepsProcessingTheMainThreadsEventsWhileTheWorkRuns) {
  // The work ends only after an event queued on the main thread has run.
  std::atomic<bool> eventRan = false;
  // Queued before Wait and run only if Wait processes events. If it did not, the work would never
  // end and the test would hang rather than fail.
  QTimer::singleShot(0, [&] { eventRan = true; });
  auto awaitable = CreateAwaitable([&] {
    while (!eventRan)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  awaitable->Wait();
  EXPECT_TRUE(eventRan);
}

// An awaitable is no one-time result: a second Wait starts the work anew instead of returning the
// finished run.
TEST(AwaitWait, EveryCallRunsTheWorkAgain) {
  std::atomic<int> runs = 0;
  auto awaitable = CreateAwaitable([&] { ++runs; });
  awaitable->Wait();
  awaitable->Wait();
  EXPECT_EQ(runs, 2);
}

TEST(AwaitWait, QuitRequestStopsTheWorkAndIsPostedAgainAfterTheWorkHasEnded) {
  std::atomic<bool> workStopped = false;
  bool raisedAbort = false;
  bool returnedBeforeWorkEnded = false;
  bool waitReturned = false;
  const int exitCode = RunInEventLoop([&] {
    auto awaitable = CreateAwaitable([&](std::stop_token AStop) {
      while (!AStop.stop_requested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The work lingers after seeing the stop, so a Wait that returned on the request alone would
      // find workStopped still false.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      workStopped = true;
    });
    // Must be queued before Wait, which blocks this function; the quit is then delivered while
    // Wait processes events.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    try {
      awaitable->Wait();
    } catch (const EAbort&) {
      raisedAbort = true;
    }
    waitReturned = true;
    // Taken directly after Wait, because by the time the loop has ended the work could have
    // finished anyway.
    returnedBeforeWorkEnded = !workStopped;
  });
  EXPECT_EQ(exitCode, 0); // the quit posted again ended the loop
  EXPECT_TRUE(waitReturned);
  EXPECT_TRUE(raisedAbort);
  EXPECT_TRUE(workStopped);
  EXPECT_FALSE(returnedBeforeWorkEnded);
}

TEST(AwaitWait, WorkThatIgnoresTheStopIsStillWaitedFor) {
  std::atomic<bool> workEnded = false;
  bool raisedAbort = false;
  RunInEventLoop([&] {
    // This work takes no stop token, so it cannot be cut short and Wait has to sit out the full 50
    // ms.
    auto awaitable = CreateAwaitable([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      workEnded = true;
    });
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    try {
      awaitable->Wait();
    } catch (const EAbort&) {
      // Storing workEnded checks two things at once: EAbort was raised, and not before the work
      // was over.
      raisedAbort = workEnded;
    }
  });
  EXPECT_TRUE(raisedAbort);
}

TEST(AwaitAwait, CatchProcedureRunsOnTheMainThreadAlsoWhenTheWorkSucceeds) {
  std::optional<bool> onMainThread;
  // Starts as true, so only a call with a null exception pointer can clear it.
  bool hadException = true;
  IAwaitable* sender = nullptr;
  auto awaitable = CreateAwaitable([] {});
  awaitable->Await([&](IAwaitable& ASender, std::exception_ptr AException) {
    onMainThread = OnMainThread();
    hadException = bool(AException);
    sender = &ASender;
  });
  ASSERT_TRUE(ProcessEventsUntil([&] { return onMainThread.has_value(); }));
  EXPECT_TRUE(*onMainThread);
  EXPECT_FALSE(hadException);
  EXPECT_EQ(sender, awaitable.get());
}

TEST(AwaitAwait, CatchProcedureGetsTheFailure) {
  std::exception_ptr caught;
  // The test keeps no handle to this awaitable, so the failure must arrive although the caller has
  // let go of it.
  CreateAwaitable([] {
    throw Exception(QStringLiteral("lost connection"));
  })->Await([&](IAwaitable&, std::exception_ptr AException) { caught = AException; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return bool(caught); }));
  EXPECT_THROW(std::rethrow_exception(caught), Exception);
}

TEST(AwaitAwait, ReturnsAtOnceAndTheAwaitableOutlivesItsCaller) {
  std::atomic<bool> release = false;
  bool procRan = false;
  {
    auto awaitable = CreateAwaitable([&] {
      while (!release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    awaitable->Await([&] { procRan = true; });
  }
  // No events have been processed and the work is still held by release, so a continuation that
  // had already run would mean Await did not return at once.
  EXPECT_FALSE(procRan);
  release = true;
  EXPECT_TRUE(ProcessEventsUntil([&] { return procRan; }));
}

TEST(AwaitAwait, FailureGoesToTheDefaultCatchProcedureAfterTheContinuation) {
  std::vector<QString> calls;
  auto awaitable = CreateAwaitable([] { throw Exception(QStringLiteral("timeout")); },
                                   [&](const QString& ASender, const std::exception& AException) {
                                     calls.push_back(ASender + u':' + ExceptionMessage(AException));
                                   });
  awaitable->Await([&] { calls.push_back(QStringLiteral("continuation")); });
  // Waits for both calls, since the continuation runs even though the work failed and the handler
  // follows it.
  ASSERT_TRUE(ProcessEventsUntil([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls[0], QStringLiteral("continuation"));
  EXPECT_EQ(calls[1], QStringLiteral("TAwaitable:timeout"));
}

TEST(AwaitAwait, DefaultCatchProcedureIsNotCalledWhenTheWorkSucceeds) {
  int handlerCalls = 0;
  bool procRan = false;
  CreateAwaitable([] {}, [&](const QString&, const std::exception&) { ++handlerCalls; })
      ->Await([&] { procRan = true; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return procRan; }));
  // One more round of events gives a handler queued by mistake the chance to run before the count
  // is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(handlerCalls, 0);
}

TEST(AsyncWait, NeverRunsInsideTheCallAndRunsOnTheMainThread) {
  std::optional<bool> onMainThread;
  AsyncWait(0, [&] { onMainThread = OnMainThread(); });
  // Even a delay of 0 must go through the event loop, so nothing may have happened yet.
  EXPECT_FALSE(onMainThread.has_value());
  ASSERT_TRUE(ProcessEventsUntil([&] { return onMainThread.has_value(); }));
  EXPECT_TRUE(*onMainThread);
}

TEST(AsyncWait, CalledFromAWorkerThreadRunsOnTheMainThread) {
  std::optional<bool> onMainThread;
  std::thread worker([&] { AsyncWait(10, [&] { onMainThread = OnMainThread(); }); });
  // The worker is joined before events are processed here, so the delayed call cannot rely on that
  // thread still running.
  worker.join();
  ASSERT_TRUE(ProcessEventsUntil([&] { return onMainThread.has_value(); }));
  EXPECT_TRUE(*onMainThread);
}

TEST(AWait, RunsTheEventWithItsSenderUnlessTheComponentIsGone) {
  QObject component;
  QObject sender;
  QObject* received = nullptr;
  TAsyncComponentHelper::AWait(&component, 0, &sender,
                               [&](QObject* ASender) { received = ASender; });
  EXPECT_EQ(received, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return received != nullptr; }));
  EXPECT_EQ(received, &sender);

  bool ran = false;
  {
    // The component dies before its queued call is due while the sender lives on, so it is the
    // component's lifetime that decides whether the event runs.
    QObject gone;
    TAsyncComponentHelper::AWait(&gone, 0, &sender, [&](QObject*) { ran = true; });
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}
