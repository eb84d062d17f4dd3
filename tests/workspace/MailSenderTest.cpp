/*
 * Sends mail to a fake SMTP server on the loopback address and then reads the server's record of
 * what arrived, before TLS and inside it. Start has to run before SendMail, since it creates the
 * server and puts its port into Settings. One rule runs through the session tests: credentials
 * travel inside TLS and go only to a server that has proved itself. Failures arrive as an
 * Exception, and a cancelled send as EAbort. The last two tests need no server and check the
 * message text and the address parsing alone.
 */
#include "MailSender.h"
#include "FakeSmtpServer.h"
#include "ovException.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Password = QStringLiteral("s3cret-Pa55");
const QString Html = QStringLiteral("<html><body>Отчёт ₽ 100</body></html>");
const QString CyrillicSubject = QStringLiteral("Отчёт по сделкам за март: выручка и конверсия");

// The text of a header in the message, its folded lines joined.
QByteArray Header(const QByteArray& AText, const QByteArray& AName) {
  // The CRLF in front lets the first header be found like the others, by a name that stands at the
  // start of a line.
  const QByteArray AMessage = "\r\n" + AText;
  const qsizetype start = AMessage.indexOf("\r\n" + AName + ": ");
  if (start < 0)
    return {};
  QByteArray value;
  // 4 covers the CRLF before the name and the colon and space after it.
  qsizetype at = start + AName.size() + 4;
  for (;;) {
    const qsizetype end = AMessage.indexOf("\r\n", at);
    value += AMessage.mid(at, end - at);
    // A next line that starts with a space continues the header. Its CRLF is dropped but the space
    // stays in the value.
    if (AMessage.mid(end + 2, 1) != " ")
      return value;
    at = end + 2;
  }
}

// Collects the bytes of the encoded words first and decodes them as UTF-8 at the end, so a break
// between two words does not matter. Text outside the encoded words is dropped.
QString DecodeWords(const QByteArray& AValue) {
  static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
  QByteArray bytes;
  for (const QRegularExpressionMatch& match : word.globalMatch(QString::fromLatin1(AValue)))
    bytes += QByteArray::fromBase64(match.captured(1).toLatin1());
  return QString::fromUtf8(bytes);
}

QString Body(const QByteArray& AMessage) {
  // An empty line ends the headers, and 4 steps over its two CRLF pairs. The decoder skips the
  // line breaks within the Base64.
  return QString::fromUtf8(QByteArray::fromBase64(AMessage.mid(AMessage.indexOf("\r\n\r\n") + 4)));
}

class MailSenderTest : public testing::Test {
protected:
  // The certificates are made once and shared by the suite, while the server, settings and message
  // are new for each test.
  static void SetUpTestSuite() { Certificates = std::make_unique<TTestCertificates>(); }
  static void TearDownTestSuite() { Certificates.reset(); }

  // Replaces an earlier server, if there is one, and takes over the new port, so it can be called
  // again within a test. A certificate is always paired with its own key.
  void Start(TFakeSmtpServer::TMode AMode, bool AWrongHost = false) {
    Server = std::make_unique<TFakeSmtpServer>(
        AMode, AWrongHost ? Certificates->WrongHostCert : Certificates->ServerCert,
        AWrongHost ? Certificates->WrongHostKey : Certificates->ServerKey);
    Settings.Port = Server->Port();
  }

  // What a failed session must never show: the password or the credentials of AUTH PLAIN.
  void ExpectNoPassword(const TFakeSmtpServer::TRecord& ARecord) {
    // The length is given because the literal begins with a zero byte and would otherwise end
    // there: 1 + 18 characters of address + 1 = 20. AUTH PLAIN sends this text in Base64, so the
    // plain password alone would not reveal a leak.
    const QByteArray plain = QByteArray("\0sender@example.org\0", 20) + Password.toUtf8();
    for (const QByteArray& bytes : {ARecord.Plain, ARecord.InsideTls}) {
      EXPECT_FALSE(bytes.contains(Password.toUtf8()));
      EXPECT_FALSE(bytes.contains(plain.toBase64()));
    }
    EXPECT_TRUE(ARecord.AuthPassword.isEmpty());
  }

  static inline std::unique_ptr<TTestCertificates> Certificates;
  std::unique_ptr<TFakeSmtpServer> Server;
  // CaFile is read when the fixture object is built. SetUpTestSuite has run by then, so
  // Certificates is set.
  TMailSettings Settings{.Host = QStringLiteral("127.0.0.1"),
                         .EMail = QStringLiteral("sender@example.org"),
                         .Password = Password,
                         .CaFile = Certificates ? Certificates->CaFile : QString(),
                         .ConnectTimeout = std::chrono::seconds(10),
                         .StallTimeout = std::chrono::seconds(10)};
  // The date is fixed and in UTC, which makes its header known in advance.
  TMailMessage Message{
      .FromName = QStringLiteral("Corvex Отчёты"),
      .From = QStringLiteral("sender@example.org"),
      .To = {QStringLiteral("anna@example.org"), QStringLiteral("boris@example.net")},
      .Subject = CyrillicSubject,
      .HtmlBody = Html,
      .Date = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)};
};

