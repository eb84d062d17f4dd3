#pragma once

#include <cstddef>
#include <functional>

// Rows handled by one task of a parallel pass over rows: enough to outweigh handing out a task.
inline constexpr std::size_t RowsPerTask = std::size_t(1) << 16;

// Calls AWork(0) ... AWork(ACount - 1), each exactly once, on the calling thread and on free
// threads of the application's thread pool, and returns when all calls are done. A failure of
// one call is raised once the others are done (the first failure when there are several). The
// calling thread takes part, so this never waits for a busy pool.
void ParallelFor(int ACount, const std::function<void(int)>& AWork);

// Calls AWork(begin, end) over consecutive slices of [0, ACount) of ASliceSize items (the last
// may be shorter), as ParallelFor does.
void ParallelForSlices(std::size_t ACount, std::size_t ASliceSize,
                       const std::function<void(std::size_t, std::size_t)>& AWork);
