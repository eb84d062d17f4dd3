#pragma once

#include "ovDataSourceTypes.h"

// The document of a delimited text file (".csv"): it finds the encoding, the delimiter and the
// number of columns by itself and keeps the lines that have that many fields. It gives no column
// kinds: the loader classifies the columns by content.
class TDocCSV : public TDocument {
public:
  static const TDocumentClass& Class();

  QString ClassName() const override { return Class().Name; }
  QString GetTypeName() const override { return QStringLiteral("DocCSV"); }
  QString GetFileTypes() const override { return QStringLiteral("*.csv"); }
  QString GetFilterString() const override { return QStringLiteral("CSV(*.csv)|*.csv"); }
  bool LoadFromFile(const QString& AFileName) override;
  bool Reload() override;

  // Loads the file into the table; ";" as the delimiter asks for detection. False, with a load
  // error, when no data row is kept. Raises Exception when the file cannot be read.
  bool ReadCsvFile(const QString& AFileName, QChar ADelimiter, QChar AQuoteChar);

private:
  QChar FDelimiter = u';';
  QChar FQuoteChar = u'"';
};
