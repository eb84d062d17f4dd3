#pragma once

// How the frame reads the result of an engine update.

#include "KernelFin.h"

#include <functional>

// The engine holds data after a load with this status: loaded, or loaded without some rows.
bool IsFinanceLoaded(TFinStatus AStatus);

// Runs AUpdate. While it reports a changed source, AEditSource shows the source's connection
// dialog again and, when the user confirms it, the update runs again. True when the engine holds
// data at the end.
bool UpdateFinanceWithSourceRepeat(const std::function<TFinStatus()>& AUpdate,
                                   const std::function<bool()>& AEditSource);
