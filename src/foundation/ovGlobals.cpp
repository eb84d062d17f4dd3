/*
 * Holds the shared wording of programming errors and a few value conversions. The templates in the
 * header work out the class name and pass it here as text, so the messages are built in one place.
 * Errors leave by exception; warnings go to the log and return.
 */
#include "ovGlobals.h"

#include "ovDateUtils.h"
#include "ovDbgReports.h"

#include <QDateTime>
#include <boost/core/demangle.hpp>

QString DemangledClassName(const std::type_info& AType) {
  QString name = QString::fromStdString(boost::core::demangle(AType.name()));
  // Every occurrence goes, also inside template arguments: "(anonymous namespace)::TItem" becomes
  // "TItem".
  return name.remove(QStringLiteral("(anonymous namespace)::"));
}

void TovSysUtils::ValueNotSupported(const QString& AValue, const QString& AFlowInfo) {
  // The flow text comes first: value 7 with flow "Stage" gives "Stage 7 is not supported".
  throw Exception(QStringLiteral("%1 %2 is not supported").arg(AFlowInfo, AValue));
}

void TovSysUtils::ValueNotSupported(int32_t AValue, const QString& AFlowInfo) {
  ValueNotSupported(QString::number(AValue), AFlowInfo);
}

void TovSysUtils::RaiseMethodNotImplemented(const QString& AClassName, const QString& AMethodName) {
  throw Exception(QStringLiteral("%1.%2 is not implemented").arg(AClassName, AMethodName));
}

void TovSysUtils::RaiseUnknownError(const QString& AClassName, const QString& AMethodName) {
  throw Exception(QStringLiteral("%1.%2 Unknown Error").arg(AClassName, AMethodName));
}

QString TovSysUtils::TypeNotSupportedText(const QString& AClassName, const QString& AFlowInfo) {
  return QStringLiteral("%1 Type not supported: %2").arg(AFlowInfo, AClassName);
}

void TovSysUtils::WarnTypeNotSupported(const QString& AText) {
  // Without a log instance the warning is dropped.
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

QVariant TovSysUtils::NullToDefault(const QVariant& AValue, const QVariant& ADefault) {
  // Only null is replaced; a stored 0 or False is kept.
  return AValue.isNull() ? ADefault : AValue;
}

TDateTime TovSysUtils::UnixToDateTime(int64_t AValue, bool AReturnUTC) {
  if (AValue == 0)
    return 0;
  const std::optional<TDateTime> utc = TryUnixSecondsToDateTime(AValue);
  if (!utc)
    return 0;
  // The shift to local time comes last, so it only sees seconds that converted successfully.
  return AReturnUTC ? *utc : UniversalToLocal(*utc);
}

bool IsSuppressedApiError(const QString& /*ACode*/, const QString& /*ADescription*/) {
  // Only access errors ("insufficient_scope", "PERMISSION_DENIED") could be passed over, and
  // only by a user's choice to go on without the right; no such choice is offered.
  return false;
}
