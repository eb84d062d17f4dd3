/*
 * Free functions for opening addresses and files, dialogs, text and number formatting, the row
 * limit in SQL texts, encoding detection, assertions and JSON access. What is to be opened goes
 * through ShellOpen or OpenLocalPath, which check the scheme or the kind of file and log a refusal
 * before Desktop() is asked. The JSON path readers share FindPath: the JsonGet functions throw on
 * a missing or unsuitable value, except that JsonGetStrDef has a default for a missing or null
 * one, and the JsonTryGet functions return false.
 */
#include "ovFunctions.h"

#include "Desktop.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovVersion.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Without a log instance the refusal goes unrecorded; the callers return false either way.
void LogRefused(const QString& AWhat, const QString& AText) {
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(QStringLiteral("%1 refused: %2").arg(AWhat, AText));
}

// A desktop launcher runs its command when opened, executable or not.
bool IsDesktopLauncher(const QFileInfo& AInfo) {
  // The suffix decides first, in any letter case; the MIME lookup can recognise a launcher by its
  // content when the name has no known suffix.
  return AInfo.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0 ||
         QMimeDatabase().mimeTypeForFile(AInfo).inherits(QStringLiteral("application/x-desktop"));
}

// An existing local folder, or regular file that opening does not run.
bool IsOpenableLocalPath(const QFileInfo& AInfo) {
  // A path that does not exist is neither folder nor file, so it is refused too.
  return AInfo.isDir() || (AInfo.isFile() && !AInfo.isExecutable() && !IsDesktopLauncher(AInfo));
}

// The address without the query items that make a mail program attach files ("attach=",
// "attachment=", in any letter case and encoding).
QUrl WithoutAttachments(QUrl AMail) {
  QStringList kept;
  // Splitting the encoded form keeps a %26 inside a value from acting as a separator. From
  // Subject=Hi&Attach=x only Subject=Hi is kept.
  for (const QString& item : AMail.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
    // The key is decoded for the comparison, so %61ttach counts as attach; the item itself is kept
    // in its encoded form.
    const QString key = QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toLatin1());
    if (!key.trimmed().startsWith(QLatin1String("attach"), Qt::CaseInsensitive))
      kept << item;
  }
  // A null query removes the question mark along with the items.
  if (kept.isEmpty())
    AMail.setQuery(QString());
  else
    AMail.setQuery(kept.join(u'&'), QUrl::StrictMode);
  return AMail;
}

