/*
 * Sends one HTML mail through a libcurl easy session. SendMail validates with CheckMail, lets
 * MailText build the whole message in memory, and then hands control to curl_easy_perform, which
 * calls back for data, for the stop request and for the server's replies. The callbacks work on
 * locals of SendMail through raw pointers, so those locals must stay in place until the transfer
 * returns. A requested stop leaves as EAbort, other failures as Exception.
 */
#include "MailSender.h"

#include "Base64Lines.h"
#include "ovException.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool HasLineBreak(const QString& AText) {
  return AText.contains(u'\r') || AText.contains(u'\n');
}

// Printable ASCII only, 0x20 to 0x7e: a tab or another control character makes the text count as
// not ASCII, so EncodedWords encodes it.
bool IsAscii(const QString& AText) {
  for (const QChar c : AText) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7e)
      return false;
  }
  return true;
}

// A label is one letter or digit, or two of them around up to 61 characters, so 63 at most; the
// lookahead limits the whole name to 253. QHostAddress adds the literals the pattern refuses, such
// as "::1".
bool IsHostName(const QString& AHost) {
  static const QRegularExpression name(
      QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                     "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
  return name.match(AHost).hasMatch() || !QHostAddress(AHost).isNull();
}

// A header value as RFC 2047 encoded words of UTF-8, each under the line limit, cut between
// characters; a plain ASCII value stays as it is.
QByteArray EncodedWords(const QString& AText) {
  if (IsAscii(AText))
    return AText.toLatin1();
  // 39 is a multiple of 3, so a full word has no base64 padding. With the 12 characters of
  // "=?UTF-8?B?" and "?=" it is 64 long, under the 75 that RFC 2047 allows for one word.
  constexpr qsizetype WordBytes = 39; // 52 characters of base64: lines stay under 78
  QByteArray words;
  QByteArray chunk;
  // Turns the collected bytes into one encoded word. The CR LF and blank before each later word
  // fold the header; readers drop white space between neighbouring encoded words, so the text
  // joins up without a gap.
  const auto flush = [&] {
    if (chunk.isEmpty())
      return;
    if (!words.isEmpty())
      words += "\r\n ";
    words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < AText.size(); ++i) {
    // A surrogate pair is taken as one character, since its halves cannot be converted to UTF-8
    // separately.
    qsizetype length = AText[i].isHighSurrogate() && i + 1 < AText.size() ? 2 : 1;
    const QByteArray character = QStringView(AText).mid(i, length).toUtf8();
    // Flushing before the append keeps characters whole: 19 two-byte letters fill 38 bytes, and
    // the 20th would make 40, so it starts the next word.
    if (chunk.size() + character.size() > WordBytes)
      flush();
    chunk += character;
    i += length - 1;
  }
  flush();
  return words;
}

// Global set-up has to be finished before any handle is made; call_once also makes other threads
// wait until the first call is done.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
  void operator()(CURL* ACurl) const { curl_easy_cleanup(ACurl); }
  void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
};

struct TUpload {
  QByteArray Data;
  qsizetype Sent = 0;
};

// libcurl calls this until the message is used up. With 100000 bytes and a buffer of 65536 it
// hands over 65536, then 34464; after that it returns 0, which means end of data.
size_t ReadUpload(char* ABuffer, size_t ASize, size_t ACount, void* AUpload) {
  auto& upload = *static_cast<TUpload*>(AUpload);
  const size_t left = size_t(upload.Data.size() - upload.Sent);
  const size_t length = std::min(left, ASize * ACount);
  std::memcpy(ABuffer, upload.Data.constData() + upload.Sent, length);
  upload.Sent += qsizetype(length);
  return length;
}

// A nonzero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which SendMail
// turns into EAbort.
int Progress(void* AStop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::stop_token*>(AStop)->stop_requested() ? 1 : 0;
}

// Keeps the server's last reply line, for the reason of a failure. Only what the server sent
// is looked at: what we send carries the credentials.
int KeepServerReply(CURL*, curl_infotype AType, char* AData, size_t ASize, void* AReply) {
  // Each incoming line overwrites the one before, so the last reply is left when the transfer
  // ends.
  if (AType == CURLINFO_HEADER_IN)
    *static_cast<QByteArray*>(AReply) = QByteArray(AData, qsizetype(ASize)).trimmed();
  return 0;
}

QString MailAddressOption(const QString& AAddress) {
  return u'<' + AAddress + u'>';
}

} // namespace

QStringList ParseMailAddresses(const QString& AText) {
  static const QRegularExpression separators(QStringLiteral("[;,]"));
  QStringList addresses;
  // Empty pieces are dropped, so "a;, b;" gives "a" and "b". Nothing is validated here; CheckMail
  // does that before sending.
  for (const QString& part : AText.split(separators)) {
    const QString address = part.trimmed();
    if (!address.isEmpty())
      addresses << address;
  }
  return addresses;
}

