/*
 * Converts values of a service's JSON reply into what the cache tables store, one override of
 * JSONArrToSQL per kind of column. An override turns JSON null into an empty TSQLiteValue, brings
 * other values to text through JsonValueText where it needs one, and then checks or reshapes that
 * text. Text that does not fit the column ends as NULL, zero or an empty text, depending on the
 * class, and is not reported as an error.
 */
#include "CrmColumns.h"

#include "ovGlobals.h"

#include <QDateTime>
#include <QRegularExpression>
#include <limits>

namespace {

constexpr qsizetype MaxTextLength = 4000;

// The whole number from 0 up to the 64-bit maximum that the text is, if it is one.
std::optional<int64_t> NonNegativeWholeNumber(const QString& AText) {
  // Checked before converting because toLongLong would also take a sign. Digits beyond 64 bits
  // pass the pattern but fail the conversion.
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (!digits.match(AText).hasMatch())
    return std::nullopt;
  bool ok = false;
  const qlonglong number = AText.toLongLong(&ok);
  return ok ? std::optional<int64_t>(number) : std::nullopt;
}

bool IsJsonNumberText(const QString& AText) {
  // Follows the JSON grammar, so "007", "+5", ".5" and "nan" are refused although some of them
  // would convert.
  static const QRegularExpression number(
      QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
  return number.match(AText).hasMatch();
}

} // namespace

QString JsonValueText(const TJson& AValue) {
  if (AValue.is_string())
    return QString::fromStdString(AValue.get_ref<const std::string&>());
  return QString::fromStdString(AValue.dump());
}

QString CleanCrmText(const QString& AText) {
  QString text = AText;
  text.remove(u'"').remove(u'№').remove(u'!');
  text.replace(u'/', u' ');
  text.replace(QStringLiteral("&"), QStringLiteral(" and "));
  return text;
}

TcColumn::TcColumn(QString AName, QString AJSONPath)
    : FJsonPath(std::move(AJSONPath)), FName(std::move(AName)) {}

QString TcColumn::Name() const {
  if (!FName.isEmpty())
    return FName;
  // Uses the class of the complete object, so it must be asked after construction: in the base
  // constructor it would still be TcColumn. For "ns::TcAmount" the scope is at 2 and the name
  // starts at 6, giving "Amount".
  const QString className = DemangledClassName(typeid(*this));
  const qsizetype scope = className.lastIndexOf(QStringLiteral("::"));
  return className.mid(scope < 0 ? 2 : scope + 4);
}

QString TcColumn::JSonPath() const {
  return FJsonPath.isEmpty() ? Name().toLower() : FJsonPath;
}

TSQLiteValue TcColumn::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  // Handled before the text conversion, which would store "true" or "false".
  if (AJSONValue.is_boolean())
    return int64_t(AJSONValue.get<bool>() ? 1 : 0);
  const QString text = JsonValueText(AJSONValue);
  if (text == u" ")
    return QString();
  return text;
}

TSQLiteValue TcString::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  // The limit counts the characters received; cleaning comes after it, and each "&" then grows
  // from one character to five.
  return CleanCrmText(JsonValueText(AJSONValue).left(MaxTextLength));
}

TSQLiteValue TcDouble::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_number())
    return AJSONValue.get<double>();
  if (AJSONValue.is_string()) {
    const QString text = JsonValueText(AJSONValue);
    if (IsJsonNumberText(text))
      return text.toDouble();
  }
  return {};
}

TSQLiteValue TcInteger::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  // "12.5", "-3" and true have no plain digit text and are stored as 0, while null stays NULL.
  return NonNegativeWholeNumber(JsonValueText(AJSONValue)).value_or(0);
}

TSQLiteValue TcIDString::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  return JsonValueText(AJSONValue);
}

TSQLiteValue TcIDEvents2::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  // The suffix keeps this id apart from the same id of the first space: 15 is stored as "15-2".
  return JsonValueText(AJSONValue) + QStringLiteral("-2");
}

TSQLiteValue TcDateTime::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  const QString text = JsonValueText(AJSONValue);
  if (!text.contains(u':'))
    return {};
  return text;
}

TSQLiteValue TcDateTimeUnix::JSONArrToSQL(const TJson& AJSONValue,
                                          const TJsonLoadContext& AContext) const {
  if (AJSONValue.is_null())
    return {};
  return DateTimeToSQL(JsonValueText(AJSONValue), AContext);
}

TSQLiteValue TcDateTimeUnix::DateTimeToSQL(const QString& AUnixSeconds,
                                           const TJsonLoadContext& AContext) {
  static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
  if (AUnixSeconds == u"0" || !wholeNumber.match(AUnixSeconds).hasMatch())
    return {};
  bool ok = false;
  const qlonglong seconds = AUnixSeconds.toLongLong(&ok);
  qlonglong shifted = 0;
  // The offset is widened before it is multiplied, and the sum is checked for overflow. "3600"
  // with an offset of 180 minutes gives 14400, four o'clock in the morning of the first day.
  if (!ok || __builtin_add_overflow(seconds, qlonglong(AContext.TimeShiftMinutes) * 60, &shifted) ||
      shifted < 0)
    return {};
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(shifted, Qt::UTC);
  // A longer year would break the fixed width that makes these texts sort in time order.
  if (!moment.isValid() || moment.date().year() > 9999)
    return {};
  return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TSQLiteValue TcBoolean::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  const QString text = JsonValueText(AJSONValue).toLower();
  return int64_t(text == u"true" || text == u"1" ? 1 : 0);
}

TSQLiteValue TcArray::JSONArrToSQL(const TJson& AJSONValue, const TJsonLoadContext&) const {
  if (AJSONValue.is_null())
    return {};
  if (!AJSONValue.is_array())
    return QString();
  const QString itemPath = ItemPath();
  QString joined;
  for (std::size_t i = 0; i < AJSONValue.size(); ++i) {
    const TJson& item = AJSONValue[i];
    // A null item is skipped together with its separator, whereas an object without the value
    // keeps an empty place: A, an empty object and B give "A||B".
    if (item.is_null())
      continue;
    const TJson* value = nullptr;
    if (JsonTryGetValue(item, itemPath, value) && !value->is_null())
      joined += JsonValueText(*value);
    if (i + 1 < AJSONValue.size())
      joined += u'|';
  }
  // Done on the joined text, as "|" is not among the characters removed. Unlike in CleanCrmText,
  // "/" leaves no blank.
  for (const QChar removed : {u'"', u'№', u'#', u'(', u')', u'!', u'/'})
    joined.remove(removed);
  joined.replace(QStringLiteral("&"), QStringLiteral(" and "));
  return joined;
}