bool OpenLocalPath(const QString& AWhat, const QString& APath) {
  const QFileInfo info(APath);
  if (!IsOpenableLocalPath(info)) {
    LogRefused(AWhat, APath);
    return false;
  }
  // A relative name is resolved against the current folder here, since a file URL needs a full
  // path.
  return Desktop()->OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace

// --- Shell, mail and version ---------------------------------------------------------------

QString& ProductPageAddress() {
  // Returned by reference, so assigning to the result changes the address for later calls. The %s
  // is the place for the site language, filled by OpenProductPage.
  static QString address = QStringLiteral("https://corvex-analytics.com/%s/");
  return address;
}

// Chooses by the scheme in lower case. A web address needs a host and a mail address a recipient;
// those without, an empty text and other schemes fall through to the log line at the end. File
// addresses and plain paths return straight from OpenLocalPath, which logs its own refusals, so
// nothing is logged twice.
bool ShellOpen(const QString& AText) {
  const QUrl url(AText.trimmed());
  const QString scheme = url.scheme().toLower();
  if (scheme == u"http" || scheme == u"https") {
    if (url.isValid() && !url.host().isEmpty())
      return Desktop()->OpenUrl(url);
  } else if (scheme == u"mailto") {
    if (url.isValid() && !url.path().isEmpty())
      return Desktop()->OpenUrl(WithoutAttachments(url));
  } else if (scheme == u"file") {
    return OpenLocalPath(QStringLiteral("ShellOpen"), url.toLocalFile());
  } else if (scheme.isEmpty() && !AText.isEmpty()) {
    return OpenLocalPath(QStringLiteral("ShellOpen"), AText);
  }
  LogRefused(QStringLiteral("ShellOpen"), AText);
  return false;
}

bool ShellOpenFile(const QString& AFileName) {
  return OpenLocalPath(QStringLiteral("ShellOpenFile"), AFileName);
}

bool SendSupportMail() {
  QUrl mail;
  mail.setScheme(QStringLiteral("mailto"));
  mail.setPath(MessageAddresses().SupportMail);
  mail.setQuery(QStringLiteral("Subject=Corvex"));
  // With an empty support address the mail has no path, and ShellOpen refuses it.
  return ShellOpen(mail.toString());
}

bool OpenProductPage() {
  // A copy, because replace edits in place and the stored address must keep its %s.
  QString page = ProductPageAddress();
  return ShellOpen(page.replace(QStringLiteral("%s"), GlobalStrings.SiteLang));
}

QString VersionToText(const TFileVersion& AVersion) {
  const auto& n = AVersion.Numbers;
  return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

QString GetAppVersion() {
  return VersionToText({{uint16_t(CorvexVersionMajor), uint16_t(CorvexVersionMinor),
                         uint16_t(CorvexVersionPatch), 0}});
}

QString GetWindowsUserName() {
  // USER wins over USERNAME; with neither set the result is empty.
  const QString user = qEnvironmentVariable("USER");
  return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

// --- Dialogs and clipboard -----------------------------------------------------------------

void ShowWarning(const QString& AText) {
  Desktop()->ShowMessage(TMessageKind::mkWarning, AText);
}

void ShowError(const QString& AText) {
  Desktop()->ShowMessage(TMessageKind::mkError, AText);
}

bool InputText(const QString& ACaption, const QString& APrompt, QString& AValue) {
  // The dialog edits a copy, so AValue keeps its old text on cancel or on an empty entry.
  QString entered = AValue;
  if (!Desktop()->InputText(ACaption, APrompt, entered) || entered.isEmpty())
    return false;
  AValue = entered;
  return true;
}

bool SetClipboard(const QVariant& AValue) {
  if (!AValue.isValid() || AValue.isNull())
    return false;
  // A variant holding an empty string is valid and not null, so it needs a test of its own.
  if (AValue.metaType() == QMetaType::fromType<QString>() && AValue.toString().isEmpty())
    return false;
  return Desktop()->SetClipboard(AValue);
}

// --- Text ----------------------------------------------------------------------------------

std::optional<bool> TryStrToBool(QStringView AText) {
  const QStringView text = AText.trimmed();
  if (text.compare(u"True", Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(u"False", Qt::CaseInsensitive) == 0)
    return false;
  // Other texts must be whole numbers: 0 gives false and -1 gives true, while yes or an empty text
  // gives no value.
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  if (ok)
    return number != 0;
  return std::nullopt;
}

// Drops everything from a < through the next >, so a<b>c gives ac. A > outside a tag stays, and a
// < that is never closed drops the rest of the text.
QString StripTags(const QString& AText) {
  QString result;
  result.reserve(AText.size());
  bool inTag = false;
  for (const QChar c : AText) {
    if (inTag)
      inTag = c != u'>';
    else if (c == u'<')
      inTag = true;
    else
      result += c;
  }
  return result;
}

QString ToPlainLine(const QString& AText) {
  QString line = AText;
  for (QChar& c : line) {
    if (c == u'\r' || c == u'\t' || c == u'"')
      c = u' ';
  }
  return StripTags(line);
}

// R&D/QA! becomes R and D QA. The inserted word brings its own spaces, so an ampersand that
// already stood between spaces ends up with two on each side.
QString StripSpecialChars(const QString& AText) {
  QString result;
  result.reserve(AText.size());
  for (const QChar c : AText) {
    if (c == u'"' || c == u'№' || c == u'!')
      continue;
    if (c == u'/')
      result += u' ';
    else if (c == u'&')
      result += QStringLiteral(" and ");
    else
      result += c;
  }
  return result;
}

QString BlankToQuotes(const QString& AText) {
  // White space alone counts as blank; other text comes back untrimmed.
  return AText.trimmed().isEmpty() ? QStringLiteral("\"\"") : AText;
}

namespace {

constexpr qsizetype MaxFileNameBytes = 255;
// An extension up to this length (dot included) is kept when a long name is cut.
constexpr qsizetype MaxKeptExtensionBytes = 16;

qsizetype Utf8Length(char32_t ACodePoint) {
  return ACodePoint < 0x80 ? 1 : ACodePoint < 0x800 ? 2 : ACodePoint < 0x10000 ? 3 : 4;
}

qsizetype Utf8Length(const QList<char32_t>& ACodePoints) {
  qsizetype length = 0;
  for (const char32_t c : ACodePoints)
    length += Utf8Length(c);
  return length;
}

// The name cut to the longest run of whole characters whose UTF-8 form, with the extension
// when it is short, fits MaxFileNameBytes.
QList<char32_t> CapFileNameLength(QList<char32_t> AName) {
  if (Utf8Length(AName) <= MaxFileNameBytes)
    return AName;
  QList<char32_t> extension;
  const qsizetype dot = AName.lastIndexOf(U'.');
  // A dot at position 0 begins the name, not an extension. An extension over the limit is treated
  // as ordinary text and cut with the rest.
  if (dot > 0 && Utf8Length(AName.mid(dot)) <= MaxKeptExtensionBytes) {
    extension = AName.mid(dot);
    AName.resize(dot);
  }
  // For 300 letters a followed by .txt, the extension takes 4 bytes and leaves room for 251
  // letters, 255 bytes in all.
  qsizetype room = MaxFileNameBytes - Utf8Length(extension);
  qsizetype kept = 0;
  // Stops before a character that does not fit whole, so the result can be a few bytes under the
  // limit.
  while (kept < AName.size() && Utf8Length(AName[kept]) <= room)
    room -= Utf8Length(AName[kept++]);
  AName.resize(kept);
  return AName + extension;
}

} // namespace

QString ValidFileName(const QString& AName) {
  const auto invalid = [](char32_t c) {
    const QChar::Category category = QChar::category(c);
    return c == U'/' || c == U'\\' || category == QChar::Other_Control ||
           category == QChar::Other_Format;
  };
  QList<char32_t> name;
  name.reserve(AName.size());
  // Code points, not UTF-16 units, so that a surrogate pair is judged and measured as one
  // character.
  for (const char32_t c : AName.toUcs4()) {
    // Dots are dropped while nothing has been kept yet: ../a gives a, and .. gives nothing.
    if (!invalid(c) && !(c == U'.' && name.isEmpty()))
      name.append(c);
  }
  // Empty input returns an empty name, but input that loses all its characters is an error.
  if (name.isEmpty() && !AName.isEmpty())
    throw Exception(QStringLiteral("\"%1\" is not a valid file name").arg(AName));
  name = CapFileNameLength(std::move(name));
  return QString::fromUcs4(name.constData(), name.size());
}

int CountOccurrences(const QString& APart, const QString& AText) {
  // An empty part would match without moving the search on, and the loop below would not end.
  if (APart.isEmpty())
    return 0;
  int count = 0;
  // The search resumes after the whole match, so occurrences do not overlap: aa is counted twice
  // in aaaa and once in aaa.
  for (qsizetype at = AText.indexOf(APart); at >= 0; at = AText.indexOf(APart, at + APart.size()))
    ++count;
  return count;
}

bool ContainsAnyOf(const QString& AText, const QString& AList) {
  return ContainsAnyOf(QStringView(AText), ContainsItems(AList));
}

QList<QStringView> ContainsItems(const QString& AList) {
  // The views point into AList, which must outlive the returned list unchanged. Empty parts are
  // skipped because an empty item would be found in any text; a||b gives a and b.
  return QStringView(AList).split(u'|', Qt::SkipEmptyParts);
}

bool ContainsAnyOf(QStringView AText, const QList<QStringView>& AItems) {
  for (const QStringView item : AItems) {
    if (AText.contains(item, Qt::CaseInsensitive))
      return true;
  }
  return false;
}

QString SplitCamelCase(const QString& AText) {
  QString result;
  result.reserve(AText.size() + AText.size() / 4);
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    // A space goes before a capital that follows neither a capital nor white space, so runs of
    // capitals stay together: OrderID gives Order ID, and Item2Name gives Item2 Name.
    if (i > 0 && c.isUpper() && !AText[i - 1].isUpper() && !AText[i - 1].isSpace())
      result += u' ';
    result += c;
  }
  return result;
}

// With a point as separator, 3.14159 gives 3.14, 12.345 gives 12.3 and 12345 gives 1.23E4. The
// exponent form begins where the rounded magnitude reaches 1000.
QString FormatSignificant(double AValue, QChar ADecimalSeparator) {
  if (std::isnan(AValue))
    return QStringLiteral("NAN");
  if (std::isinf(AValue))
    return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

  constexpr int Precision = 3;
  const int decimals = AValue < 10 ? 2 : AValue < 100 ? 1 : 0;

  // The decimal digits of |AValue| (0.DDD... × 10^exponent), rounded half away from zero at
  // three significant digits or at the decimals, whichever comes first.
  char buffer[32];
  // Prints 17 significant digits, one before the separator and 16 after. The separator is skipped
  // by position, so it does not matter whether the locale writes a point or a comma.
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(AValue));
  QByteArray digits;
  digits.append(buffer[0]);
  digits.append(buffer + 2, 16);
  // The printed exponent belongs to d.ddd and this one to 0.ddd, hence the added 1: 12.3 is
  // printed with e+01 and gets exponent 2.
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
  // The number of leading digits that survive. 0.0123 has exponent -1 and two decimals, so one
  // digit is kept and the text is 0.01.
  const int keep = std::min(Precision, exponent + decimals);
  if (keep < 0 || (keep == 0 && digits[0] < '5')) {
    digits.clear();
  } else if (keep == 0) {
    // The rounding place lies just before the first digit, so rounding up leaves a single 1 one
    // place higher: 0.005 prints as 0.01.
    digits = "1";
    ++exponent;
  } else {
    const bool up = digits[keep] >= '5';
    digits.truncate(keep);
    // Carries through nines: 9.996 keeps 999, which turns into 1000 with exponent 2 and prints as
    // 10.00.
    for (qsizetype i = keep - 1; up && i >= 0; --i) {
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) {
        digits.prepend('1');
        ++exponent;
      }
    }
    while (digits.endsWith('0'))
      digits.chop(1);
  }

  QString text;
  // The digits are empty once the value has rounded to zero, and the sign goes with them: -0.001
  // gives 0.00.
  if (!digits.isEmpty() && AValue < 0)
    text += u'-';
  if (exponent > Precision && !digits.isEmpty()) {
    text += QChar(digits[0]);
    if (digits.size() > 1)
      text += ADecimalSeparator + QString::fromLatin1(digits.mid(1));
    return text + u'E' + QString::number(exponent - 1);
  }
  // Positions outside the digits read as 0. This restores the trailing zeros chopped above and
  // fills the places between the separator and the first digit of a small value.
  const auto digitAt = [&](int position) { // position 0 is the first significant digit
    return position >= 0 && position < digits.size() ? QChar(digits[position]) : QChar(u'0');
  };
  if (exponent <= 0)
    text += u'0';
  for (int p = 0; p < exponent; ++p)
    text += digitAt(p);
  if (decimals > 0) {
    text += ADecimalSeparator;
    for (int d = 0; d < decimals; ++d)
      text += digitAt(exponent + d);
  }
  return text;
}

bool IsLightColor(uint32_t AColor) {
  const uint32_t red = (AColor >> 16) & 0xFF;
  const uint32_t green = (AColor >> 8) & 0xFF;
  const uint32_t blue = AColor & 0xFF;
  // Green counts twice, so the sum runs from 0 to 1020. Grey 0x808080 gives 512 and is light;
  // 0x606060 gives 384 and is not.
  return red + 2 * green + blue > 400;
}

// --- SQL row limit -------------------------------------------------------------------------

namespace {

const QString Limit15 = QStringLiteral(" LIMIT 15");
const QString Limit50 = QStringLiteral(" LIMIT 50");
constexpr qsizetype LimitWordLength = 7; // " LIMIT "

struct TLimitSpan {
  qsizetype Start = -1;
  qsizetype Length = 0;
};

TLimitSpan FindSQLLimit(const QString& ASQL, bool ALastOf15) {
  // A limit beginning with 15 is preferred to one beginning with 50, wherever they stand. The flag
  // picks the last or the first of the former; for the latter the first is taken.
  qsizetype at = ALastOf15 ? ASQL.lastIndexOf(Limit15, -1, Qt::CaseInsensitive)
                           : ASQL.indexOf(Limit15, 0, Qt::CaseInsensitive);
  if (at < 0)
    at = ASQL.indexOf(Limit50, 0, Qt::CaseInsensitive);
  if (at < 0)
    return {};
  const qsizetype start = at + LimitWordLength;
  qsizetype end = start;
  // The search matches just the beginning of a number, so the span runs on to the next white
  // space: for LIMIT 150 it covers 150, not 15.
  while (end < ASQL.size() && !ASQL[end].isSpace())
    ++end;
  return {start, end - start};
}

} // namespace

QString GetSQLLimit(const QString& ASQL) {
  const TLimitSpan limit = FindSQLLimit(ASQL, false);
  return limit.Start < 0 ? QString() : ASQL.mid(limit.Start, limit.Length);
}

QString ReplaceSQLLimit(const QString& ASQL, const QString& ANewLimit) {
  const TLimitSpan limit = FindSQLLimit(ASQL, true);
  if (limit.Start < 0)
    return ASQL;
  QString sql = ASQL;
  // Replaced by position, so the same digits elsewhere in the statement stay as they are.
  return sql.replace(limit.Start, limit.Length, ANewLimit);
}

// --- Encoding ------------------------------------------------------------------------------

namespace {

constexpr qint64 EncodingProbeSize = 127;

// Valid UTF-8 holding at least one multi-byte sequence; a sequence cut by the end of the
// bytes counts when the bytes present are right.
bool IsMultiByteUtf8(QByteArrayView ABytes) {
  bool multiByte = false;
  const qsizetype size = ABytes.size();
  for (qsizetype i = 0; i < size;) {
    const auto lead = uint8_t(ABytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    uint8_t low = 0x80, high = 0xBF; // range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
      high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
      return false;
    }
    for (int k = 1; k < length; ++k) {
      // The probe can end in the middle of a character, so a sequence that was right up to the cut
      // is accepted.
      if (i + k == size)
        return true;
      const auto next = uint8_t(ABytes[i + k]);
      // The narrowed range applies to the second byte alone. CF F0, two Cyrillic letters in
      // Windows-1251, fails here because F0 is above BF.
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
        return false;
    }
    multiByte = true;
    i += length;
  }
  return multiByte;
}

} // namespace

// Leaves the stream at its start, with a byte order mark still to be read. A probe of plain ASCII,
// or an empty stream, gives teAnsi.
TTextEncoding DetectStreamEncoding(QIODevice& AStream) {
  AStream.seek(0);
  const QByteArray head = AStream.read(std::min(AStream.size(), EncodingProbeSize));
  AStream.seek(0);
  if (head.startsWith("\xEF\xBB\xBF"))
    return TTextEncoding::teUtf8;
  if (head.startsWith("\xFF\xFE"))
    return TTextEncoding::teUtf16LE;
  if (head.startsWith("\xFE\xFF"))
    return TTextEncoding::teUtf16BE;
  return IsMultiByteUtf8(head) ? TTextEncoding::teUtf8 : TTextEncoding::teAnsi;
}

// --- Type checks ---------------------------------------------------------------------------

void AssertionFailed(const QString& AMessage, const std::source_location& AWhere) {
  // The source path is reduced to the bare file name before it goes into the message.
  throw Exception(QStringLiteral("%1 (%2, line %3)")
                      .arg(AMessage, QFileInfo(QString::fromUtf8(AWhere.file_name())).fileName())
                      .arg(AWhere.line()));
}

void CastAssertionFailed(const QString& AObjectClass, const QString& ATargetClass,
                         const std::source_location& AWhere) {
  // An empty class name is taken as no object, so the message then begins with nil<>.
  const QString object = AObjectClass.isEmpty() ? QStringLiteral("nil") : AObjectClass;
  AssertionFailed(object + QStringLiteral("<>") + ATargetClass, AWhere);
}

QMetaType::Type B24TypeCodeToFieldType(const QString& ACode) {
  // Codes are compared whole and with letter case, so S:Date does not catch S:DateTime. A code not
  // listed here becomes text.
  if (ACode == u"N")
    return QMetaType::Double;
  if (ACode == u"S:DateTime")
    return QMetaType::QDateTime;
  if (ACode == u"S:Date")
    return QMetaType::QDate;
  return QMetaType::QString;
}

// --- JSON ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseConversion(const TJson& AValue, const char* ATarget) {
  throw EJSONException(QStringLiteral("Conversion from %1 to %2 is not supported")
                           .arg(QString::fromUtf8(AValue.type_name()), QString::fromUtf8(ATarget)));
}

