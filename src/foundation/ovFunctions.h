#pragma once

#include "ovDateTimeType.h"
#include "ovEnum.h"
#include "ovException.h"
#include "ovGlobals.h"

#include <QChar>
#include <QIODevice>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <source_location>
#include <typeinfo>

// --- Shell, mail and version ---------------------------------------------------------------

// The product page: a configuration value, preset with the default. "%s" stands for the site
// language.
QString& ProductPageAddress();

// Opens an http, https or mailto address, or an existing local file or folder, with the
// desktop's default application. Anything else (other schemes, missing or executable files,
// desktop launchers, FIFOs and devices) is refused and logged. A mail address loses the query
// items that would attach files. True when the desktop took it.
bool ShellOpen(const QString& AText);
// Opens an existing local document (not an executable) with its default application.
bool ShellOpenFile(const QString& AFileName);
// A new message to the support address (of the message texts) in the default mail program.
bool SendSupportMail();
// The product page in the site language of the interface texts.
bool OpenProductPage();

struct TFileVersion {
  std::array<uint16_t, 4> Numbers{}; // major, minor, release, build
};
QString VersionToText(const TFileVersion& AVersion);
// The version of the running program: "major.minor.release.build".
QString GetAppVersion();
// The login name of the current user.
QString GetWindowsUserName();

// --- Dialogs and clipboard (through the installed desktop) ---------------------------------

void ShowWarning(const QString& AText);
void ShowError(const QString& AText);
// True, and AValue := the entered text, only when the user confirms a non-empty text.
bool InputText(const QString& ACaption, const QString& APrompt, QString& AValue);
// Puts a text or picture on the clipboard; False for an empty value or without a clipboard.
bool SetClipboard(const QVariant& AValue);
inline bool CopyToClipboard(const QVariant& AValue) {
  return SetClipboard(AValue);
}

// --- Text -----------------------------------------------------------------------------------

// A Boolean word: "True" or "False" in any letter case, or an integer (0 is False, any other
// True); nullopt for anything else.
std::optional<bool> TryStrToBool(QStringView AText);
// Removes every run from "<" to the next ">"; an unclosed "<" removes the rest.
QString StripTags(const QString& AText);
// CR, TAB and double quotes become blanks, then the tags are removed (line feeds stay).
QString ToPlainLine(const QString& AText);
// Removes double quotes, "№" and "!"; "/" becomes a blank and "&" becomes " and ".
QString StripSpecialChars(const QString& AText);
// Two double quotes for an empty or blank text, otherwise the text.
QString BlankToQuotes(const QString& AText);
// The name with the characters removed that cannot stand in a file name: "/", "\", control
// and format characters (such as the right-to-left override) and leading dots; a name longer
// than 255 bytes in UTF-8 is cut between characters, keeping a short extension. Raises when
// nothing usable is left (".", "..", "///").
QString ValidFileName(const QString& AName);
// Non-overlapping occurrences of APart in AText.
int CountOccurrences(const QString& APart, const QString& AText);
// Whether AText contains, ignoring case, any of the "|"-separated items of AList.
bool ContainsAnyOf(const QString& AText, const QString& AList);
// The non-empty "|"-separated items of AList (views into it), for testing many texts.
QList<QStringView> ContainsItems(const QString& AList);
// Whether AText contains, ignoring case (Unicode case folding), any of the items.
bool ContainsAnyOf(QStringView AText, const QList<QStringView>& AItems);
// "DealStage" becomes "Deal Stage": a blank before each capital that follows a character that
// is neither a capital nor a blank.
QString SplitCamelCase(const QString& AText);
// Three significant digits: two decimals below 10 (every negative number included), one below
// 100, none from 100 on; scientific notation ("1.23E3") from four digits before the point.
QString FormatSignificant(double AValue, QChar ADecimalSeparator = u'.');
// Whether dark text suits the ARGB colour: red + 2 × green + blue above 400.
bool IsLightColor(uint32_t AColor);

// --- SQL row limit --------------------------------------------------------------------------

// The limit after " LIMIT 15" or else " LIMIT 50" (any case), up to the next blank; empty
// when neither occurs.
QString GetSQLLimit(const QString& ASQL);
// Replaces that limit (the last " LIMIT 15", or else the first " LIMIT 50") by ANewLimit.
QString ReplaceSQLLimit(const QString& ASQL, const QString& ANewLimit);

// --- Encoding -------------------------------------------------------------------------------

OV_ENUM(TTextEncoding, uint8_t, teAnsi, teUtf8, teUtf16LE, teUtf16BE)

// The encoding of a text stream from its first 127 bytes: the byte-order mark when there is
// one; else UTF-8 when the bytes are valid UTF-8 with at least one multi-byte sequence (one
// cut at the end of the probe counts); else ANSI. The stream is left at position 0.
TTextEncoding DetectStreamEncoding(QIODevice& AStream);

