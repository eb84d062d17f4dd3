#pragma once

#include <QString>

// Writes the report page as "CorvexReport.html" into a folder only the user may enter (mode
// 0700), made once per run in the temporary folder; the file is replaced atomically, lines end
// with CR LF and the text ends with a line break. Returns the file's path; raises when the
// folder or the file cannot be written.
QString WriteReportFile(const QString& AHtml);