[[noreturn]] void RaiseOutOfRange() {
  throw EJSONException(QStringLiteral("Argument out of range"));
}

const TJson& RequireObject(const TJson& AValue) {
  if (!AValue.is_object())
    RaiseConversion(AValue, "object");
  return AValue;
}

const TJson& RequireArray(const TJson& AValue) {
  if (!AValue.is_array())
    RaiseConversion(AValue, "array");
  return AValue;
}

// The value at a path, or nullptr when the path is missing or malformed.
const TJson* FindPath(const TJson& ARoot, const QString& APath) {
  const QByteArray path = APath.toUtf8();
  const char* p = path.constData();
  const char* const end = p + path.size();
  const TJson* node = &ARoot;
  // For items[0].name, items is looked up in the root, [0] picks the element, the dot is skipped
  // and name is looked up in that element. An empty path gives the root itself. The result points
  // into ARoot and holds while that tree is unchanged.
  while (p < end) {
    if (*p == '[') {
      size_t index = 0;
      const char* digit = ++p;
      for (; p < end && *p >= '0' && *p <= '9'; ++p)
        index = index * 10 + size_t(*p - '0');
      if (p == digit || p == end || *p != ']' || !node->is_array() || index >= node->size())
        return nullptr;
      node = &(*node)[index];
      ++p;
    } else {
      const char* nameEnd = p;
      while (nameEnd < end && *nameEnd != '.' && *nameEnd != '[')
        ++nameEnd;
      // An empty name means a leading dot or two dots in a row.
      if (nameEnd == p || !node->is_object())
        return nullptr;
      const auto member = node->find(std::string(p, nameEnd));
      if (member == node->end())
        return nullptr;
      node = &*member;
      p = nameEnd;
    }
    // Steps over one dot between parts; a path that ends in a dot is malformed.
    if (p < end && *p == '.' && ++p == end)
      return nullptr;
  }
  return node;
}

