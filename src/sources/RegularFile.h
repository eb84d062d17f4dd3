#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a regular file. A FIFO, a device or a folder is refused, so a name taken
// from a project file can never block the program or read endless data. Raises Exception when
// the file cannot be opened or read.
QByteArray ReadRegularFile(const QString& fileName);
