#pragma once

// Small workbooks made by the tests themselves: written with libxlsxwriter, and zip entries
// replaced or added afterwards to make damaged or hostile packages.

#include <QByteArray>
#include <QString>
#include <functional>
#include <xlsxwriter.h>

// Writes a workbook with AFill; constant memory writes strings inline instead of shared.
void WriteXlsx(const QString& APath, const std::function<void(lxw_workbook*)>& AFill,
               bool AConstantMemory = false);

// The unpacked bytes of a zip entry; empty when there is none.
QByteArray ZipEntry(const QString& APath, const QString& AEntry);
// Adds or replaces a zip entry.
void PutZipEntry(const QString& APath, const QString& AEntry, const QByteArray& AContent);

// The message a read raises: a workbook error's as it stands, another error's marked as not one.
QString WorkbookErrorOf(const std::function<void()>& ARead);
