#pragma once

// An HTML mail over SMTP (libcurl). The password never crosses the network in clear: without
// "PassThrough" the session runs inside TLS from the first byte (smtps); with it, STARTTLS is
// required before anything is authenticated, so a server that does not offer it never gets the
// credentials. The server's certificate and host name are always checked.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stop_token>

struct TMailSettings {
  QString Host; // a host name or address
  int Port = 465;
  QString EMail; // the account name and the sender address
  QString Password;
  bool PassThrough = false; // plain SMTP upgraded by STARTTLS instead of implicit TLS
  // The certificate authorities to trust instead of the system's; for tests only.
  QString CaFile;
  std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(30)};
  // A session that moves no byte for this long fails.
  std::chrono::milliseconds StallTimeout{std::chrono::seconds(60)};
};

struct TMailMessage {
  QString FromName;
  QString From;
  QStringList To;
  QString Subject;
  QString HtmlBody;
  QDateTime Date;
};

// The addresses of a recipient text: ";" or "," separate them, blanks around them go.
QStringList ParseMailAddresses(const QString& AText);
// A plain address "local@domain": no blanks, control characters, angle brackets or quotes.
bool IsMailAddress(const QString& AText);

// Raises Exception with the reason when the settings or the message cannot be sent: host, port,
// sender and recipient addresses, and header values holding CR or LF.
void CheckMail(const TMailSettings& ASettings, const TMailMessage& AMessage);
// The message as it is sent: headers (the subject and the sender's name RFC 2047 encoded) and
// the body as "text/html; charset=utf-8" in base64.
QByteArray MailText(const TMailMessage& AMessage);

// Checks and sends the message, returning when the server has taken it. Raises Exception with
// the reason (never the password) on any failure, and EAbort when AStop was requested.
void SendMail(const TMailSettings& ASettings, const TMailMessage& AMessage,
              std::stop_token AStop = {});