TEST_F(MailSenderTest, WithoutPassThroughTheSessionIsTlsFromTheFirstByte) {
  Start(TFakeSmtpServer::TMode::ImplicitTls);
  SendMail(Settings, Message);
  const TFakeSmtpServer::TRecord record = Server->Record();
  ASSERT_GE(record.FirstBytes.size(), 3);
  EXPECT_EQ(record.FirstBytes[0], char(0x16)); // a TLS handshake record
  EXPECT_EQ(record.FirstBytes[1], char(0x03));
  // Nothing was said in clear text before the handshake.
  EXPECT_TRUE(record.Plain.isEmpty());
  EXPECT_TRUE(record.AuthInsideTls);
  EXPECT_EQ(record.AuthUser, "sender@example.org");
  EXPECT_EQ(record.AuthPassword, Password);
  EXPECT_EQ(record.Recipients, Message.To);
  EXPECT_EQ(DecodeWords(Header(record.Data, "Subject")), CyrillicSubject);
  EXPECT_EQ(DecodeWords(Header(record.Data, "From")), "Corvex Отчёты");
  EXPECT_TRUE(Header(record.Data, "From").endsWith(" <sender@example.org>"));
  EXPECT_EQ(Header(record.Data, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(Header(record.Data, "Date"), "01 Mar 2026 09:30:00 +0000");
  EXPECT_EQ(Body(record.Data), Html);
}

TEST_F(MailSenderTest, WithPassThroughStartTlsComesBeforeTheCredentials) {
  Start(TFakeSmtpServer::TMode::StartTls);
  Settings.PassThrough = true;
  SendMail(Settings, Message);
  const TFakeSmtpServer::TRecord record = Server->Record();
  // The order is what counts. After STARTTLS the client must greet again, because what the server
  // offered before encryption no longer holds, and AUTH may follow only then. The record keeps
  // AUTH without its argument.
  ASSERT_GE(record.Commands.size(), 4);
  EXPECT_TRUE(record.Commands[0].startsWith("EHLO"));
  EXPECT_EQ(record.Commands[1], "STARTTLS");
  EXPECT_TRUE(record.Commands[2].startsWith("EHLO"));
  EXPECT_EQ(record.Commands[3], "AUTH ...");
  EXPECT_TRUE(record.AuthInsideTls);
  EXPECT_EQ(record.AuthPassword, Password);
  EXPECT_FALSE(record.Plain.contains("AUTH"));
  EXPECT_FALSE(record.Plain.contains(Password.toUtf8()));
  EXPECT_EQ(Body(record.Data), Html);
}

TEST_F(MailSenderTest, AServerThatCannotProveItselfGetsNoCredentials) {
  // OtherCa makes the client trust a different CA file than the one that goes with the server.
  // WrongHost leaves that trust in place and lets the server present the certificate for another
  // host.
  struct TCase {
    const char* Name;
    TFakeSmtpServer::TMode Mode;
    bool PassThrough;
    bool WrongHost;
    bool OtherCa;
  };
  for (const TCase& c :
       {TCase{"no STARTTLS", TFakeSmtpServer::TMode::PlainNoStartTls, true, false, false},
        TCase{"implicit TLS, unknown CA", TFakeSmtpServer::TMode::ImplicitTls, false, false, true},
        TCase{"implicit TLS, wrong host", TFakeSmtpServer::TMode::ImplicitTls, false, true, false},
        TCase{"STARTTLS, unknown CA", TFakeSmtpServer::TMode::StartTls, true, false, true},
        TCase{"STARTTLS, wrong host", TFakeSmtpServer::TMode::StartTls, true, true, false}}) {
    SCOPED_TRACE(c.Name);
    Start(c.Mode, c.WrongHost);
    Settings.PassThrough = c.PassThrough;
    Settings.CaFile = c.OtherCa ? Certificates->OtherCaFile : Certificates->CaFile;
    try {
      SendMail(Settings, Message);
      // Reached when SendMail returns normally. ADD_FAILURE, unlike FAIL, does not leave the test,
      // so the remaining cases still run.
      ADD_FAILURE() << "the mail went";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty());
      // The error text may end up in front of a user, so it must explain something without quoting
      // the password.
      EXPECT_FALSE(e.Message().contains(Password));
    }
    const TFakeSmtpServer::TRecord record = Server->Record();
    ExpectNoPassword(record);
    EXPECT_TRUE(record.Recipients.isEmpty());
  }
}

TEST_F(MailSenderTest, AMailTheServerRejectsIsAFailureWithTheReason) {
  Start(TFakeSmtpServer::TMode::ImplicitTls);
  // The refusal comes in reply to the message data, so the session has gone well up to its last
  // step. The code 554 must still reach the exception's text.
  Server->SetDataReply("554 Message rejected as spam");
  try {
    SendMail(Settings, Message);
    FAIL() << "the rejected mail counted as sent";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("554"))) << e.Message().toStdString();
  }
}

