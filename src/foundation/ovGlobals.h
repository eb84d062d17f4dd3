#pragma once

#include "ovDateTimeType.h"
#include "ovException.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <cstdint>
#include <typeinfo>

// The C++ name of a type, without the qualifier of an anonymous namespace.
QString DemangledClassName(const std::type_info& AType);

// The class name of an object as messages name it: its own ClassName() where it has one,
// otherwise its dynamic type's name.
template <typename T> QString ClassNameOf(const T& AObject) {
  if constexpr (requires {
                  { AObject.ClassName() } -> std::convertible_to<QString>;
                })
    return AObject.ClassName();
  else
    return DemangledClassName(typeid(AObject));
}

// The uniform programming errors, so that a log line names the class and operation that failed.
class TovSysUtils {
public:
  TovSysUtils() = delete;

  [[noreturn]] static void ValueNotSupported(const QString& AValue, const QString& AFlowInfo);
  [[noreturn]] static void ValueNotSupported(int32_t AValue, const QString& AFlowInfo);

  // The body of an operation a descendant must supply; with AWarnLevel it returns quietly.
  template <typename T>
  static void MethodNotImplemented(const T& AObject, const QString& AMethodName,
                                   bool AWarnLevel = false) {
    if (!AWarnLevel)
      RaiseMethodNotImplemented(ClassNameOf(AObject), AMethodName);
  }

  template <typename T>
  [[noreturn]] static void UnknownError(const T& AObject, const QString& AMethodName) {
    RaiseUnknownError(ClassNameOf(AObject), AMethodName);
  }

  template <typename T>
  [[noreturn]] static void TypeNotSupportedError(const T& AInstance, const QString& AFlowInfo) {
    throw Exception(TypeNotSupportedText(ClassNameOf(AInstance), AFlowInfo));
  }

  // Writes the text of TypeNotSupportedError to the program log as a warning, and returns.
  template <typename T>
  static void TypeNotSupportedWarn(const T& AInstance, const QString& AFlowInfo) {
    WarnTypeNotSupported(TypeNotSupportedText(ClassNameOf(AInstance), AFlowInfo));
  }

  static QVariant NullToDefault(const QVariant& AValue, const QVariant& ADefault);

  // Unix seconds as a date-time, in UTC or in local time; 0 stays 0 (no date), and so do
  // seconds outside the years 1 to 9999.
  static TDateTime UnixToDateTime(int64_t AValue, bool AReturnUTC);

private:
  [[noreturn]] static void RaiseMethodNotImplemented(const QString& AClassName,
                                                     const QString& AMethodName);
  [[noreturn]] static void RaiseUnknownError(const QString& AClassName, const QString& AMethodName);
  static QString TypeNotSupportedText(const QString& AClassName, const QString& AFlowInfo);
  static void WarnTypeNotSupported(const QString& AText);
};

// Whether a CRM interface error is passed over instead of raised.
bool IsSuppressedApiError(const QString& ACode, const QString& ADescription);