bool IsMailAddress(const QString& AText) {
  // The domain has 1 to 253 characters and starts and ends with a letter or digit. It needs no
  // dot, so a domain such as "localhost" passes.
  static const QRegularExpression address(
      QStringLiteral("^[^\\s<>()\\[\\]\\\\,;:\"@\\x00-\\x1f\\x7f]+@"
                     "[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
  return address.match(AText).hasMatch();
}

void CheckMail(const TMailSettings& ASettings, const TMailMessage& AMessage) {
  if (!IsHostName(ASettings.Host))
    throw Exception(
        QStringLiteral("The mail server \"%1\" is no host name or address.").arg(ASettings.Host));
  if (ASettings.Port < 1 || ASettings.Port > 65535)
    throw Exception(
        QStringLiteral("The mail server's port %1 is outside 1 to 65535.").arg(ASettings.Port));
  if (!IsMailAddress(AMessage.From))
    throw Exception(QStringLiteral("The sender \"%1\" is no e-mail address.").arg(AMessage.From));
  if (AMessage.To.isEmpty())
    throw Exception(QStringLiteral("The mail has no recipient."));
  for (const QString& recipient : AMessage.To) {
    // One bad recipient refuses the whole mail. simplified() turns line breaks and runs of blanks
    // into single blanks, so the error text stays on one line.
    if (!IsMailAddress(recipient))
      throw Exception(
          QStringLiteral("The recipient \"%1\" is no e-mail address.").arg(recipient.simplified()));
  }
  // EncodedWords would carry a line break along inside base64 without complaint, so it has to be
  // refused here.
  if (HasLineBreak(AMessage.Subject) || HasLineBreak(AMessage.FromName))
    throw Exception(QStringLiteral("A mail header value holds a line break."));
}

QByteArray MailText(const TMailMessage& AMessage) {
  QByteArray text;
  text += "Date: " + AMessage.Date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  text += "From: " + EncodedWords(AMessage.FromName) + " <" + AMessage.From.toLatin1() + ">\r\n";
  text += "To: " + AMessage.To.join(QStringLiteral(", ")).toLatin1() + "\r\n";
  text += "Subject: " + EncodedWords(AMessage.Subject) + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/html; charset=utf-8\r\n";
  // The second CR LF makes the empty line that ends the headers; a header added later must go
  // before it.
  text += "Content-Transfer-Encoding: base64\r\n\r\n";
  text += Base64Lines(AMessage.HtmlBody.toUtf8()) + "\r\n";
  return text;
}

void SendMail(const TMailSettings& ASettings, const TMailMessage& AMessage, std::stop_token AStop) {
  CheckMail(ASettings, AMessage);
  InitCurl();
  const std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
  if (!curl)
    throw Exception(QStringLiteral("The mail session cannot start."));
  CURL* handle = curl.get();
  const QHostAddress address(ASettings.Host);
  // An IPv6 literal needs brackets, or its colons would run into the port: "::1" with port 465
  // becomes "[::1]:465".
  const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                           ? u'[' + ASettings.Host + u']'
                           : ASettings.Host;
  const QByteArray url =
      ((ASettings.PassThrough ? QStringLiteral("smtp://") : QStringLiteral("smtps://")) + host +
       u':' + QString::number(ASettings.Port))
          .toUtf8();
  const QByteArray user = ASettings.EMail.toUtf8();
  const QByteArray password = ASettings.Password.toUtf8();
  const QByteArray from = MailAddressOption(AMessage.From).toUtf8();
  const QByteArray caFile = ASettings.CaFile.toUtf8();
  curl_slist* recipients = nullptr;
  // curl_slist_append copies the text, so the temporary byte array may go. The list itself is not
  // copied by CURLOPT_MAIL_RCPT, so recipientList must own it until the transfer is over.
  for (const QString& recipient : AMessage.To)
    recipients = curl_slist_append(recipients, MailAddressOption(recipient).toUtf8().constData());
  const std::unique_ptr<curl_slist, TCurlDeleter> recipientList(recipients);
  TUpload upload{MailText(AMessage)};
  char error[CURL_ERROR_SIZE] = {};
  QByteArray serverReply;

  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty())
    curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
  curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
  curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.Data.size()));
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(ASettings.ConnectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit of 1 byte per second this detects a stalled session. The option takes
  // whole seconds and 0 would switch the check off, so 500 ms, cut to 0, is raised to 1.
  curl_easy_setopt(
      handle, CURLOPT_LOW_SPEED_TIME,
      long(std::max<std::chrono::seconds::rep>(
          1, std::chrono::duration_cast<std::chrono::seconds>(ASettings.StallTimeout).count())));
  // Progress is called only when this is 0, so without it a stop request would go unnoticed.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &AStop);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &KeepServerReply);
  curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &serverReply);
  // The debug callback runs only in verbose mode. It is installed first, so the trace goes to
  // KeepServerReply and not to stderr.
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);

  const CURLcode result = curl_easy_perform(handle);
  if (result == CURLE_ABORTED_BY_CALLBACK && AStop.stop_requested())
    throw EAbort();
  if (result != CURLE_OK) {
    // The error buffer has the more specific text; the general text of the result code is used
    // only when the buffer is empty.
    QString reason = QString::fromUtf8(error).trimmed();
    if (reason.isEmpty())
      reason = QString::fromUtf8(curl_easy_strerror(result));
    if (!serverReply.isEmpty())
      reason +=
          QStringLiteral(" (the server's last reply: ") + QString::fromUtf8(serverReply) + u')';
    // Comes after the server's reply is added, so a password echoed there is masked too. An empty
    // password is left out because an empty search text matches at every position.
    if (!ASettings.Password.isEmpty())
      reason.replace(ASettings.Password, QStringLiteral("***"));
    throw Exception(reason);
  }
}
