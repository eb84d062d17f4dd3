#include "FileText.h"

#include "MemoryPages.h"
#include "ParallelFor.h"
#include "RegularFile.h"
#include "ovException.h"

#include <QStringDecoder>
#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <vector>

namespace {

// The start of a file that the encoding guesses and the text check look at.
constexpr qsizetype SampleSize = 1 << 16;

std::span<const uint8_t> Sample(const QByteArray& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.constData()),
          size_t(std::min(bytes.size(), SampleSize))};
}

// UTF-16 without a mark: the high bytes of ASCII characters (delimiters, digits, line ends) are
// NUL, at least one unit in sixteen, and few low bytes are (those of characters such as U+0400).
std::optional<QStringConverter::Encoding> UnmarkedUtf16(const QByteArray& bytes) {
  const std::span<const uint8_t> sample = Sample(bytes);
  const size_t units = sample.size() / 2;
  std::array<size_t, 2> nuls{};
  for (size_t i = 0; i < units * 2; ++i)
    nuls[i % 2] += sample[i] == 0;
  const auto highBytes = [units](size_t high, size_t low) {
    return units > 0 && high * 16 >= units && low * 16 <= high;
  };
  if (highBytes(nuls[1], nuls[0]))
    return QStringConverter::Utf16LE;
  if (highBytes(nuls[0], nuls[1]))
    return QStringConverter::Utf16BE;
  return std::nullopt;
}

// Control characters that text files do not hold: all but tab, line feed, vertical tab, form
// feed and carriage return.
template <typename Unit> bool IsBinaryControl(Unit c) {
  return (c < 0x20 && (c < 0x09 || c > 0x0D)) || c == 0x7F;
}

// More than one unit in fifty a binary control character.
template <typename Unit> bool LooksLikeText(std::span<const Unit> units) {
  size_t controls = 0;
  for (const Unit c : units)
    controls += IsBinaryControl(c);
  return controls * 50 <= units.size();
}

// Whether the bytes are valid UTF-8, checked in parallel parts that start where a character does.
bool IsValidUtf8(const QByteArray& bytes) {
  constexpr qsizetype PartSize = qsizetype(1) << 22;
  const qsizetype parts = std::max<qsizetype>(1, bytes.size() / PartSize);
  std::vector<qsizetype> bounds(size_t(parts) + 1, bytes.size());
  for (qsizetype k = 0; k < parts; ++k) {
    qsizetype pos = bytes.size() * k / parts;
    // Continuation bytes (10xxxxxx) belong to the character before; a run longer than a
    // character's is invalid whichever part checks it.
    for (int n = 0; n < 3 && pos > 0 && pos < bytes.size() && (bytes[pos] & 0xC0) == 0x80; ++n)
      ++pos;
    bounds[size_t(k)] = pos;
  }
  std::atomic<bool> valid = true;
  ParallelFor(int(parts), [&](int k) {
    const qsizetype begin = bounds[size_t(k)], end = bounds[size_t(k) + 1];
    if (!QUtf8StringView(bytes.constData() + begin, end - begin).isValidUtf8())
      valid = false;
  });
  return valid;
}

struct TUtf8Scan {
  qsizetype MultiByte = 0; // valid sequences of two to four bytes
  qsizetype Invalid = 0;   // sequences read as U+FFFD, each as long as the decoder takes it
};

// The length of the valid UTF-8 sequence at p, 0 when there is none.
int ValidSequenceLength(const uint8_t* p, const uint8_t* end) {
  const auto continuation = [&](int i, uint8_t low = 0x80, uint8_t high = 0xBF) {
    return p + i < end && p[i] >= low && p[i] <= high;
  };
  const uint8_t c = *p;
  if (c >= 0xC2 && c <= 0xDF)
    return continuation(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const uint8_t low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const uint8_t low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

TUtf8Scan ScanUtf8(const QByteArray& bytes) {
  TUtf8Scan scan;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const uint8_t* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    if (const int length = ValidSequenceLength(p, end)) {
      ++scan.MultiByte;
      p += length;
      continue;
    }
    ++scan.Invalid;
    // Continuation bytes after a bad byte belong to the same replaced sequence.
    for (++p; p < end && (*p & 0xC0) == 0x80; ++p) {
    }
  }
  return scan;
}

} // namespace

TFileText TFileText::FromFile(const QString& fileName, const QByteArray& legacyCodePage) {
  return FromBytes(ReadRegularFile(fileName), legacyCodePage);
}

TFileText TFileText::FromBytes(QByteArray bytes, const QByteArray& legacyCodePage) {
  TFileText text;
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
  if (!encoding)
    encoding = UnmarkedUtf16(bytes);
  const bool markedUtf8 = encoding == QStringConverter::Utf8;
  if (!encoding || markedUtf8) {
    text.FIsText = LooksLikeText(Sample(bytes));
    if (IsValidUtf8(bytes)) {
      text.FUtf8Start = markedUtf8 ? 3 : 0;
      text.FBytes = std::move(bytes);
      text.FEncodingName = QStringLiteral("UTF-8");
      return text;
    }
    // A few bad sequences in UTF-8 text: the valid ones outnumber them two to one, where
    // legacy text has few valid ones.
    const TUtf8Scan scan = ScanUtf8(bytes);
    if (markedUtf8 || scan.Invalid * 2 <= scan.MultiByte) {
      encoding = QStringConverter::Utf8;
      text.FInvalidSequences = scan.Invalid;
    }
  }
  // The decoder drops a leading byte-order mark.
  QStringDecoder decoder =
      encoding ? QStringDecoder(*encoding) : QStringDecoder(legacyCodePage.constData());
  if (!decoder.isValid())
    throw Exception(
        QStringLiteral("Unknown code page \"%1\"").arg(QString::fromLatin1(legacyCodePage)));
  text.FEncodingName = QString::fromLatin1(decoder.name());
  text.FUtf16 = decoder.decode(bytes);
  if (encoding && encoding != QStringConverter::Utf8)
    text.FIsText = LooksLikeText(std::span<const char16_t>(
        QStringView(text.FUtf16).utf16(), size_t(std::min(text.FUtf16.size(), SampleSize / 2))));
  return text;
}

QString TFileText::ToString() const {
  if (!IsUtf8())
    return FUtf16;
  const std::string_view utf8 = Utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void TFileText::ReleaseBefore(size_t units) {
  if (IsUtf8()) {
    if (FBytes.isDetached())
      ReleaseWholePages(FBytes.data() + FUtf8Start, std::min(units, Utf8().size()));
  } else if (FUtf16.isDetached()) {
    ReleaseWholePages(FUtf16.data(), std::min(units, Utf16().size()) * sizeof(char16_t));
  }
}
