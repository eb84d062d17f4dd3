// The CSV reader on any bytes: decoding, delimiter detection and splitting must neither crash
// nor keep rows of another width than the detected column count.

#include "CsvReader.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks detection or a fixed delimiter, the rest is the file.
  static constexpr QChar Delimiters[] = {TCsvReader::AutoDelimiter, u',', u'\t', u'|'};
  const QChar delimiter = size == 0 ? TCsvReader::AutoDelimiter : Delimiters[data[0] % 4];
  const QByteArray bytes = size == 0 ? QByteArray() : FuzzBytes(data + 1, size - 1);
  try {
    const TFileText text = TFileText::FromBytes(bytes, TFileText::DefaultLegacyCodePage);
    TStringTable table;
    const TCsvReadStats stats = TCsvReader(delimiter, u'"').Read(text, table);
    if (stats.Rows != table.RowCount())
      std::abort();
    for (qsizetype column = 0; column < table.ColumnCount(); ++column) {
      if (table.Column(int(column)).Size() != table.RowCount())
        std::abort();
    }
  } catch (const std::exception&) {
    // A refused file is a sound answer.
  }
  return 0;
}