const TJson& GetPath(const TJson& ARoot, const QString& APath) {
  const TJson* found = FindPath(ARoot, APath);
  if (!found)
    throw EJSONException(QStringLiteral("Value '%1' not found").arg(APath));
  return *found;
}

// A whole JSON number within 64-bit signed integers.
std::optional<int64_t> AsInt64(const TJson& AValue) {
  // Unsigned values are tested first because is_number_integer is true for them too, and one above
  // the signed range would not survive the conversion. 5.0 is stored as a float and gives no
  // value.
  if (AValue.is_number_unsigned())
    return AValue.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max())
               ? std::optional<int64_t>(int64_t(AValue.get<uint64_t>()))
               : std::nullopt;
  if (AValue.is_number_integer())
    return AValue.get<int64_t>();
  return std::nullopt;
}

bool TryText(const TJson& AValue, QString& AText) {
  // A number is given as its JSON text. Booleans, null, arrays and objects fail and leave AText
  // untouched.
  if (AValue.is_string())
    AText = QString::fromStdString(AValue.get_ref<const std::string&>());
  else if (AValue.is_number())
    AText = QString::fromStdString(AValue.dump());
  else
    return false;
  return true;
}

} // namespace

bool JsonIsBool(const TJson& AValue) {
  return AValue.is_boolean();
}

