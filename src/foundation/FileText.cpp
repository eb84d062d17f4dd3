#include "FileText.h"

#include "RegularFile.h"
#include "ovException.h"

#include <QStringDecoder>

TFileText TFileText::FromFile(const QString& fileName, const QByteArray& legacyCodePage) {
  return FromBytes(ReadRegularFile(fileName), legacyCodePage);
}

TFileText TFileText::FromBytes(QByteArray bytes, const QByteArray& legacyCodePage) {
  TFileText text;
  const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
  const bool validUtf8 = (!bom || bom == QStringConverter::Utf8) &&
                         QUtf8StringView(bytes.constData(), bytes.size()).isValidUtf8();
  if (validUtf8) {
    text.FBytes = std::move(bytes);
    text.FUtf8Start = bom ? 3 : 0;
    text.FEncodingName = QStringLiteral("UTF-8");
    return text;
  }
  // Marked UTF-8 with invalid bytes is decoded with replacement characters. The decoder drops a
  // leading byte-order mark.
  QStringDecoder decoder = bom ? QStringDecoder(*bom) : QStringDecoder(legacyCodePage.constData());
  if (!decoder.isValid())
    throw Exception(
        QStringLiteral("Unknown code page \"%1\"").arg(QString::fromLatin1(legacyCodePage)));
  text.FEncodingName = QString::fromLatin1(decoder.name());
  text.FUtf16 = decoder.decode(bytes);
  return text;
}

QString TFileText::ToString() const {
  if (!IsUtf8())
    return FUtf16;
  const std::string_view utf8 = Utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
