#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// A sales table for benchmarks: a date column over two years, an amount column and text columns
// whose distinct values range from 2 to 10,000 (some with Cyrillic values). The same seed gives
// the same file.
struct TSalesCsvShape {
  qint64 Rows = 1'000'000;
  uint64_t Seed = 20240611;
  char Delimiter = ';';
  // The shape of a CRM export: a unique identifier column and a unique title column follow the
  // twenty columns.
  bool CrmExport = false;
};

class TSalesCsvGenerator {
public:
  // Column titles in file order: "Date", "Amount", the text columns, then for a CRM export "ID"
  // and "Title".
  static QStringList ColumnTitles(const TSalesCsvShape& shape = {});
  // Distinct values of each column in file order (0 for the date and amount columns, the row
  // count for the identifier and the title).
  static QList<int> Cardinalities(const TSalesCsvShape& shape = {});

  // Writes the header line and shape.Rows data lines (LF line ends, UTF-8); returns the size in
  // bytes. Raises nothing: a write failure returns -1.
  static qint64 Write(const QString& fileName, const TSalesCsvShape& shape);
};
