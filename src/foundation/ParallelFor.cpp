#include "ParallelFor.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Shared with the pool tasks, which may start only after the call has returned: such a late
// task finds no index left and touches nothing but this state.
struct TParallelRun {
  const std::function<void(int)>* Work = nullptr;
  int Count = 0;
  std::atomic<int> Next{0};
  // Threads inside Run; an index is only claimed by a thread counted here.
  std::atomic<int> Busy{0};
  std::mutex Lock;
  std::condition_variable Idle;
  std::exception_ptr Failure;

  void Run() {
    ++Busy;
    for (int i = Next++; i < Count; i = Next++) {
      try {
        (*Work)(i);
      } catch (...) {
        const std::lock_guard lock(Lock);
        if (!Failure)
          Failure = std::current_exception();
      }
    }
    if (--Busy == 0) {
      const std::lock_guard lock(Lock);
      Idle.notify_all();
    }
  }
};

} // namespace

void ParallelFor(int ACount, const std::function<void(int)>& AWork) {
  if (ACount <= 0)
    return;
  auto run = std::make_shared<TParallelRun>();
  run->Work = &AWork;
  run->Count = ACount;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int helpers = std::min(ACount, pool->maxThreadCount()) - 1;
  for (int i = 0; i < helpers; ++i)
    if (!pool->tryStart([run] { run->Run(); }))
      break;
  run->Run();
  std::unique_lock lock(run->Lock);
  run->Idle.wait(lock, [&] { return run->Busy == 0; });
  if (run->Failure)
    std::rethrow_exception(run->Failure);
}

void ParallelForSlices(std::size_t ACount, std::size_t ASliceSize,
                       const std::function<void(std::size_t, std::size_t)>& AWork) {
  const std::size_t size = std::max<std::size_t>(ASliceSize, 1);
  ParallelFor(int((ACount + size - 1) / size), [&](int ASlice) {
    const std::size_t begin = std::size_t(ASlice) * size;
    AWork(begin, std::min(ACount, begin + size));
  });
}