bool JsonIsNumber(const TJson& AValue) {
  return AValue.is_number();
}

bool JsonIsObject(const TJson& AValue) {
  return AValue.is_object();
}

bool JsonAsBool(const TJson& AValue) {
  // Nothing is converted: the number 1 and the string true both give false.
  return AValue.is_boolean() && AValue.get<bool>();
}

int JsonAsInt(const TJson& AValue) {
  constexpr auto Min = double(std::numeric_limits<int>::min());
  constexpr auto Max = double(std::numeric_limits<int>::max());
  if (AValue.is_number()) {
    const double number = AValue.get<double>();
    // A double holds every 32-bit int exactly, so these bounds are exact: 5.0 passes as 5, while
    // 5.5 and 2147483648 go on to the error. The range must be tested before the cast, which is
    // undefined for a double outside int.
    if (number >= Min && number <= Max && std::trunc(number) == number)
      return AValue.is_number_float() ? int(number) : AValue.get<int>();
  } else if (AValue.is_string()) {
    bool ok = false;
    const int number = QString::fromStdString(AValue.get_ref<const std::string&>()).toInt(&ok);
    if (ok)
      return number;
  }
  // A string is quoted from its own text, since dump would add the JSON quotes.
  const QString text = AValue.is_string()
                           ? QString::fromStdString(AValue.get_ref<const std::string&>())
                           : QString::fromStdString(AValue.dump());
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

double JsonAsFloat(const TJson& AValue) {
  if (!AValue.is_number())
    RaiseConversion(AValue, "number");
  return AValue.get<double>();
}

bool TryJsonToDateTime(const TJson& AValue, TDateTime& AResult) {
  AResult = 0;
  if (AValue.is_number()) {
    const std::optional<int64_t> seconds = AsInt64(AValue);
    // A whole number is Unix seconds; zero or less leaves AResult at 0, which counts as no date. A
    // fractional number is taken as a TDateTime as it stands, with negatives raised to 0.
    if (seconds && *seconds > 0)
      AResult = TovSysUtils::UnixToDateTime(*seconds, true);
    else if (!seconds)
      AResult = std::max(AValue.get<double>(), 0.0);
    return AResult > 0;
  }
  if (!AValue.is_string() || AValue.get_ref<const std::string&>().empty())
    return false;

  // Built once, at the first text converted, and reused by later calls.
  static const FormatSettings userSettings = UserFormatSettings();
  const QString text = QString::fromStdString(AValue.get_ref<const std::string&>());
  // The user's format comes before ISO, so it decides a text that both would accept.
  if (const std::optional<TDateTime> user = TryStrToDateTime(text, userSettings)) {
    AResult = *user;
    return true;
  }
  QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!iso.isValid())
    return false;
  // A text without a zone is parsed as local time. Relabelling it as UTC keeps the clock reading,
  // so T10:00:00 stays 10:00 whatever the machine's zone.
  if (iso.timeSpec() == Qt::LocalTime)
    iso.setTimeSpec(Qt::UTC);
  AResult = QDateTimeToUTCDateTime(iso);
  return true;
}

