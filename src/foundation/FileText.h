#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// The decoded text of a file. A byte-order mark names the encoding (UTF-8, UTF-16, UTF-32).
// Without one, bytes with a NUL in every other byte position and none in the others are UTF-16;
// bytes that are valid UTF-8, or valid UTF-8 but for a few sequences (each read as U+FFFD), are
// UTF-8; anything else is text in the legacy code page. Valid UTF-8 is kept as the file's bytes
// (no second copy); any other text is decoded once into UTF-16.
class TFileText {
public:
  static constexpr const char* DefaultLegacyCodePage = "windows-1251";

  // Raise Exception when the file cannot be read (see TRegularFile) or the code page is unknown.
  static TFileText FromFile(const QString& fileName, const QByteArray& legacyCodePage);
  static TFileText FromBytes(QByteArray bytes, const QByteArray& legacyCodePage);

  bool IsUtf8() const { return FUtf8Start >= 0; }
  // The valid UTF-8 text without its byte-order mark; only when IsUtf8().
  std::string_view Utf8() const {
    return {FBytes.constData() + FUtf8Start, size_t(FBytes.size() - FUtf8Start)};
  }
  // The UTF-16 text; only when not IsUtf8().
  std::u16string_view Utf16() const { return {QStringView(FUtf16).utf16(), size_t(FUtf16.size())}; }
  QString ToString() const;
  // Gives back the memory of the text before the first `units` (bytes of UTF-8, else UTF-16
  // units), which must not be read again. Does nothing while the text's storage is shared.
  void ReleaseBefore(size_t units);
  // The name of the encoding the text was read with, such as "UTF-8" or "windows-1251".
  const QString& EncodingName() const { return FEncodingName; }
  // The UTF-8 sequences that were invalid and read as U+FFFD.
  qsizetype InvalidSequences() const { return FInvalidSequences; }
  // False when the start of the text holds a share of NUL and control characters that no text
  // file has: the file is binary data, whatever it decoded to.
  bool IsText() const { return FIsText; }

private:
  QByteArray FBytes;
  qsizetype FUtf8Start = -1;
  QString FUtf16;
  QString FEncodingName;
  qsizetype FInvalidSequences = 0;
  bool FIsText = true;
};
