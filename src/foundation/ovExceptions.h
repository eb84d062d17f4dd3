#pragma once

#include "ovException.h"

#include <QString>
#include <cstdint>

// An error meant for the user: the message is shown as it is, with HelpUrl as a link and
// without a stack.
class EUserReview : public Exception {
public:
  EUserReview(QString AMsg, QString AHelpUrl);

  const QString& HelpUrl() const { return FHelpUrl; }
  QString ClassName() const override { return QStringLiteral("EUserReview"); }

private:
  QString FHelpUrl;
};

// A failure reported by the amoCRM interface. Code is the HTTP status or the interface's own
// error code. A request address, when given, heads the message without its query string, which
// can carry keys and authorisation codes.
class EAmoApiException : public Exception {
public:
  EAmoApiException(int32_t aCode, const QString& aMessage, const QString& AUrl = {});

  int64_t Code() const { return FCode; }
  QString ClassName() const override { return QStringLiteral("EAmoApiException"); }

private:
  int64_t FCode;
};

// A failure reported by the Bitrix24 interface; Code is its error code text ("NO_AUTH_FOUND").
class EBitrix24ApiException : public Exception {
public:
  EBitrix24ApiException(QString aCode, const QString& aMessage, const QString& AMethod);

  const QString& Code() const { return FCode; }
  QString ClassName() const override { return QStringLiteral("EBitrix24ApiException"); }

private:
  QString FCode;
};
