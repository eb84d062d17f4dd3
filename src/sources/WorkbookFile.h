#pragma once

#include "FormatSettings.h"
#include "Sheet.h"

#include <memory>

// Opens a workbook with the reader its first bytes call for, whatever its name says. Raises
// EWorkbookError when the file is no workbook that a reader knows, Exception when it cannot be
// read at all.
std::unique_ptr<ISheet> OpenWorkbook(const QString& AFileName,
                                     const FormatSettings& ASettings = {});
