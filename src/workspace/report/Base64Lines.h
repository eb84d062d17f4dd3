#pragma once

#include <QByteArray>

// The data in standard base64, a CR LF between lines of 76 characters (none after the last).
QByteArray Base64Lines(const QByteArray& AData);
