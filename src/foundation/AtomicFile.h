#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Replaces the file with the data through a temporary file that is renamed once it is
// complete, so a crash or a full disk never leaves half a file: on failure the previous file
// stays whole and Exception is raised with the file system's reason.
void WriteFileAtomic(const QString& fileName, const QByteArray& data);
// The same, the new file holding APermissions before its first byte is written (a file only the
// user may read never passes through a wider mode).
void WriteFileAtomic(const QString& fileName, const QByteArray& data,
                     QFileDevice::Permissions permissions);
