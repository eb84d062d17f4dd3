#pragma once

// A fake SMTP peer on 127.0.0.1 (a free port) for the mail tests: it speaks just enough SMTP,
// with implicit TLS or STARTTLS through OpenSSL, and records what it receives. Each instance
// serves connections on its own thread until it is destroyed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

// A throw-away certificate authority and server certificates, made with the openssl command
// in a temporary folder that goes with the object.
class TTestCertificates {
public:
  // Makes a CA, a server certificate it signs for 127.0.0.1, one it signs for another host,
  // and a second CA that signed neither. Raises when openssl fails.
  TTestCertificates();
  ~TTestCertificates();

  QString CaFile;      // the CA that signed the server certificates
  QString OtherCaFile; // a CA the servers do not use
  QString ServerCert;  // for IP 127.0.0.1
  QString ServerKey;
  QString WrongHostCert; // for "other.example" only
  QString WrongHostKey;

private:
  QString FFolder;
};

class TFakeSmtpServer {
public:
  enum class TMode {
    ImplicitTls,     // TLS from the first byte
    StartTls,        // plain, offers STARTTLS, then AUTH inside TLS
    PlainNoStartTls, // plain, offers AUTH but no STARTTLS
    Silent           // takes the connection and never answers
  };

  TFakeSmtpServer(TMode AMode, const QString& ACertFile, const QString& AKeyFile);
  ~TFakeSmtpServer();
  TFakeSmtpServer(const TFakeSmtpServer&) = delete;
  TFakeSmtpServer& operator=(const TFakeSmtpServer&) = delete;

  int Port() const { return FPort; }
  // The reply to DATA's end, "250 ..." by default; a 5xx rejects the mail.
  void SetDataReply(const QByteArray& AReply);

  struct TRecord {
    QByteArray FirstBytes; // the first bytes of the last connection, as they came on the wire
    QByteArray Plain;      // every byte received outside TLS
    QByteArray InsideTls;  // every byte received inside TLS
    QStringList Commands;  // the command lines, in order (AUTH lines as "AUTH ...")
    QString AuthUser;
    QString AuthPassword;
    QStringList Recipients; // the RCPT TO addresses
    QByteArray Data;        // the message as sent, without the final "."
    bool AuthInsideTls = false;
  };
  TRecord Record() const;

private:
  void Serve();
  void Session(int ASocket);

  TMode FMode;
  void* FContext = nullptr; // SSL_CTX
  int FListener = -1;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  mutable std::mutex FMutex;
  TRecord FRecord;
  QByteArray FDataReply = "250 OK queued";
  std::thread FThread;
};