TDateTime JsonAsDateTime(const TJson& AValue) {
  TDateTime result = 0;
  // A missing date and an unreadable one both come out as 0.
  return TryJsonToDateTime(AValue, result) ? result : 0;
}

bool JsonTryGetValue(const TJson& AValue, const QString& APath, const TJson*& AFound) {
  // On failure AFound becomes nullptr, whereas JsonTryGetArray leaves its output as it was.
  AFound = FindPath(AValue, APath);
  return AFound != nullptr;
}

const TJson& JsonGetArray(const TJson& AValue, const QString& APath) {
  return RequireArray(GetPath(AValue, APath));
}

const TJson& JsonGetObject(const TJson& AValue, const QString& APath) {
  return RequireObject(GetPath(AValue, APath));
}

bool JsonGetBool(const TJson& AValue, const QString& APath) {
  const TJson& value = GetPath(AValue, APath);
  if (!value.is_boolean())
    RaiseConversion(value, "boolean");
  return value.get<bool>();
}

int64_t JsonGetInt64(const TJson& AValue, const QString& APath) {
  const TJson& value = GetPath(AValue, APath);
  const std::optional<int64_t> number = AsInt64(value);
  if (!number)
    RaiseConversion(value, "Int64");
  return *number;
}

QString JsonGetStr(const TJson& AValue, const QString& APath) {
  const TJson& value = GetPath(AValue, APath);
  QString text;
  if (!TryText(value, text))
    RaiseConversion(value, "string");
  return text;
}

