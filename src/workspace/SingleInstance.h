#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One interactive instance per user. The first start listens on a local socket that only its
// user can reach; a later start connects to it, hands over a text (the document to open, as
// UTF-8) and ends.
class TSingleInstance final : public QObject {
  Q_OBJECT

public:
  static inline const QString InstanceGuid = QStringLiteral("F0AFCD6C-02D6-443C-B7CC-AB8C280E1F7A");
  // Longest text taken from a later start.
  static constexpr qsizetype MaxHandOffBytes = 64 * 1024;

  // The socket of the current user: in the user's runtime folder, or in the temporary folder
  // with the user's id in the name.
  static QString DefaultServerName();

  explicit TSingleInstance(QString AServerName = DefaultServerName(), QObject* AParent = nullptr);
  ~TSingleInstance() override;

  // True when this process is the running instance (it listens from now on, or runs by itself
  // where no socket can be made). False when another instance runs: it has been handed AText
  // without the characters below code 33 at both ends (nothing when that is empty).
  bool Start(const QString& AText);
  bool IsListening() const;
  // The warnings of Start, each answered once: the instance starts before the log is open, so
  // the caller writes them when it is.
  QStringList TakeWarnings();
  const QString& ServerName() const { return FServerName; }

signals:
  // A later start handed AText over.
  void HandOffReceived(const QString& AText);

private:
  // True when a running instance of the user took the connection.
  bool HandOff(const QString& AText) const;
  bool Listen();
  void AcceptConnections();
  void ReadHandOff(QLocalSocket* ASocket);

  QString FServerName;
  std::unique_ptr<QLocalServer> FServer;
  QStringList FWarnings;
};