// --- Type checks ----------------------------------------------------------------------------

// A failed contract check: raises AMessage naming the source file and line of the check.
[[noreturn]] void
AssertionFailed(const QString& AMessage,
                const std::source_location& AWhere = std::source_location::current());

[[noreturn]] void CastAssertionFailed(const QString& AObjectClass, const QString& ATargetClass,
                                      const std::source_location& AWhere);

// True, and ADest := AObj, when AObj is a T (or derived from it). With AAssert a failed test
// raises "<class of AObj><><T>" ("nil<>T" when AObj is null) naming the calling source line.
template <class T, class S>
bool TryCastObject(T*& ADest, S* AObj, bool AAssert,
                   const std::source_location& AWhere = std::source_location::current()) {
  if (T* cast = dynamic_cast<T*>(AObj)) {
    ADest = cast;
    return true;
  }
  if (AAssert)
    CastAssertionFailed(AObj ? ClassNameOf(*AObj) : QString(), DemangledClassName(typeid(T)),
                        AWhere);
  return false;
}

template <class T, class S>
bool TryCastObject(std::shared_ptr<T>& ADest, const std::shared_ptr<S>& AObj, bool AAssert,
                   const std::source_location& AWhere = std::source_location::current()) {
  T* cast = nullptr;
  if (!TryCastObject(cast, AObj.get(), AAssert, AWhere))
    return false;
  ADest = std::shared_ptr<T>(AObj, cast);
  return true;
}

// The column type of a Bitrix24 list-field type code: "N" a real, "S:DateTime" a date-time,
// "S:Date" a date, anything else a string.
QMetaType::Type B24TypeCodeToFieldType(const QString& ACode);

// --- JSON -----------------------------------------------------------------------------------
// Paths name members joined by "." with "[i]" for array elements ("result.items[0].id");
// an empty path is the value itself.

// A JSON value missing at a path, or of another kind than asked for.
class EJSONException : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EJSONException"); }
};

using TJson = nlohmann::ordered_json;

bool JsonIsBool(const TJson& AValue);
bool JsonIsNumber(const TJson& AValue);
bool JsonIsObject(const TJson& AValue);
// True only for JSON true.
bool JsonAsBool(const TJson& AValue);
// A JSON number, or the integer in the value's text; raises EConvertError when there is none.
int JsonAsInt(const TJson& AValue);
// A JSON number; raises for another kind.
double JsonAsFloat(const TJson& AValue);
// A date-time from a JSON value: a whole number above 0 is Unix seconds (UTC), another number
// above 0 a date-time serial; a string is read in the user's date format, or else as ISO 8601
// (converted to UTC; without a zone it is taken as UTC). False, and 0, for anything else.
bool TryJsonToDateTime(const TJson& AValue, TDateTime& AResult);
// The date-time of TryJsonToDateTime, 0 when there is none.
TDateTime JsonAsDateTime(const TJson& AValue);

// True, and AFound := the value at the path, when the path exists.
bool JsonTryGetValue(const TJson& AValue, const QString& APath, const TJson*& AFound);

// The value at a path; raise when the path is missing or the value is of another kind.
const TJson& JsonGetArray(const TJson& AValue, const QString& APath);
const TJson& JsonGetObject(const TJson& AValue, const QString& APath);
bool JsonGetBool(const TJson& AValue, const QString& APath);
int64_t JsonGetInt64(const TJson& AValue, const QString& APath);
// A string's text, or a number's JSON text.
QString JsonGetStr(const TJson& AValue, const QString& APath);
// ADefault when the path is missing or holds null.
QString JsonGetStrDef(const TJson& AValue, const QString& APath, const QString& ADefault);
// Clears AText; True and the text when the path exists and converts to text.
bool JsonTryGetStr(const TJson& AValue, const QString& APath, QString& AText);
// True and the array when the path exists and holds an array.
bool JsonTryGetArray(const TJson& AValue, const QString& APath, const TJson*& AArray);

// Replaces (or adds) the named member of an object.
void JsonSetValue(TJson& AObject, const QString& AName, TJson AValue);
void JsonSetStr(TJson& AObject, const QString& AName, const QString& AText);

// First or last member of an object (.key(), .value()); raise when it is empty.
TJson::const_iterator JsonFirstPair(const TJson& AObject);
TJson::const_iterator JsonLastPair(const TJson& AObject);
bool JsonObjectIsEmpty(const TJson& AObject);
// First or last element of an array; raise when it is empty.
const TJson& JsonFirstItem(const TJson& AArray);
const TJson& JsonLastItem(const TJson& AArray);
bool JsonArrayIsEmpty(const TJson& AArray);
// For each element: ASeparator when text has been built, then the text at APath if any.
QString JsonArrayJoin(const TJson& AArray, const QString& APath, const QString& ASeparator);
// The values of an object's members, in order, each required to be an object.
TJson JsonObjectValuesToArray(const TJson& AObject);