QString JsonGetStrDef(const TJson& AValue, const QString& APath, const QString& ADefault) {
  const TJson* value = FindPath(AValue, APath);
  // The default covers a missing path and null; a boolean, array or object there still throws.
  if (!value || value->is_null())
    return ADefault;
  QString text;
  if (!TryText(*value, text))
    RaiseConversion(*value, "string");
  return text;
}

bool JsonTryGetStr(const TJson& AValue, const QString& APath, QString& AText) {
  // Cleared first because TryText leaves the text alone when it fails.
  AText.clear();
  const TJson* value = FindPath(AValue, APath);
  return value && TryText(*value, AText);
}

bool JsonTryGetArray(const TJson& AValue, const QString& APath, const TJson*& AArray) {
  const TJson* value = FindPath(AValue, APath);
  if (!value || !value->is_array())
    return false;
  AArray = value;
  return true;
}

void JsonSetValue(TJson& AObject, const QString& AName, TJson AValue) {
  // Without this check a null value would silently turn into an object on the assignment below. A
  // name already present gets the new value.
  RequireObject(AObject);
  AObject[AName.toStdString()] = std::move(AValue);
}

void JsonSetStr(TJson& AObject, const QString& AName, const QString& AText) {
  JsonSetValue(AObject, AName, AText.toStdString());
}

