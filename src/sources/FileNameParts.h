#pragma once

#include <QString>

// Parts of a file name. Both "/" and "\" separate folders, so names written by the program on
// Windows (project files, recent documents) still split right.

// The name after the last folder separator.
QString FileNamePart(const QString& APath);
// The extension of the name part with its dot (".csv"); empty when the name has none, or only a
// dot at its end.
QString FileExtension(const QString& APath);
// The name part without its extension.
QString FileBaseName(const QString& APath);
