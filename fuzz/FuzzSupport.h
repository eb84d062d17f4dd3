#pragma once

// What the harnesses share: the Qt application object and a private file for readers that take
// a file name.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Creates the application object once; call from LLVMFuzzerInitialize.
void FuzzInitialize(int* AArgc, char*** AArgv);

// Writes the input to this process's scratch file (replacing what it held) and answers its name.
QString FuzzInputFile(const uint8_t* AData, std::size_t ASize, const QString& ASuffix);

inline QByteArray FuzzBytes(const uint8_t* AData, std::size_t ASize) {
  return QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize));
}
