#pragma once

// The reader of Excel 97-2003 workbooks (BIFF8 in a compound file): shared strings, numbers,
// booleans, errors, cached formula results, cell formats with built-in and custom number
// formats, the 1904 date system, merged ranges, every worksheet and the active one. Every
// record length is checked against the stream; macros and everything else are passed over.

#include "FormatSettings.h"
#include "Workbook.h"

#include <memory>

// Raises EWorkbookError when the file is no such workbook or breaks the format.
std::unique_ptr<TWorkbook> ReadXls(const QString& AFileName, const FormatSettings& ASettings = {});
