/*
 * Wraps the sqlite3 C calls so that handles are released by destructors and failed calls surface
 * as ESQLiteError. A connection opens a file and installs the program's functions; a statement
 * borrows the connection's raw handle, is prepared in its constructor, then bound, stepped and
 * read column by column. Transactions are savepoints run through the connection's Exec, so they
 * nest.
 */
#include "ovSQLite.h"

#include "ovSQLiteFuncManager.h"

#include <sqlite3.h>
#include <utility>

namespace {

// The handle is null when sqlite3_open_v2 could not even allocate it; the text then comes from the
// result code alone.
QString ErrorText(sqlite3* ADb, int ACode) {
  return ADb ? QString::fromUtf8(sqlite3_errmsg(ADb)) : QString::fromUtf8(sqlite3_errstr(ACode));
}

} // namespace

QString QuoteSQLiteIdentifier(QStringView AName) {
  QString result;
  result.reserve(AName.size() + 2);
  result += u'"';
  // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
  for (QChar c : AName) {
    if (c == u'"')
      result += u'"';
    result += c;
  }
  result += u'"';
  return result;
}

TSQLiteConnection::TSQLiteConnection(TSQLiteConnection&& other) noexcept
    : FDb(std::exchange(other.FDb, nullptr)) {}

TSQLiteConnection& TSQLiteConnection::operator=(TSQLiteConnection&& other) noexcept {
  // Without this test a self-move would close the handle and lose it.
  if (this != &other) {
    Close();
    FDb = std::exchange(other.FDb, nullptr);
  }
  return *this;
}

TSQLiteConnection::~TSQLiteConnection() {
  Close();
}

