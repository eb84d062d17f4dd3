/*
 * Turns an HTML page into the document's string table. A load takes the character set from the
 * declared content type, keeps it in FEncoding and hands over to Parse, which decodes the bytes,
 * scans them for a table and refills Data. A reload goes straight to Parse with the FEncoding
 * already held, so a changed declaration in the page is not noticed.
 */
#include "DocHTML.h"

#include "FileText.h"
#include "HtmlContentType.h"
#include "HtmlTableScan.h"
#include "RegularFile.h"
#include "ovConstants.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The text of the page: by its byte-order mark or its UTF-16 layout when it has one, else in the
// declared character set. A page that declares UTF-16 but is not is read as UTF-8, as browsers do.
std::optional<QString> PageText(const QByteArray& ABytes, const QByteArray& AEncoding) {
  const TFileText detected = TFileText::FromBytes(ABytes, "UTF-8");
  if (detected.EncodingName().startsWith(QLatin1String("UTF-16")) ||
      detected.EncodingName().startsWith(QLatin1String("UTF-32")))
    return detected.ToString();
  QByteArray encoding = AEncoding;
  // The bytes were not detected as UTF-16 or UTF-32 above, so decoding them by such a declaration
  // would garble the text.
  if (encoding.toLower().startsWith("utf-16") || encoding.toLower().startsWith("utf-32"))
    encoding = "UTF-8";
  QStringDecoder decoder(encoding.constData());
  if (!decoder.isValid())
    return std::nullopt;
  return decoder.decode(ABytes);
}

} // namespace

const TDocumentClass& TDocHTML::Class() {
  static const TDocumentClass docClass{QStringLiteral("TDocHTML"),
                                       [] { return std::make_shared<TDocHTML>(); }};
  return docClass;
}

bool TDocHTML::LoadFromFile(const QString& AFileName) {
  TDocument::LoadFromFile(AFileName);
  SetLoadError({});
  const QString contentType = GetHTMLContentType(AFileName);
  if (contentType.isEmpty()) {
    SetLoadError(QStringLiteral("Not an HTML page"));
    return false;
  }
  static const QRegularExpression charset(QStringLiteral("charset\\W+([\\w-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  // "text/html; charset=windows-1251" captures "windows-1251"; without a match FEncoding keeps its
  // value, UTF-8 in a new object.
  if (const QRegularExpressionMatch match = charset.match(contentType); match.hasMatch()) {
    const QByteArray name = match.captured(1).toLatin1();
    // Checked before the assignment, so an unknown name never replaces the FEncoding that Reload
    // uses.
    if (!QStringDecoder(name.constData()).isValid()) {
      SetLoadError(QStringLiteral("Unknown character set %1").arg(match.captured(1)));
      return false;
    }
    FEncoding = name;
  }
  return Parse(AFileName);
}

bool TDocHTML::Reload() {
  const QString path = GetFullPath();
  SetLoadError({});
  // An empty path gives false without a load error.
  return !path.isEmpty() && Parse(path);
}

bool TDocHTML::Parse(const QString& AFileName) {
  const std::optional<QString> page = PageText(ReadRegularFile(AFileName), FEncoding);
  if (!page) {
    SetLoadError(QStringLiteral("Unknown character set %1").arg(QString::fromLatin1(FEncoding)));
    return false;
  }
  const THtmlTable table = ScanHtmlTable(*page);
  if (!table.Found) {
    SetLoadError(GlobalStrings.NoData);
    return false;
  }
  TStringTable& data = Data();
  // Failures before this point leave the earlier rows in place; a table without cells still
  // empties them.
  data.Clear();
  if (table.Cells.empty() || table.Columns == 0) {
    SetLoadError(GlobalStrings.NoData);
    return false;
  }
  data.AppendRows(table.Cells, table.Columns);
  data.Squeeze();
  return true;
}
