/*
 * Decides whether this process is the running instance and passes text between instances over a
 * local socket. Start first tries to hand its text to a listener and only then listens itself. On
 * the listening side the end of the connection marks the end of the text, so pieces are gathered
 * until the disconnect and emitted as one string.
 */
#include "SingleInstance.h"

#include "IniDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>
#include <utility>

namespace {

constexpr int ConnectTimeoutMs = 2000;
constexpr int WriteTimeoutMs = 5000;

// A socket file left by another user is never talked to.
bool OwnedByOtherUser(const QString& AServerName) {
  const QFileInfo info(AServerName);
  return info.exists() && info.ownerId() != ::getuid();
}

} // namespace

QString TSingleInstance::DefaultServerName() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty())
    return QDir(runtime).filePath(InstanceGuid);
  // The temporary folder may be shared, so the user's id keeps the sockets of two users apart.
  return QDir(QDir::tempPath()).filePath(InstanceGuid + u'-' + QString::number(::getuid()));
}

TSingleInstance::TSingleInstance(QString AServerName, QObject* AParent)
    : QObject(AParent), FServerName(std::move(AServerName)) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Start(const QString& AText) {
  const QString text = TrimControls(AText).toString();
  // A name left over from a run that ended without removing it is taken over once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // With a stale socket file the first pass fails to connect, fails to listen with
    // AddressInUseError and removes the file; the second pass then listens.
    if (HandOff(text))
      return false;
    if (Listen())
      return true;
    if (FServer->serverError() != QAbstractSocket::AddressInUseError ||
        OwnedByOtherUser(FServerName))
      break;
    QLocalServer::removeServer(FServerName);
  }
  FWarnings << QStringLiteral("Single instance: cannot listen on %1: %2")
                   .arg(FServerName, FServer->errorString());
  // Dropped after its error text is read; IsListening is then false and the program runs alone.
  FServer.reset();
  return true;
}

QStringList TSingleInstance::TakeWarnings() {
  return std::exchange(FWarnings, {});
}

bool TSingleInstance::IsListening() const {
  return FServer && FServer->isListening();
}

bool TSingleInstance::HandOff(const QString& AText) const {
  if (OwnedByOtherUser(FServerName))
    return false;
  QLocalSocket socket;
  socket.connectToServer(FServerName);
  if (!socket.waitForConnected(ConnectTimeoutMs))
    return false;
  const QByteArray data = AText.toUtf8();
  if (!data.isEmpty()) {
    socket.write(data);
    socket.waitForBytesWritten(WriteTimeoutMs);
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState)
    socket.waitForDisconnected(WriteTimeoutMs);
  return true;
}

bool TSingleInstance::Listen() {
  FServer = std::make_unique<QLocalServer>();
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(FServerName))
    return false;
  connect(FServer.get(), &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
  return true;
}

void TSingleInstance::AcceptConnections() {
  // One signal can stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = FServer->nextPendingConnection())
    ReadHandOff(socket);
}

void TSingleInstance::ReadHandOff(QLocalSocket* ASocket) {
  struct TReceived {
    QByteArray Data;
    bool TooLong = false;
  };
  // Shared by both handlers, which outlive this call.
  auto received = std::make_shared<TReceived>();
  const auto read = [ASocket, received] {
    received->Data += ASocket->readAll();
    if (received->Data.size() > MaxHandOffBytes && !received->TooLong) {
      // Set before abort, which can emit disconnected at once and so run this handler again.
      // Exactly 65536 bytes still pass; one more discards the text.
      received->TooLong = true;
      ASocket->abort();
    }
  };
  connect(ASocket, &QLocalSocket::readyRead, ASocket, read);
  connect(ASocket, &QLocalSocket::disconnected, this, [this, ASocket, received, read] {
    // Picks up bytes that are still unread when the other side closes.
    read();
    ASocket->deleteLater();
    if (!received->TooLong && !received->Data.isEmpty())
      emit HandOffReceived(QString::fromUtf8(received->Data));
  });
}
