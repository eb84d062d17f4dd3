#pragma once

#include "ovDataSourceTypes.h"

// The document of a table in an HTML page (".htm", ".html", and ".xls" files that are HTML pages):
// the page's last table, its first row the column titles, cells taken as they stand. The page is
// read in the character set it declares; a page with a UTF-16 or UTF-32 byte-order mark, or in
// UTF-16 without one, is read as such whatever it declares.
class TDocHTML : public TDocument {
public:
  static const TDocumentClass& Class();

  QString ClassName() const override { return Class().Name; }
  QString GetFileTypes() const override { return QStringLiteral("*.htm;*.html;*.xls"); }
  QString GetFilterString() const override {
    return QStringLiteral("HTML(*.htm;*.html)|*.htm;*.html");
  }
  // False, with a load error, for a file that declares no HTML content type, a character set
  // that is not known, or no table with rows. Raises Exception when the file cannot be read.
  bool LoadFromFile(const QString& AFileName) override;
  // Reads the page again in the character set of the last load.
  bool Reload() override;

  const QByteArray& Encoding() const { return FEncoding; }

private:
  bool Parse(const QString& AFileName);

  QByteArray FEncoding = "UTF-8";
};
