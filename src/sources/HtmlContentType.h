#pragma once

#include <QString>

// The HTML content type a file declares: the first text from a word "content" through a quote,
// "text/html" and the characters after it up to the next quote (letter case ignored, across
// lines), such as `content="text/html; charset=windows-1251`. Empty when the file declares none,
// so it is no HTML page. The file is read as text up to its first NUL character, so a workbook
// is not read on. Raises Exception when the file cannot be read.
QString GetHTMLContentType(const QString& fileName);
