#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;
class IAwaitable;

// Work run on the thread pool. It must not touch user-interface objects; a long piece of work
// looks at the token now and then and ends early once a stop was requested.
using TAsyncProc = std::function<void(std::stop_token AStop)>;
// Runs on the main thread after the work.
using TAwaitProc = std::function<void()>;
// Runs on the main thread after the work with what the work raised (null when nothing).
using TAwaitCatchProc = std::function<void(IAwaitable& ASender, std::exception_ptr AException)>;
// The signature of the logger's exception handlers.
using TOvOnExceptionProc =
    std::function<void(const QString& ASender, const std::exception& AException)>;

// A piece of work for the thread pool that the main thread either waits for while the windows
// keep working, or hands a continuation to. Every call runs the work anew.
class IAwaitable {
public:
  virtual ~IAwaitable() = default;

  // Starts the work and returns at once. When it has ended, AAwaitProc runs on the main thread;
  // a failure then goes to the default catch procedure, or without one to the application's
  // exception handler.
  virtual void Await(TAwaitProc AAwaitProc) = 0;
  // Starts the work and returns at once; AAwaitCatchProc runs on the main thread when it ends.
  virtual void Await(TAwaitCatchProc AAwaitCatchProc) = 0;
  // Runs the work and returns when it has ended, processing the main thread's events meanwhile.
  // A close request of a window or a quit request arriving meanwhile asks the work to stop and
  // is held back; a held back quit is posted again afterwards. Raises what the work raised, or
  // EAbort when the wait was cancelled.
  virtual void Wait() = 0;
  // The same; AAwaitProc runs on the main thread after the work, before Wait returns.
  virtual void Wait(TAwaitProc AAwaitProc) = 0;
};

// An awaitable of AAsyncProc. AOnAsyncWaitException (may be empty) is the default catch procedure
// of Await: it gets the failures of the work.
std::shared_ptr<IAwaitable> CreateAwaitable(TAsyncProc AAsyncProc,
                                            TOvOnExceptionProc AOnAsyncWaitException = {});
std::shared_ptr<IAwaitable> CreateAwaitable(std::function<void()> AAsyncProc,
                                            TOvOnExceptionProc AOnAsyncWaitException = {});

// Runs AProc on the main thread ATimeOut milliseconds from now; never inside the call, also when
// ATimeOut is 0. Callable from any thread.
void AsyncWait(int ATimeOut, std::function<void()> AProc);

// The delayed notify event of any component.
struct TAsyncComponentHelper {
  // Runs AEvent(ASender) on the main thread ATimeOut milliseconds from now, unless AComponent or
  // ASender has been destroyed by then.
  static void AWait(QObject* AComponent, int ATimeOut, QObject* ASender,
                    std::function<void(QObject* ASender)> AEvent);
};
