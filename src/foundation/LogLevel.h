#pragma once

#include "ovEnum.h"

#include <cstdint>

// Levels of log messages, lowest first. The value names are the level names written to the log.
OV_ENUM(TLogLevel, uint8_t, all, trace, debug, info, warn, error, fatal, off)
