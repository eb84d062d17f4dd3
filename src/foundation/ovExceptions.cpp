/*
 * Composes the message texts of the specific exceptions before the base class stores them; codes
 * and the help address stay in fields of their own.
 */
#include "ovExceptions.h"

#include <algorithm>

namespace {

// The address without its query and fragment.
QString WithoutQuery(const QString& url) {
  const auto end =
      std::find_if(url.cbegin(), url.cend(), [](QChar c) { return c == u'?' || c == u'#'; });
  return url.left(end - url.cbegin());
}

QString AmoMessage(const QString& message, const QString& url) {
  if (url.isEmpty())
    return message;
  // Both places are filled in one pass, so a sequence such as %20 in the address is not taken for
  // a place marker.
  return QStringLiteral("\r\n%1\r\n%2").arg(WithoutQuery(url), message);
}

} // namespace

EUserReview::EUserReview(QString AMsg, QString AHelpUrl)
    : Exception(std::move(AMsg)), FHelpUrl(std::move(AHelpUrl)) {}

EAmoApiException::EAmoApiException(int32_t aCode, const QString& aMessage, const QString& AUrl)
    : Exception(AmoMessage(aMessage, AUrl)), FCode(aCode) {}

EBitrix24ApiException::EBitrix24ApiException(QString aCode, const QString& aMessage,
                                             const QString& AMethod)
    : Exception(QStringLiteral("%1 method: %2").arg(aMessage, AMethod)), FCode(std::move(aCode)) {}