void TSQLiteConnection::Open(const QString& APath, bool AReadOnly) {
  // The old connection goes first, so a failed Open leaves this object closed rather than on the
  // previous file. The new handle stays in a local until every step has succeeded.
  Close();
  const int flags = AReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(APath.toUtf8().constData(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. SQLite may return a
    // handle even when opening fails, and it has to be closed too.
    const QString text = ErrorText(db, code);
    sqlite3_close_v2(db);
    throw ESQLiteError(QStringLiteral("Cannot open database %1: %2").arg(APath, text), code);
  }
  // From here on Code() can carry the detailed code, such as 2067 for a broken UNIQUE constraint
  // instead of the general 19. Callers that compare with a primary code must mask it with 0xFF.
  sqlite3_extended_result_codes(db, 1);
  try {
    TSQLiteFuncManager::InstallFunctions(db);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  FDb = db;
}

void TSQLiteConnection::OpenOutsideFile(const QString& APath) {
  Open(APath, true);
  const int defensive = sqlite3_db_config(FDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  const int untrusted = sqlite3_db_config(FDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // An SQLite library that does not know one of these options reports an error; the file is then
  // refused instead of being used with fewer restrictions.
  if (defensive != SQLITE_OK || untrusted != SQLITE_OK) {
    Close();
    throw ESQLiteError(QStringLiteral("Cannot open database %1 safely").arg(APath), SQLITE_MISUSE);
  }
  sqlite3_limit(FDb, SQLITE_LIMIT_ATTACHED, 0);
  Exec(QStringLiteral("PRAGMA query_only=ON"));
}

void TSQLiteConnection::Close() {
  if (FDb) {
    // With statements still unfinalized, sqlite3_close_v2 puts off the real close until the last
    // of them is finalized, so a statement may be destroyed after its connection.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
  }
}

void TSQLiteConnection::Exec(const QString& ASql) {
  if (!FDb)
    throw ESQLiteError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
  // SQLite stops at the first statement that fails; the effects of the earlier ones stay unless a
  // surrounding transaction is rolled back.
  const int code = sqlite3_exec(FDb, ASql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK)
    Raise(code, QStringLiteral("exec"));
}

int64_t TSQLiteConnection::LastInsertRowId() const {
  return FDb ? sqlite3_last_insert_rowid(FDb) : 0;
}

int TSQLiteConnection::Changes() const {
  return FDb ? sqlite3_changes(FDb) : 0;
}

void TSQLiteConnection::Raise(int ACode, const QString& AContext) const {
  throw ESQLiteError(QStringLiteral("SQLite %1: %2").arg(AContext, ErrorText(FDb, ACode)), ACode);
}

TSQLiteStatement::TSQLiteStatement(const TSQLiteConnection& AConnection, const QString& ASql)
    : FDb(AConnection.Handle()) {
  if (!FDb)
    throw ESQLiteError(QStringLiteral("The database is not open"), SQLITE_MISUSE);
  const QByteArray sql = ASql.toUtf8();
  const char* tail = nullptr;
  Check(sqlite3_prepare_v2(FDb, sql.constData(), int(sql.size()), &FStmt, &tail), "prepare");
  // Empty text or a lone comment prepares without an error but yields no statement.
  if (!FStmt)
    throw ESQLiteError(QStringLiteral("SQLite prepare: no statement in the text"), SQLITE_MISUSE);
  // Only blanks and semicolons may follow: "SELECT 1; " passes, while "SELECT 1; SELECT 2" stops
  // at the second S.
  for (; tail && *tail; ++tail) {
    if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') {
      // A constructor that throws gets no destructor call, so the statement is finalized by hand.
      sqlite3_finalize(std::exchange(FStmt, nullptr));
      throw ESQLiteError(QStringLiteral("SQLite prepare: more than one statement"), SQLITE_MISUSE);
    }
  }
}

TSQLiteStatement::~TSQLiteStatement() {
  sqlite3_finalize(FStmt);
}

void TSQLiteStatement::BindNull(int AIndex) {
  Check(sqlite3_bind_null(FStmt, AIndex), "bind");
}

void TSQLiteStatement::Bind(int AIndex, int64_t AValue) {
  Check(sqlite3_bind_int64(FStmt, AIndex, AValue), "bind");
}

void TSQLiteStatement::Bind(int AIndex, double AValue) {
  Check(sqlite3_bind_double(FStmt, AIndex, AValue), "bind");
}

void TSQLiteStatement::Bind(int AIndex, const QString& AValue) {
  const QByteArray text = AValue.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local buffer is gone
  // on return. A null QString is bound as an empty text, not as NULL; BindNull is the way to NULL.
  Check(sqlite3_bind_text(FStmt, AIndex, text.constData(), int(text.size()), SQLITE_TRANSIENT),
        "bind");
}

void TSQLiteStatement::Bind(int AIndex, const TSQLiteValue& AValue) {
  if (const auto* integer = std::get_if<int64_t>(&AValue))
    Bind(AIndex, *integer);
  else if (const auto* real = std::get_if<double>(&AValue))
    Bind(AIndex, *real);
  else if (const auto* text = std::get_if<QString>(&AValue))
    Bind(AIndex, *text);
  else
    BindNull(AIndex);
}

void TSQLiteStatement::ClearBindings() {
  sqlite3_clear_bindings(FStmt);
}

int TSQLiteStatement::ParameterCount() const {
  return sqlite3_bind_parameter_count(FStmt);
}

int TSQLiteStatement::ParameterIndex(const QString& AName) const {
  return sqlite3_bind_parameter_index(FStmt, AName.toUtf8().constData());
}

bool TSQLiteStatement::Step() {
  const int code = sqlite3_step(FStmt);
  if (code == SQLITE_ROW)
    return true;
  if (code == SQLITE_DONE)
    return false;
  // Every code that reaches this point is an error, so Check throws.
  Check(code, "step");
  return false;
}

void TSQLiteStatement::Execute() {
  while (Step()) {
  }
}

void TSQLiteStatement::Reset() {
  // The returned code is ignored because it only repeats the failure of the last step, which Step
  // has thrown already.
  sqlite3_reset(FStmt);
}

int TSQLiteStatement::ColumnCount() const {
  return sqlite3_column_count(FStmt);
}

QString TSQLiteStatement::ColumnName(int AColumn) const {
  return QString::fromUtf8(sqlite3_column_name(FStmt, AColumn));
}

bool TSQLiteStatement::IsNull(int AColumn) const {
  return sqlite3_column_type(FStmt, AColumn) == SQLITE_NULL;
}

int64_t TSQLiteStatement::ColumnInt64(int AColumn) const {
  return sqlite3_column_int64(FStmt, AColumn);
}

double TSQLiteStatement::ColumnDouble(int AColumn) const {
  return sqlite3_column_double(FStmt, AColumn);
}

QString TSQLiteStatement::ColumnText(int AColumn) const {
  // The text is fetched before its length: this call may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes. NULL gives a null QString.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColumn));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStmt, AColumn)) : QString();
}

QString TSQLiteStatement::ColumnDeclaredType(int AColumn) const {
  return QString::fromUtf8(sqlite3_column_decltype(FStmt, AColumn));
}

QString TSQLiteStatement::ColumnOriginTable(int AColumn) const {
  // SQLite offers the origin calls only when built with SQLITE_ENABLE_COLUMN_METADATA.
  return QString::fromUtf8(sqlite3_column_table_name(FStmt, AColumn));
}

QString TSQLiteStatement::ColumnOriginName(int AColumn) const {
  return QString::fromUtf8(sqlite3_column_origin_name(FStmt, AColumn));
}

void TSQLiteStatement::Check(int ACode, const char* AContext) const {
  if (ACode != SQLITE_OK)
    throw ESQLiteError(
        QStringLiteral("SQLite %1: %2").arg(QLatin1StringView(AContext), ErrorText(FDb, ACode)),
        ACode);
}

TSQLiteTransaction::TSQLiteTransaction(TSQLiteConnection& AConnection) : FConnection(AConnection) {
  // Outside a transaction SAVEPOINT starts one. Nested objects share the name, and SQLite resolves
  // it to the most recent savepoint, so they must end in the reverse order of their creation.
  FConnection.Exec(QStringLiteral("SAVEPOINT corvex_transaction"));
}

TSQLiteTransaction::~TSQLiteTransaction() {
  if (FActive) {
    try {
      // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow to remove
      // it. Exceptions are caught because a destructor must not let them out.
      FConnection.Exec(
          QStringLiteral("ROLLBACK TO corvex_transaction; RELEASE corvex_transaction"));
    } catch (const ESQLiteError&) {
      // A failed statement may have ended the transaction already.
    }
  }
}

void TSQLiteTransaction::Commit() {
  // Releasing an inner savepoint only merges its changes into the outer transaction; releasing the
  // outermost one commits. When this throws, FActive is still true and the destructor rolls back.
  FConnection.Exec(QStringLiteral("RELEASE corvex_transaction"));
  FActive = false;
}
