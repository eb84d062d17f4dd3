#pragma once

// The reader of Office Open XML workbooks (.xlsx, .xlsm): shared and inline strings, cell
// formats with built-in and custom number formats, the 1904 date system, merged ranges, the
// autofilter, tables, every sheet and the active one. Macros are never looked at. Entries are
// streamed within the zip limits; a DTD is skipped, external entities are never fetched and
// read as nothing, and an entity declared in the file fails the read.

#include "FormatSettings.h"
#include "Workbook.h"
#include "ZipArchive.h"

#include <memory>

// Raises EWorkbookError when the file is no such workbook or breaks the format or the limits.
std::unique_ptr<TWorkbook> ReadXlsx(const QString& AFileName, const FormatSettings& ASettings = {},
                                    TZipLimits ALimits = {});
