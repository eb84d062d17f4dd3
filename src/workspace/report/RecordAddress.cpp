/*
 * Makes web addresses from a record identifier, either part by part from a portal domain and path
 * or by filling a template. Failure is reported as an invalid QUrl, so callers must test the
 * result before opening it.
 */
#include "RecordAddress.h"

#include <QStringList>

bool ParseIdentifier(QStringView AText, int64_t& AIdentifier) {
  if (AText.isEmpty())
    return false;
  bool ok = false;
  // Text that is no number or overflows 64 bits sets AIdentifier to 0; empty text leaves it
  // untouched.
  AIdentifier = AText.toLongLong(&ok);
  return ok;
}

bool IsWebAddress(const QString& ATemplate) {
  return ATemplate.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
         ATemplate.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive);
}

QUrl CrmRecordUrl(const QString& APortalDomain, const QString& ARecordPath, int64_t AIdentifier) {
  // Empty segments go, so "/crm//deal/" with 42 gives the path "/crm/deal/42/".
  const QStringList segments = ARecordPath.split(u'/', Qt::SkipEmptyParts);
  if (segments.isEmpty() || APortalDomain.isEmpty())
    return {};
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setAuthority(APortalDomain, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
    return {};
  // Decoded: a "?" or "#" of the record path stays part of the path.
  url.setPath(u'/' + segments.join(u'/') + u'/' + QString::number(AIdentifier) + u'/',
              QUrl::DecodedMode);
  return url.isValid() ? url : QUrl();
}

QUrl RecordUrlFromTemplate(const QString& ATemplate, int64_t AIdentifier) {
  if (!IsWebAddress(ATemplate))
    return {};
  // Every "%d" is replaced before parsing, so the checks below judge the finished address.
  const QUrl url(QString(ATemplate).replace(QStringLiteral("%d"), QString::number(AIdentifier)),
                 QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
    return {};
  return url;
}
