/*
 * Makes throw-away certificates by running the openssl command, and plays the server side of an
 * SMTP dialogue for a mail client under test. The server's constructor opens the listener and
 * starts a thread in Serve, which accepts one connection at a time and hands it to Session.
 * Session reads commands through TConnection, which hides whether the bytes travel plain or inside
 * TLS. The server thread and the test share the record and the DATA reply, so both are touched
 * under FMutex; the atomic FStopping cuts waits short when the server is destroyed.
 */
#include "FakeSmtpServer.h"

#include "ovException.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// Blocks until the command ends, for at most 60 seconds. A program that cannot start, a crash, a
// timeout and a non-zero exit code all raise, with the command's error output in the message.
void RunOpenssl(const QString& AFolder, const QStringList& AArguments) {
  QProcess openssl;
  openssl.setWorkingDirectory(AFolder);
  openssl.start(QStringLiteral("openssl"), AArguments);
  if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
      openssl.exitCode() != 0)
    throw Exception(
        QStringLiteral("openssl %1 failed: %2")
            .arg(AArguments.join(u' '), QString::fromLocal8Bit(openssl.readAllStandardError())));
}

// The key arguments shared by both kinds of certificate. "-nodes" leaves the key file unencrypted,
// so nothing asks for a passphrase.
QStringList EcKey() {
  return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

// Writes AName.key and a self-signed AName.pem into the folder. CA:TRUE and keyCertSign are what
// let a verifier accept it as an issuer.
void MakeCa(const QString& AFolder, const QString& AName) {
  RunOpenssl(AFolder,
             QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EcKey() +
                 QStringList{QStringLiteral("-keyout"), AName + QStringLiteral(".key"),
                             QStringLiteral("-out"), AName + QStringLiteral(".pem"),
                             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=") + AName, QStringLiteral("-addext"),
                             QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

// Makes a key and a signing request, then has the CA sign it. It reads ca.pem and ca.key from the
// folder, so MakeCa must have run for "ca" before.
void MakeServerCert(const QString& AFolder, const QString& AName, const QString& AAltName) {
  RunOpenssl(AFolder, QStringList{QStringLiteral("req")} + EcKey() +
                          QStringList{QStringLiteral("-keyout"), AName + QStringLiteral(".key"),
                                      QStringLiteral("-out"), AName + QStringLiteral(".csr"),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=") + AName});
  // "x509 -req" does not take extensions from the request by default, so the alternative name goes
  // in through a file of its own.
  QFile extensions(AFolder + u'/' + AName + QStringLiteral(".ext"));
  if (!extensions.open(QIODevice::WriteOnly))
    throw Exception(QStringLiteral("cannot write the certificate extensions"));
  extensions.write("subjectAltName=" + AAltName.toLatin1() +
                   "\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n");
  // Flushes the text to disk before the openssl process reads the file.
  extensions.close();
  RunOpenssl(AFolder,
             {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
              AName + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
              QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
              QStringLiteral("-out"), AName + QStringLiteral(".pem"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-extfile"), AName + QStringLiteral(".ext")});
}

// Waits up to ten seconds for bytes to read, less when the server stops.
bool WaitReadable(int ASocket, const std::atomic<bool>& AStopping) {
  // 100 slices of 100 ms make the ten seconds; the flag is looked at before each slice, so a stop
  // is noticed after about 100 ms.
  for (int slice = 0; slice < 100 && !AStopping; ++slice) {
    pollfd wait{ASocket, POLLIN, 0};
    const int ready = ::poll(&wait, 1, 100);
    // A hang-up also counts as readable: the read that follows then reports the end.
    if (ready != 0)
      return ready > 0;
  }
  return false;
}

// One connection: plain or inside TLS, read line by line.
class TConnection {
public:
  // Borrows the socket and the references: Serve closes the socket, after Session has destroyed
  // this object.
  TConnection(int ASocket, TFakeSmtpServer::TRecord& ARecord, std::mutex& AMutex,
              const std::atomic<bool>& AStopping)
      : FSocket(ASocket), FRecord(ARecord), FMutex(AMutex), FStopping(AStopping) {}
  ~TConnection() {
    if (FSsl) {
      SSL_shutdown(FSsl);
      SSL_free(FSsl);
    }
  }

  // FSsl is set before the handshake, so InTls() is true even when it fails; Session ends the
  // connection in that case.
  bool StartTls(SSL_CTX* AContext) {
    FSsl = SSL_new(AContext);
    SSL_set_fd(FSsl, FSocket);
    return SSL_accept(FSsl) == 1;
  }
  bool InTls() const { return FSsl != nullptr; }

  // Write errors are not reported here; a lost peer shows at the next ReadLine.
  void Send(const QByteArray& ALine) {
    const QByteArray line = ALine + "\r\n";
    if (FSsl)
      SSL_write(FSsl, line.constData(), int(line.size()));
    else
      ::send(FSocket, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
  }

  // The next line without its CR LF; nullopt when the peer is gone.
  std::optional<QByteArray> ReadLine() {
    // Bytes after the first CR LF stay in FBuffer for the next call. A chunk "NOOP\r\nQU" gives
    // "NOOP" and keeps "QU" until the rest arrives.
    for (;;) {
      const qsizetype end = FBuffer.indexOf("\r\n");
      if (end >= 0) {
        QByteArray line = FBuffer.left(end);
        FBuffer.remove(0, end + 2);
        return line;
      }
      char chunk[4096];
      // OpenSSL may hold decrypted bytes that poll() cannot see on the socket; waiting then could
      // stall for the whole ten seconds.
      if ((!FSsl || SSL_pending(FSsl) == 0) && !WaitReadable(FSocket, FStopping))
        return std::nullopt;
      const int read =
          FSsl ? SSL_read(FSsl, chunk, sizeof chunk) : int(::recv(FSocket, chunk, sizeof chunk, 0));
      if (read <= 0)
        return std::nullopt;
      const QByteArray bytes(chunk, read);
      {
        // Recorded raw, before the split into lines, so message text and credentials are in here
        // too.
        const std::lock_guard lock(FMutex);
        (FSsl ? FRecord.InsideTls : FRecord.Plain) += bytes;
      }
      FBuffer += bytes;
    }
  }

private:
  int FSocket;
  SSL* FSsl = nullptr;
  QByteArray FBuffer;
  TFakeSmtpServer::TRecord& FRecord;
  std::mutex& FMutex;
  const std::atomic<bool>& FStopping;
};

} // namespace

TTestCertificates::TTestCertificates() {
  QTemporaryDir folder;
  // The folder must outlive this local object; the destructor of TTestCertificates removes it.
  folder.setAutoRemove(false);
  if (!folder.isValid())
    throw Exception(QStringLiteral("no temporary folder for certificates"));
  FFolder = folder.path();
  MakeCa(FFolder, QStringLiteral("ca"));
  MakeCa(FFolder, QStringLiteral("other-ca"));
  MakeServerCert(FFolder, QStringLiteral("server"), QStringLiteral("IP:127.0.0.1"));
  MakeServerCert(FFolder, QStringLiteral("wrong-host"), QStringLiteral("DNS:other.example"));
  CaFile = FFolder + QStringLiteral("/ca.pem");
  OtherCaFile = FFolder + QStringLiteral("/other-ca.pem");
  ServerCert = FFolder + QStringLiteral("/server.pem");
  ServerKey = FFolder + QStringLiteral("/server.key");
  WrongHostCert = FFolder + QStringLiteral("/wrong-host.pem");
  WrongHostKey = FFolder + QStringLiteral("/wrong-host.key");
}

TTestCertificates::~TTestCertificates() {
  QDir(FFolder).removeRecursively();
}

TFakeSmtpServer::TFakeSmtpServer(TMode AMode, const QString& ACertFile, const QString& AKeyFile)
    : FMode(AMode) {
  // OpenSSL writes to the socket with write(): a client that hung up must not end the tests.
  std::signal(SIGPIPE, SIG_IGN);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  FContext = context;
  if (!context ||
      SSL_CTX_use_certificate_chain_file(context, ACertFile.toLocal8Bit().constData()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, AKeyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) !=
          1)
    throw Exception(QStringLiteral("the fake SMTP peer cannot load its certificate"));
  FListener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below writes the chosen one back into
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(FListener, 4) != 0 ||
      ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw Exception(QStringLiteral("the fake SMTP peer cannot listen on 127.0.0.1"));
  FPort = ntohs(address.sin_port);
  // Started last, because Serve uses the listener and the context at once.
  FThread = std::thread([this] { Serve(); });
}

// The thread must have ended before the listener and the TLS context it uses are released.
TFakeSmtpServer::~TFakeSmtpServer() {
  FStopping = true;
  if (FThread.joinable())
    FThread.join();
  if (FListener >= 0)
    ::close(FListener);
  SSL_CTX_free(static_cast<SSL_CTX*>(FContext));
}

// The reply is read when a message ends, so a change also reaches a session already running.
void TFakeSmtpServer::SetDataReply(const QByteArray& AReply) {
  const std::lock_guard lock(FMutex);
  FDataReply = AReply;
}

TFakeSmtpServer::TRecord TFakeSmtpServer::Record() const {
  const std::lock_guard lock(FMutex);
  return FRecord;
}

// The 50 ms poll lets the loop notice FStopping without a client. Further clients wait in the
// listen queue while a session runs.
void TFakeSmtpServer::Serve() {
  while (!FStopping) {
    pollfd wait{FListener, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0)
      continue;
    const int socket = ::accept(FListener, nullptr, nullptr);
    if (socket < 0)
      continue;
    Session(socket);
    ::close(socket);
  }
}

// Runs one connection to its end; returning from anywhere in here makes Serve close the socket.
void TFakeSmtpServer::Session(int ASocket) {
  if (FMode == TMode::Silent) {
    // Received bytes are dropped unrecorded. Ten seconds without any end the session as well.
    while (!FStopping && WaitReadable(ASocket, FStopping)) {
      char ignored[256];
      if (::recv(ASocket, ignored, sizeof ignored, 0) <= 0)
        return;
    }
    return;
  }
  // The first bytes as they come, before any TLS.
  char first[16] = {};
  if (FMode == TMode::ImplicitTls && WaitReadable(ASocket, FStopping)) {
    // MSG_PEEK leaves the bytes in the socket, where the TLS handshake still needs them. A failed
    // read gives -1, stored as an empty array.
    const ssize_t peeked = ::recv(ASocket, first, sizeof first, MSG_PEEK);
    const std::lock_guard lock(FMutex);
    FRecord.FirstBytes = QByteArray(first, int(std::max<ssize_t>(peeked, 0)));
  }
  TConnection connection(ASocket, FRecord, FMutex, FStopping);
  auto* context = static_cast<SSL_CTX*>(FContext);
  if (FMode == TMode::ImplicitTls && !connection.StartTls(context))
    return;
  connection.Send("220 fake.example ESMTP");
  while (const std::optional<QByteArray> line = connection.ReadLine()) {
    // Four upper-cased letters choose the branch, so "ehlo" works and STARTTLS arrives as "STAR".
    const QByteArray command = line->left(4).toUpper();
    {
      const std::lock_guard lock(FMutex);
      FRecord.Commands << QString::fromLatin1(command == "AUTH" ? "AUTH ..." : *line);
    }
    if (command == "EHLO" || command == "HELO") {
      // "250-" announces more lines and "250 " ends the reply. AUTH is offered in plain text too,
      // and AuthInsideTls shows whether the client used it there.
      connection.Send("250-fake.example");
      if (FMode == TMode::StartTls && !connection.InTls())
        connection.Send("250-STARTTLS");
      connection.Send("250-AUTH PLAIN");
      connection.Send("250 SIZE 10000000");
    } else if (command == "STAR" && FMode == TMode::StartTls && !connection.InTls()) {
      // This reply must leave in plain text, before the handshake begins.
      connection.Send("220 Ready to start TLS");
      if (!connection.StartTls(context))
        return;
    } else if (command == "AUTH") {
      QByteArray credentials = line->mid(11).trimmed(); // after "AUTH PLAIN "
      // The credentials may follow on the same line or come after an empty challenge: "AUTH PLAIN"
      // has 10 characters, so mid(11) is empty and 334 asks for them.
      if (credentials.isEmpty()) {
        connection.Send("334 ");
        const std::optional<QByteArray> answer = connection.ReadLine();
        if (!answer)
          return;
        credentials = *answer;
      }
      // The decoded form is identity, NUL, user, NUL, password: "\0ann\0pw" splits into "", "ann"
      // and "pw". value() gives an empty array for a missing part, and any credentials are
      // accepted.
      const QList<QByteArray> parts = QByteArray::fromBase64(credentials).split('\0');
      {
        const std::lock_guard lock(FMutex);
        FRecord.AuthUser = QString::fromUtf8(parts.value(1));
        FRecord.AuthPassword = QString::fromUtf8(parts.value(2));
        FRecord.AuthInsideTls = connection.InTls();
      }
      connection.Send("235 Authenticated");
    } else if (command == "MAIL") {
      connection.Send("250 OK");
    } else if (command == "RCPT") {
      {
        const std::lock_guard lock(FMutex);
        const qsizetype open = line->indexOf('<');
        const qsizetype close = line->indexOf('>');
        FRecord.Recipients << QString::fromUtf8(line->mid(open + 1, close - open - 1));
      }
      connection.Send("250 OK");
    } else if (command == "DATA") {
      connection.Send("354 End data with <CR><LF>.<CR><LF>");
      QByteArray data;
      while (const std::optional<QByteArray> dataLine = connection.ReadLine()) {
        if (*dataLine == ".")
          break;
        // Undoes SMTP dot-stuffing: "..x" was sent for ".x", which keeps a text line "." apart
        // from the end mark.
        data += (dataLine->startsWith("..") ? dataLine->mid(1) : *dataLine) + "\r\n";
      }
      QByteArray reply;
      {
        // Stored before the reply goes out, so a client that has its answer finds the message in
        // Record(). A later message replaces it.
        const std::lock_guard lock(FMutex);
        FRecord.Data = data;
        reply = FDataReply;
      }
      connection.Send(reply);
    } else if (command == "QUIT") {
      connection.Send("221 Bye");
      return;
    } else {
      connection.Send("502 Command not implemented");
    }
  }
}