TEST_F(MailSenderTest, BadSettingsAndHeadersAreRefusedBeforeConnecting) {
  Start(TFakeSmtpServer::TMode::ImplicitTls);
  // Each case changes fresh copies, so it holds a single fault and the fixture's own values stay
  // good.
  const auto refused = [&](const char* AName, const auto& AChange) {
    SCOPED_TRACE(AName);
    TMailSettings settings = Settings;
    TMailMessage message = Message;
    AChange(settings, message);
    EXPECT_THROW(SendMail(settings, message), Exception);
  };
  refused("subject with CR LF", [](TMailSettings&, TMailMessage& AMessage) {
    // A line break here would end the subject and start a header of its own, in this case a Bcc.
    AMessage.Subject = "Report\r\nBcc: victim@example.org";
  });
  refused("name with LF",
          [](TMailSettings&, TMailMessage& AMessage) { AMessage.FromName = "Corvex\nX-Evil: 1"; });
  refused("recipient with CR LF", [](TMailSettings&, TMailMessage& AMessage) {
    // In a recipient the line break would end one SMTP command and begin another.
    AMessage.To = {"anna@example.org\r\nRCPT TO:<victim@example.org>"};
  });
  refused("no recipient", [](TMailSettings&, TMailMessage& AMessage) { AMessage.To.clear(); });
  refused("sender no address",
          [](TMailSettings&, TMailMessage& AMessage) { AMessage.From = "sender"; });
  refused("host with a path",
          [](TMailSettings& ASettings, TMailMessage&) { ASettings.Host = "127.0.0.1/evil?x"; });
  refused("host with a user",
          [](TMailSettings& ASettings, TMailMessage&) { ASettings.Host = "user:pw@127.0.0.1"; });
  // 0 and 65536 are the nearest values outside the valid range of 1 to 65535.
  refused("port 0", [](TMailSettings& ASettings, TMailMessage&) { ASettings.Port = 0; });
  refused("port 65536", [](TMailSettings& ASettings, TMailMessage&) { ASettings.Port = 65536; });
  // Not one byte reached the server, so the refusals came before any session.
  EXPECT_TRUE(Server->Record().FirstBytes.isEmpty());
  EXPECT_TRUE(Server->Record().Commands.isEmpty());
}

TEST_F(MailSenderTest, AServerThatNeverAnswersEndsInATimeout) {
  Start(TFakeSmtpServer::TMode::Silent);
  // Both limits are cut from 10 seconds to 1, as the test leaves open which of them runs out
  // first.
  Settings.ConnectTimeout = std::chrono::seconds(1);
  Settings.StallTimeout = std::chrono::seconds(1);
  EXPECT_THROW(SendMail(Settings, Message), Exception);
}

TEST_F(MailSenderTest, ACancelledSendStopsWithoutAMail) {
  Start(TFakeSmtpServer::TMode::ImplicitTls);
  std::stop_source stop;
  // The stop is requested before the call, so the result does not depend on timing.
  stop.request_stop();
  EXPECT_THROW(SendMail(Settings, Message, stop.get_token()), EAbort);
  EXPECT_TRUE(Server->Record().Data.isEmpty());
}

TEST(MailText, LongHeaderValuesAreFoldedIntoShortEncodedWords) {
  TMailMessage message;
  message.FromName = QStringLiteral("Corvex Reports");
  message.From = QStringLiteral("a@example.org");
  message.To = {QStringLiteral("b@example.org")};
  // The letter takes 2 bytes in UTF-8 and the emoji 4, so the subject has 60 * 2 + 4 + 4 = 128
  // bytes, too many for one encoded word. The emoji is also a surrogate pair, which a cut must not
  // divide.
  message.Subject = QString(60, QChar(0x0416)) + QStringLiteral("😀 end");
  message.HtmlBody = QString(500, u'x');
  message.Date = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
  const QByteArray text = MailText(message);
  // Splitting at the line feed leaves the carriage return on the line: 76 characters and 1 make
  // 77.
  for (const QByteArray& line : text.split('\n'))
    EXPECT_LE(line.size(), 77) << line.toStdString();
  EXPECT_EQ(DecodeWords(Header(text, "Subject")), message.Subject);
  // A name in plain ASCII goes out as it is, without an encoded word.
  EXPECT_EQ(Header(text, "From"), "Corvex Reports <a@example.org>");
  EXPECT_EQ(Body(text), message.HtmlBody);
}

TEST(MailAddresses, RecipientTextsSplitIntoAddresses) {
  // Semicolon and comma both separate, spaces around an address are trimmed, and the empty pieces
  // at the end are dropped.
  EXPECT_EQ(ParseMailAddresses(" a@example.org; b@example.net ,;"),
            QStringList({"a@example.org", "b@example.net"}));
  for (const char* good : {"a@example.org", "first.last+tag@sub.example.co"})
    EXPECT_TRUE(IsMailAddress(good)) << good;
  // Covers an empty text, a missing side of the @, and the spaces, angle brackets and quotes that
  // would break an address written between < and >.
  for (const char* bad : {"", "a", "a@", "@example.org", "a b@example.org", "<a@example.org>",
                          "a@example.org>", "a@exa mple.org", "a\"@example.org"})
    EXPECT_FALSE(IsMailAddress(bad)) << bad;
}

} // namespace