TJson::const_iterator JsonFirstPair(const TJson& AObject) {
  // The emptiness test also throws for a non-object, so cbegin is reached with at least one pair.
  // The iterator belongs to AObject and must not outlive it.
  if (JsonObjectIsEmpty(AObject))
    RaiseOutOfRange();
  return AObject.cbegin();
}

TJson::const_iterator JsonLastPair(const TJson& AObject) {
  if (JsonObjectIsEmpty(AObject))
    RaiseOutOfRange();
  return std::prev(AObject.cend());
}

bool JsonObjectIsEmpty(const TJson& AObject) {
  return RequireObject(AObject).empty();
}

const TJson& JsonFirstItem(const TJson& AArray) {
  // A non-array throws inside the test. The returned reference points into AArray.
  if (JsonArrayIsEmpty(AArray))
    RaiseOutOfRange();
  return AArray.front();
}

const TJson& JsonLastItem(const TJson& AArray) {
  if (JsonArrayIsEmpty(AArray))
    RaiseOutOfRange();
  return AArray.back();
}

bool JsonArrayIsEmpty(const TJson& AArray) {
  return RequireArray(AArray).empty();
}

QString JsonArrayJoin(const TJson& AArray, const QString& APath, const QString& ASeparator) {
  QString joined;
  QString text;
  for (const TJson& item : RequireArray(AArray)) {
    // The separator depends on joined holding text, so leading items without text add none, while
    // later ones do: A, a missing value and B joined by a comma give A,,B.
    if (!joined.isEmpty())
      joined += ASeparator;
    if (JsonTryGetStr(item, APath, text))
      joined += text;
  }
  return joined;
}

TJson JsonObjectValuesToArray(const TJson& AObject) {
  TJson values = TJson::array();
  for (const TJson& value : RequireObject(AObject)) {
    // The names are dropped and the values copied. One value that is not an object fails the whole
    // conversion.
    if (!value.is_object())
      throw EJSONException(QStringLiteral("Invalid class typecast"));
    values.push_back(value);
  }
  return values;
}
