/*
 * Starts throw-away PostgreSQL, MariaDB and Firebird servers for tests and gives SQL access to
 * them. Start calls the server's DoStart, which prepares a data folder inside FDir, fills FLogin,
 * hands the folder to the service account, launches the process and waits until a login works.
 * Setup tools run to their end through RunTool, while the server itself stays in FProcess until
 * Stop. Failures travel as exceptions from Fail; Start turns those from DoStart into FStartError,
 * and other callers get them directly.
 */
#include "DatabaseServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Milliseconds. The first limits a single tool's run, the second the whole wait in AwaitLogin, not
// one login attempt.
constexpr int ToolTimeoutMs = 120'000;
constexpr int StartTimeoutMs = 60'000;

[[noreturn]] void Fail(const QString& AText) {
  throw std::runtime_error(AText.toStdString());
}

// The account a server runs as when the tests run as root; none otherwise.
struct TServiceAccount {
  // Uid and Gid count only when Switch is true; without it their 0 does not mean root.
  bool Switch = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

TServiceAccount AccountOf(const char* AUser) {
  // Only root may change to another user, so without root the server simply runs as the user of
  // the tests.
  if (geteuid() != 0)
    return {};
  // getpwnam returns storage that a later call may overwrite, so the two ids are copied out at
  // once.
  const passwd* entry = getpwnam(AUser);
  if (!entry)
    Fail(QStringLiteral("The user %1 of the server package does not exist").arg(AUser));
  return {true, entry->pw_uid, entry->pw_gid};
}

// Hands a folder and everything in it to the account.
void GiveTo(const QString& APath, const TServiceAccount& AAccount) {
  if (!AAccount.Switch)
    return;
  namespace fs = std::filesystem;
  const fs::path root = APath.toStdString();
  auto own = [&](const fs::path& APathToOwn) {
    // lchown changes a link itself and not its target. The Firebird folder holds links into the
    // installed package, and chown would change the owner of those system files.
    if (lchown(APathToOwn.c_str(), AAccount.Uid, AAccount.Gid) != 0)
      Fail(QStringLiteral("Cannot hand %1 to the server's user")
               .arg(QString::fromStdString(APathToOwn.string())));
  };
  // The iterator yields the contents but not the root folder, which therefore needs its own call.
  // It does not descend into linked folders.
  own(root);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    own(entry.path());
}

// The child runs as the account; with AEndsWithTest it is also ended when the test process
// ends, however it ends (a server must not outlive a test that was killed).
void RunAs(QProcess& AProcess, const TServiceAccount& AAccount, bool AEndsWithTest = false) {
  // Runs in the child between fork and exec, where throwing or ordinary cleanup is not possible; a
  // failure therefore ends the child with _exit. The values are captured by copy.
  AProcess.setChildProcessModifier([AAccount, AEndsWithTest] {
    // The order matters: groups first, then the group id, then the user id. After setuid the child
    // is no longer root and could not change the other two.
    if (AAccount.Switch &&
        (setgroups(0, nullptr) != 0 || setgid(AAccount.Gid) != 0 || setuid(AAccount.Uid) != 0))
      _exit(126);
    // After the change of user, which clears it.
    if (AEndsWithTest && prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
      _exit(126);
  });
}

QString RandomPassword() {
  // Sixteen letters from a to z, since bounded(26) gives 0 to 25. Letters alone need no escaping
  // in the SQL strings and isql scripts that the password is pasted into.
  QString text;
  for (int i = 0; i < 16; ++i)
    text += QChar(u'a' + QRandomGenerator::global()->bounded(26));
  return text;
}

// Runs a tool to its end; raises with what it printed when it fails.
QString RunTool(const QString& AProgram, const QStringList& AArguments,
                const TServiceAccount& AAccount, const QProcessEnvironment& AEnvironment = {},
                const QByteArray& AInput = {}) {
  QProcess process;
  // Error output joins normal output, so the text raised on a failure has both.
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A given environment replaces the inherited one completely; an empty one leaves the inherited
  // one in force.
  if (!AEnvironment.isEmpty())
    process.setProcessEnvironment(AEnvironment);
  RunAs(process, AAccount);
  process.start(AProgram, AArguments);
  if (!process.waitForStarted())
    Fail(AProgram + QStringLiteral(" does not start: ") + process.errorString());
  if (!AInput.isEmpty())
    process.write(AInput);
  // Closing the input gives the tool an end of file; without it a tool that reads a script from
  // its input, such as isql, would wait for more.
  process.closeWriteChannel();
  if (!process.waitForFinished(ToolTimeoutMs)) {
    process.kill();
    // Waits for the killed process to be gone before the QProcess object is destroyed.
    process.waitForFinished();
    Fail(AProgram + QStringLiteral(" did not end"));
  }
  const QString output = QString::fromLocal8Bit(process.readAll());
  // Both checks are needed, because the exit code means nothing for a process that crashed.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    Fail(AProgram + QStringLiteral(" failed (exit %1): ").arg(process.exitCode()) + output);
  return output;
}

QString ReadText(const QString& APath) {
  QFile file(APath);
  // An unreadable file gives an empty text instead of raising, so a missing log cannot hide the
  // failure being reported.
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

void WriteText(const QString& APath, const QByteArray& AText) {
  QFile file(APath);
  if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
    Fail(QStringLiteral("Cannot write ") + APath);
}

bool PortAccepts(int APort) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(APort));
  return socket.waitForConnected(500);
}

// A connection of the test's own, open while the object lives.
class TOwnConnection {
public:
  TOwnConnection(const QString& AQtDriver, const TServerLogin& ALogin, const QString& ADatabase) {
    // Qt keeps connections by name for the whole process, and adding a name already in use
    // replaces the older connection. The counter gives corvex-test-server-1, then -2 and so on.
    static int counter = 0;
    FName = QStringLiteral("corvex-test-server-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(AQtDriver, FName);
    db.setHostName(ALogin.Host);
    if (AQtDriver != u"QIBASE")
      db.setPort(ALogin.Port);
    db.setDatabaseName(ADatabase);
    db.setUserName(ALogin.UserName);
    db.setPassword(ALogin.Password);
    // A failed open does not raise here: AwaitLogin expects failures while a server comes up and
    // tries again, while Exec and Value of the server class raise themselves.
    FOpened = db.open();
    FError = db.lastError().text();
  }
  ~TOwnConnection() {
    // The connection is looked up by name and no QSqlDatabase is kept as a member, because
    // removeDatabase expects that no handle to it is left. The false keeps the lookup from opening
    // the connection.
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
  }
  bool Opened() const { return FOpened; }
  QString Value(const QString& AQuery) const {
    QSqlQuery query(QSqlDatabase::database(FName, false));
    // A query without a row counts as a failure too. A NULL in the first column comes back as an
    // empty string.
    if (!query.exec(AQuery) || !query.next())
      Fail(AQuery + QStringLiteral(": ") + query.lastError().text());
    return query.value(0).toString();
  }
  const QString& Error() const { return FError; }
  void Exec(const QStringList& AStatements) const {
    QSqlDatabase db = QSqlDatabase::database(FName, false);
    // Stops at the first failing statement; no transaction is opened here, so what ran before it
    // is not rolled back by this loop.
    for (const QString& statement : AStatements) {
      QSqlQuery query(db);
      if (!query.exec(statement))
        Fail(statement + QStringLiteral(": ") + query.lastError().text());
    }
  }

private:
  QString FName;
  bool FOpened = false;
  QString FError;
};

// Waits until the server takes a login; raises with the server's log when it ends or never does.
void AwaitLogin(const QString& AQtDriver, const TServerLogin& ALogin, const QString& ADatabase,
                const std::function<bool()>& AStillRunning, const QString& ALogFile) {
  QDeadlineTimer deadline(StartTimeoutMs);
  QString lastError;
  while (!deadline.hasExpired()) {
    // Checked in each round, so a server that dies early is reported at once with its log and not
    // after the full minute.
    if (!AStillRunning())
      Fail(QStringLiteral("The server ended while starting: ") + ReadText(ALogFile));
    // A plain connect is tried first, so the driver is used only when something listens. An open
    // port is not enough, as a server may still refuse logins while it starts.
    if (PortAccepts(ALogin.Port)) {
      TOwnConnection connection(AQtDriver, ALogin, ADatabase);
      if (connection.Opened())
        return;
      lastError = connection.Error();
    }
    QThread::msleep(200);
  }
  Fail(QStringLiteral("The server takes no login: ") + lastError + u'\n' + ReadText(ALogFile));
}

QString PostgresTool(const QString& AName) {
  QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // Compares the folder names as numbers: sorted as text, 9 would come after 16 and be taken as
  // the newest. A name that is no whole number, such as 9.6, counts as 0 and sorts first.
  std::sort(versions.begin(), versions.end(),
            [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  if (versions.isEmpty())
    Fail(QStringLiteral("PostgreSQL is not installed (/usr/lib/postgresql)"));
  return root.filePath(versions.last() + QStringLiteral("/bin/") + AName);
}

// A server process that runs in the foreground while the test lives.
class TForegroundServer : public TTestDatabaseServer {
protected:
  void Launch(const QString& AProgram, const QStringList& AArguments,
              const TServiceAccount& AAccount, const QProcessEnvironment& AEnvironment = {}) {
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // The output goes to a file and not to a pipe, which nobody would read while the test runs;
    // AwaitLogin quotes this file when the start fails.
    FProcess.setStandardOutputFile(LogFile());
    if (!AEnvironment.isEmpty())
      FProcess.setProcessEnvironment(AEnvironment);
    // The death signal is tied to the thread that starts the child, so that thread has to live as
    // long as the server is needed.
    RunAs(FProcess, AAccount, true);
    FProcess.start(AProgram, AArguments);
    if (!FProcess.waitForStarted())
      Fail(AProgram + QStringLiteral(" does not start: ") + FProcess.errorString());
  }

  bool Running() const { return FProcess.state() == QProcess::Running; }

  // May run twice, from Start after a failure and again from the destructor; the second call finds
  // no process and returns. A server gets 30 seconds to shut down in order before it is killed.
  void Stop() override {
    if (FProcess.state() == QProcess::NotRunning)
      return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(30'000)) {
      FProcess.kill();
      FProcess.waitForFinished();
    }
  }

  QString LogFile() const { return FDir.filePath(QStringLiteral("server.log")); }

  QProcess FProcess;
};

// initdb, then the server itself in the foreground (not through pg_ctl, whose server would
// outlive a test that was killed).
class TPostgresServer final : public TForegroundServer {
public:
  TPostgresServer() : FAccount(AccountOf("postgres")) {}
  // The process must be gone before FDir, a member of the base class, is destroyed and removes the
  // data folder.
  ~TPostgresServer() override { Stop(); }
  QString QtDriver() const override { return QStringLiteral("QPSQL"); }

protected:
  void DoStart() override {
    const QString data = FDir.filePath(QStringLiteral("data"));
    FLogin = {QStringLiteral("127.0.0.1"), FreePort(), QStringLiteral("corvex"),
              QStringLiteral("corvex"), RandomPassword()};
    const QString passwordFile = FDir.filePath(QStringLiteral("password"));
    // initdb reads the password from this file as the service account, so the file is written
    // before the folder is handed over.
    WriteText(passwordFile, FLogin.Password.toUtf8());
    // Comes before initdb, which runs as the account and must be able to create the data folder
    // here. PostgreSQL refuses to run as root.
    GiveTo(FDir.path(), FAccount);
    RunTool(PostgresTool(QStringLiteral("initdb")),
            {QStringLiteral("-D"), data, QStringLiteral("-U"), FLogin.UserName,
             QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-A"),
             QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
             QStringLiteral("--no-locale")},
            FAccount);
    // -k puts the Unix socket into the test's own folder, so the server needs no access to the
    // system's socket folder and does not meet another server there.
    Launch(PostgresTool(QStringLiteral("postgres")),
           {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(FLogin.Port),
            QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
            QStringLiteral("-k"), FDir.path()},
           FAccount);
    // Waits on the postgres database, which initdb makes; corvex exists only after the statement
    // below.
    AwaitLogin(
        QtDriver(), FLogin, QStringLiteral("postgres"), [this] { return Running(); }, LogFile());
    TOwnConnection(QtDriver(), FLogin, QStringLiteral("postgres"))
        .Exec({QStringLiteral("CREATE DATABASE corvex ENCODING 'UTF8'")});
  }

private:
  TServiceAccount FAccount;
};

class TMariaDBServer final : public TForegroundServer {
public:
  TMariaDBServer() : FAccount(AccountOf("mysql")) {}
  ~TMariaDBServer() override { Stop(); }
  QString QtDriver() const override { return QStringLiteral("QMARIADB"); }

protected:
  void DoStart() override {
    const QString data = FDir.filePath(QStringLiteral("data"));
    // A temporary folder of its own: servers started side by side must not share /tmp's
    // temporary tables.
    const QString temporary = FDir.filePath(QStringLiteral("tmp"));
    // Made before GiveTo, so that this folder changes owner with the rest.
    QDir().mkpath(temporary);
    GiveTo(FDir.path(), FAccount);
    // The normal method gives root a password login with an empty password, which the first login
    // over TCP below depends on.
    RunTool(QStringLiteral("mariadb-install-db"),
            {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
             QStringLiteral("--auth-root-authentication-method=normal"),
             QStringLiteral("--skip-test-db"), QStringLiteral("--tmpdir=") + temporary},
            FAccount);
    const int port = FreePort();
    Launch(QStringLiteral("/usr/sbin/mariadbd"),
           {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + data,
            QStringLiteral("--tmpdir=") + temporary, QStringLiteral("--port=%1").arg(port),
            QStringLiteral("--bind-address=127.0.0.1"),
            QStringLiteral("--socket=") + FDir.filePath(QStringLiteral("mariadb.sock")),
            QStringLiteral("--pid-file=") + FDir.filePath(QStringLiteral("mariadb.pid")),
            QStringLiteral("--skip-name-resolve"), QStringLiteral("--innodb-buffer-pool-size=32M")},
           FAccount);
    // Used just for setup: root has no password yet and there is no test database to name.
    const TServerLogin root{QStringLiteral("127.0.0.1"), port, {}, QStringLiteral("root"), {}};
    AwaitLogin(
        QtDriver(), root, {}, [this] { return Running(); }, LogFile());
    FLogin = {QStringLiteral("127.0.0.1"), port, QStringLiteral("corvex"), QStringLiteral("corvex"),
              RandomPassword()};
    // The tests log in as corvex, so root has to create that user and its rights first. In the
    // CREATE USER text arg replaces %1 alone; the '%' of the host has no digit after it and stays.
    TOwnConnection(QtDriver(), root, {})
        .Exec({QStringLiteral("CREATE DATABASE corvex CHARACTER SET utf8mb4"),
               QStringLiteral("CREATE USER 'corvex'@'%' IDENTIFIED BY '%1'").arg(FLogin.Password),
               QStringLiteral("GRANT ALL ON corvex.* TO 'corvex'@'%'")});
  }

private:
  TServiceAccount FAccount;
};

const QString FirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Runs isql with the embedded engine and AScript as its input; AEnvironment may name another
// root folder (FIREBIRD) and lock folder.
void RunIsql(const QProcessEnvironment& AEnvironment, const QStringList& AArguments,
             const QString& AScript) {
  // Runs without a change of account, so files that isql creates belong to the user of the tests.
  // -b makes isql stop at the first error.
  const QString output =
      RunTool(QStringLiteral("/usr/bin/isql-fb"),
              QStringList{QStringLiteral("-q"), QStringLiteral("-b")} + AArguments, {},
              AEnvironment, AScript.toUtf8());
  // isql reports some failures with exit code 0.
  if (output.contains(QStringLiteral("Statement failed")) ||
      output.contains(QStringLiteral("SQLSTATE")))
    Fail(QStringLiteral("isql: ") + output);
}

class TFirebirdServer final : public TForegroundServer {
public:
  TFirebirdServer() : FAccount(AccountOf("firebird")) {}
  ~TFirebirdServer() override { Stop(); }
  QString QtDriver() const override { return QStringLiteral("QIBASE"); }

protected:
  void DoStart() override {
    const QString root = FDir.filePath(QStringLiteral("root"));
    const QString lock = FDir.filePath(QStringLiteral("lock"));
    const QString security = FDir.filePath(QStringLiteral("security3.fdb"));
    const QString database = FDir.filePath(QStringLiteral("corvex.fdb"));
    QDir().mkpath(root);
    QDir().mkpath(lock);
    // The private root folder needs the installed engine's parts but its own firebird.conf and
    // databases.conf, so the parts are linked and the two files written new.
    for (const char* name :
         {"plugins", "intl", "UDF", "lib", "firebird.msg", "plugins.conf", "fbtrace.conf"})
      QFile::link(FirebirdRoot + u'/' + QLatin1String(name), root + u'/' + QLatin1String(name));
    const int port = FreePort();
    WriteText(root + QStringLiteral("/firebird.conf"),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                             "ServerMode = Super\nSecurityDatabase = %2\n")
                  .arg(port)
                  .arg(security)
                  .toUtf8());
    WriteText(root + QStringLiteral("/databases.conf"), {});
    // Starts from the full system environment, because what is passed to the process replaces
    // everything it would inherit.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root);
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
    environment.insert(QStringLiteral("FIREBIRD_TMP"), FDir.path());
    FLogin = {QStringLiteral("127.0.0.1/%1").arg(port), port, database, QStringLiteral("SYSDBA"),
              RandomPassword()};
    // A security database of the test's own: an empty database in which the user manager makes
    // its tables.
    RunIsql(environment, {QStringLiteral("-user"), QStringLiteral("SYSDBA")},
            QStringLiteral("CREATE DATABASE '%1';\n").arg(security));
    RunIsql(environment, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
            QStringLiteral("CREATE USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n")
                .arg(FLogin.Password));
    RunIsql(environment, {QStringLiteral("-user"), QStringLiteral("SYSDBA")},
            QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n").arg(database));
    // Here the hand-over comes after the tools, unlike for the other servers: isql ran as the user
    // of the tests, and the server's account must be able to write the databases it made.
    GiveTo(FDir.path(), FAccount);
    // Needs no arguments: the port and the security database come from firebird.conf in the folder
    // that FIREBIRD names.
    Launch(QStringLiteral("/usr/sbin/firebird"), {}, FAccount, environment);
    AwaitLogin(
        QtDriver(), FLogin, database, [this] { return Running(); }, LogFile());
  }

private:
  TServiceAccount FAccount;
};

// Start is a separate call because a base constructor could not reach the derived DoStart. The
// object is returned even when the start failed, so the caller has to look at StartError.
template <typename TServer> std::unique_ptr<TTestDatabaseServer> Started() {
  auto server = std::make_unique<TServer>();
  server->Start();
  return server;
}

} // namespace

TTestDatabaseServer::~TTestDatabaseServer() = default;

void TTestDatabaseServer::Start() {
  try {
    if (!FDir.isValid())
      Fail(QStringLiteral("No temporary folder"));
    DoStart();
  } catch (const std::exception& e) {
    FStartError = QString::fromStdString(e.what());
    // Ends a server that was launched but failed later, for example when it took no login in time.
    Stop();
  }
}

void TTestDatabaseServer::Exec(const QStringList& AStatements) const {
  // A new connection for this call, so session settings and temporary tables do not last from one
  // call to the next.
  TOwnConnection connection(QtDriver(), FLogin, FLogin.Database);
  if (!connection.Opened())
    Fail(QStringLiteral("No login to the test server: ") + connection.Error());
  connection.Exec(AStatements);
}

QString TTestDatabaseServer::Value(const QString& AQuery) const {
  TOwnConnection connection(QtDriver(), FLogin, FLogin.Database);
  if (!connection.Opened())
    Fail(QStringLiteral("No login to the test server: ") + connection.Error());
  return connection.Value(AQuery);
}

std::unique_ptr<TTestDatabaseServer> StartPostgres() {
  return Started<TPostgresServer>();
}

std::unique_ptr<TTestDatabaseServer> StartMariaDB() {
  return Started<TMariaDBServer>();
}

std::unique_ptr<TTestDatabaseServer> StartFirebird() {
  return Started<TFirebirdServer>();
}

int FreePort() {
  QTcpServer server;
  // Port 0 lets the system choose. The listener closes on return, so the port is free for the
  // caller but not reserved.
  if (!server.listen(QHostAddress::LocalHost, 0))
    Fail(QStringLiteral("No free port: ") + server.errorString());
  return server.serverPort();
}

void UseOwnFirebirdLockFolder() {
  // The user id keeps users apart: root gets corvex-firebird-0, user 1000 gets
  // corvex-firebird-1000.
  const QString folder = QDir::temp().filePath(QStringLiteral("corvex-firebird-%1").arg(geteuid()));
  if (!QDir().mkpath(folder))
    Fail(QStringLiteral("Cannot make ") + folder);
  // Changes the environment of this process, so it must run before the embedded engine reads it.
  // Later tools see it as well, since CreateFirebirdFile passes the system environment on.
  qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void CreateFirebirdFile(const QString& APath, const QStringList& AStatements) {
  // APath goes between single quotes in the script and so must not contain one.
  QString script = QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n").arg(APath);
  // The terminator is added here, so statements are passed without their own semicolon.
  for (const QString& statement : AStatements)
    script += statement + QStringLiteral(";\n");
  script += QStringLiteral("COMMIT;\n");
  RunIsql(QProcessEnvironment::systemEnvironment(),
          {QStringLiteral("-user"), QStringLiteral("SYSDBA")}, script);
}
