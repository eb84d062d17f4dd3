#pragma once

// Database servers that a test starts itself: on 127.0.0.1 with a free port and a throw-away
// data folder, stopped when the object goes. Under root each server runs as its package's own
// user (postgres, mysql, firebird). A server also ends when the test process ends, however it
// ends. A server that cannot start keeps the reason in StartError; tests fail on it.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// How to reach a started server's test database, and as whom.
struct TServerLogin {
  // For Firebird "127.0.0.1/port"; else the address alone.
  QString Host;
  int Port = 0;
  QString Database;
  QString UserName;
  QString Password;
};

class TTestDatabaseServer {
public:
  virtual ~TTestDatabaseServer();

  // Empty when the server runs.
  const QString& StartError() const { return FStartError; }
  const TServerLogin& Login() const { return FLogin; }
  // The Qt driver that reaches the server.
  virtual QString QtDriver() const = 0;
  // Runs statements of the test's own on the test database as its owner; raises
  // std::runtime_error with the driver's text on a failure.
  void Exec(const QStringList& AStatements) const;
  // The first value of a query of the test's own, as text; raises like Exec.
  QString Value(const QString& AQuery) const;
  // Starts the server; a failure is kept in StartError.
  void Start();

protected:
  TTestDatabaseServer() = default;
  virtual void DoStart() = 0;
  virtual void Stop() = 0;

  QTemporaryDir FDir;
  TServerLogin FLogin;
  QString FStartError;
};

// PostgreSQL: initdb with a password of the test's own, then the server in the foreground.
std::unique_ptr<TTestDatabaseServer> StartPostgres();
// MariaDB: mariadb-install-db, then mariadbd.
std::unique_ptr<TTestDatabaseServer> StartMariaDB();
// Firebird 3 (SuperServer) with a private configuration and security database.
std::unique_ptr<TTestDatabaseServer> StartFirebird();

// A port on 127.0.0.1 that nothing listens on.
int FreePort();

// Gives the embedded Firebird engine of this process (and of the tools it starts) a lock folder
// of the user's own, so that runs as root and as other users do not share /tmp/firebird.
void UseOwnFirebirdLockFolder();

// Creates a Firebird database file at APath with the embedded engine and runs AStatements in
// it; raises std::runtime_error with what isql printed on a failure.
void CreateFirebirdFile(const QString& APath, const QStringList& AStatements);
