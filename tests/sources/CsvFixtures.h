#pragma once

#include <QString>

// A file of tests/fixtures/csv.
inline QString CsvFixture(const char* name) {
  return QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/csv/") + QLatin1String(name);
}
