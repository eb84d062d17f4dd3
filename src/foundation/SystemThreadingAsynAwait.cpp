#include "SystemThreadingAsynAwait.h"

#include "ovConstants.h"
#include "ovException.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool OnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Runs AProc on the main thread from its event queue; callable from any thread.
void QueueToMainThread(std::function<void()> AProc) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(AProc), Qt::QueuedConnection);
}

// Calls AHandler with the exception held by AException.
void CallWithException(const std::exception_ptr& AException,
                       const std::function<void(const std::exception&)>& AHandler) {
  try {
    std::rethrow_exception(AException);
  } catch (const std::exception& e) {
    AHandler(e);
  } catch (...) {
    AHandler(Exception(GlobalStrings.UndefinedException));
  }
}

// A user's window: not a popup, tool tip or other transient window, which close themselves.
bool IsUserWindow(const QObject* AObject) {
  if (!AObject->isWindowType())
    return false;
  const auto type = AObject->property("flags").value<Qt::WindowFlags>() & Qt::WindowType_Mask;
  return type == Qt::Window || type == Qt::Dialog;
}

// While it lives, close requests of windows and quit requests handled at the event loop level
// of a wait are held back and ask the work to stop. A held back quit is posted again at the end.
class TWaitInterruptions final : public QObject {
public:
  TWaitInterruptions(std::stop_source& AStop, int ALoopLevel)
      : FStop(AStop), FLoopLevel(ALoopLevel) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TWaitInterruptions() override {
    QCoreApplication::instance()->removeEventFilter(this);
    if (FQuitHeldBack)
      QueueToMainThread(&QCoreApplication::quit);
  }

  bool Cancelled() const { return FCancelled; }

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (QThread::currentThread()->loopLevel() != FLoopLevel)
      return false; // a modal loop inside the wait handles its own requests
    if (AEvent->type() == QEvent::Quit && AWatched == QCoreApplication::instance())
      FQuitHeldBack = true;
    else if (AEvent->type() != QEvent::Close || !IsUserWindow(AWatched))
      return false;
    FCancelled = true;
    FStop.request_stop();
    return true;
  }

private:
  std::stop_source& FStop;
  int FLoopLevel;
  bool FCancelled = false;
  bool FQuitHeldBack = false;
};

// Blocks until ATask has ended. On the main thread its events are processed meanwhile under
// TWaitInterruptions; true when the wait was cancelled.
bool WaitForTask(QFuture<void> ATask, std::stop_source& AStop) {
  if (!OnMainThread()) {
    ATask.waitForFinished();
    return false;
  }
  QEventLoop loop;
  QFutureWatcher<void> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(ATask);
  const TWaitInterruptions interruptions(AStop, QThread::currentThread()->loopLevel() + 1);
  while (!ATask.isFinished())
    if (loop.exec() != 0) // the application is ending: its event loops return at once
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return interruptions.Cancelled();
}

class TAwaitable final : public IAwaitable, public std::enable_shared_from_this<TAwaitable> {
public:
  TAwaitable(TAsyncProc AAsyncProc, TOvOnExceptionProc AOnAsyncWaitException)
      : FAsyncProc(std::move(AAsyncProc)), FOnAsyncWaitException(std::move(AOnAsyncWaitException)) {
  }

  void Await(TAwaitProc AAwaitProc) override {
    Start({}, [self = shared_from_this(), AAwaitProc](std::exception_ptr AException) {
      if (AAwaitProc)
        QueueToMainThread(AAwaitProc);
      if (AException)
        QueueToMainThread([self, AException] { self->HandleFailure(AException); });
    });
  }

  void Await(TAwaitCatchProc AAwaitCatchProc) override {
    Start({}, [self = shared_from_this(), AAwaitCatchProc](std::exception_ptr AException) {
      QueueToMainThread(
          [self, AAwaitCatchProc, AException] { AAwaitCatchProc(*self, AException); });
    });
  }

  void Wait() override { Wait(TAwaitProc()); }

  void Wait(TAwaitProc AAwaitProc) override {
    std::stop_source stop;
    auto taskException = std::make_shared<std::exception_ptr>();
    QFuture<void> task = Start(stop.get_token(), [taskException](std::exception_ptr AException) {
      *taskException = std::move(AException);
    });
    const bool cancelled = WaitForTask(task, stop);
    if (AAwaitProc)
      AAwaitProc();
    if (*taskException)
      std::rethrow_exception(*taskException);
    if (cancelled)
      throw EAbort();
  }

private:
  // Runs the work on the thread pool; AOnEnded gets what it raised, on the pool thread. The task
  // keeps the awaitable alive until the work has ended.
  QFuture<void> Start(std::stop_token AStop, std::function<void(std::exception_ptr)> AOnEnded) {
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [self = shared_from_this(), AStop, AOnEnded = std::move(AOnEnded)] {
                               std::exception_ptr exception;
                               try {
                                 self->FAsyncProc(AStop);
                               } catch (...) {
                                 exception = std::current_exception();
                               }
                               AOnEnded(std::move(exception));
                             });
  }

  // Without a default catch procedure the failure reaches the application's exception handler
  // like any exception of an event handler.
  void HandleFailure(const std::exception_ptr& AException) {
    if (!FOnAsyncWaitException)
      std::rethrow_exception(AException);
    CallWithException(AException, [this](const std::exception& e) {
      FOnAsyncWaitException(QStringLiteral("TAwaitable"), e);
    });
  }

  TAsyncProc FAsyncProc;
  TOvOnExceptionProc FOnAsyncWaitException;
};

} // namespace

std::shared_ptr<IAwaitable> CreateAwaitable(TAsyncProc AAsyncProc,
                                            TOvOnExceptionProc AOnAsyncWaitException) {
  return std::make_shared<TAwaitable>(std::move(AAsyncProc), std::move(AOnAsyncWaitException));
}

std::shared_ptr<IAwaitable> CreateAwaitable(std::function<void()> AAsyncProc,
                                            TOvOnExceptionProc AOnAsyncWaitException) {
  return CreateAwaitable(
      TAsyncProc([AAsyncProc = std::move(AAsyncProc)](std::stop_token) { AAsyncProc(); }),
      std::move(AOnAsyncWaitException));
}

void AsyncWait(int ATimeOut, std::function<void()> AProc) {
  auto start = [ATimeOut, AProc = std::move(AProc)] {
    QTimer::singleShot(ATimeOut, QCoreApplication::instance(), AProc);
  };
  if (OnMainThread())
    start();
  else
    QueueToMainThread(std::move(start));
}

void TAsyncComponentHelper::AWait(QObject* AComponent, int ATimeOut, QObject* ASender,
                                  std::function<void(QObject* ASender)> AEvent) {
  QTimer::singleShot(ATimeOut, AComponent,
                     [sender = QPointer<QObject>(ASender), hasSender = ASender != nullptr,
                      AEvent = std::move(AEvent)] {
                       if (hasSender && !sender)
                         return;
                       AEvent(sender.data());
                     });
}
