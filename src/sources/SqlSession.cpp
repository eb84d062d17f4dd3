/*
 * Runs single read-only queries against several SQL engines through Qt SQL and hands their rows
 * out as text. A session owns one named Qt connection. Each query it opens becomes a cursor that
 * starts a transaction, checks the SQL text, runs it and rolls back when destroyed. The text
 * checks share a small scanner that steps over comments and quoted parts. The table list kept by
 * the session is what later lets a full name be split into schema and table for quoting, so the
 * names must be listed first. Error texts from the driver pass through a password mask before they
 * are thrown.
 */
#include "SqlSession.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <atomic>

namespace {

const QString Blotted = QStringLiteral("***");

// Long texts (PostgreSQL text, MySQL TEXT; Firebird gives text blobs as bytes) are memos.
bool IsMemo(const QSqlField& AField, TSqlDialect ADialect) {
  constexpr int PostgresText = 25;
  constexpr int MySQLTinyBlob = 249;
  constexpr int MySQLBlob = 252;
  // The type number is the driver's own, so it means something only together with the dialect. The
  // MySQL range takes in 250 and 251 as well. Bytes never get here, because the caller asks only
  // about fields Qt reports as QString.
  const int type = AField.typeID();
  return (ADialect == TSqlDialect::Postgres && type == PostgresText) ||
         (ADialect == TSqlDialect::MySQL && type >= MySQLTinyBlob && type <= MySQLBlob);
}

TDataFieldType DataTypeOf(const QSqlField& AField, TSqlDialect ADialect) {
  using enum TDataFieldType;
  // Works from the field's description alone, so the types are known before a row is fetched. A
  // type without a case gives dfUnknown instead of an error, and the value can still be read as
  // text.
  switch (AField.metaType().id()) {
  case QMetaType::Bool:
    return dfBoolean;
  case QMetaType::Short:
  case QMetaType::UShort:
    return dfSmallint;
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return dfShortint;
  case QMetaType::Int:
  case QMetaType::UInt:
    return dfInteger;
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    return dfLargeint;
  case QMetaType::Float:
    return dfSingle;
  case QMetaType::Double:
    return dfFloat;
  case QMetaType::QString:
    return IsMemo(AField, ADialect) ? dfWideMemo : dfWideString;
  case QMetaType::QDate:
    return dfDate;
  case QMetaType::QTime:
    return dfTime;
  case QMetaType::QDateTime:
    return dfDateTime;
  case QMetaType::QByteArray:
    return dfBlob;
  default:
    return dfUnknown;
  }
}

QString TimeText(const QTime& ATime) {
  // Milliseconds appear only when there are some: 09:05:00 stays as it is, while a quarter of a
  // second more gives 09:05:00.250.
  return ATime.toString(ATime.msec() == 0 ? QStringLiteral("hh:mm:ss")
                                          : QStringLiteral("hh:mm:ss.zzz"));
}

// A value as the table shows it: dates and times in the ISO form the loaders read.
QString ValueText(const QVariant& AValue) {
  // Must come before the switch: a null still carries its column's type, and a null date would
  // otherwise go through the date formatting.
  if (AValue.isNull())
    return {};
  switch (AValue.metaType().id()) {
  case QMetaType::QDateTime: {
    const QDateTime value = AValue.toDateTime();
    // Joined by hand to get a space between the parts, as in 2024-03-05 14:30:00, where Qt's ISO
    // format for a whole date-time puts a "T".
    return value.date().toString(Qt::ISODate) + u' ' + TimeText(value.time());
  }
  case QMetaType::QDate:
    return AValue.toDate().toString(Qt::ISODate);
  case QMetaType::QTime:
    return TimeText(AValue.toTime());
  default:
    return AValue.toString();
  }
}

// Reads SQL text past blanks, comments, quoted texts and quoted names. Where it cannot tell, it
// takes the text as code, so a check built on it refuses rather than lets through.
class TSqlScanner {
public:
  // ABackslashEscapes: a backslash in a quoted text takes the next character in (MySQL).
  TSqlScanner(QStringView ASQL, bool ABackslashEscapes)
      : FText(ASQL), FBackslashEscapes(ABackslashEscapes) {}

  // Moves past blanks and comments; False at the end.
  bool SkipBlanks() {
    while (FPos < FText.size()) {
      if (FText[FPos].isSpace()) {
        ++FPos;
      } else if (FText.mid(FPos).startsWith(u"--")) {
        const qsizetype end = FText.indexOf(u'\n', FPos);
        FPos = end < 0 ? FText.size() : end + 1;
      } else if (FText.mid(FPos).startsWith(u"/*")) {
        const qsizetype end = FText.indexOf(u"*/", FPos + 2);
        FPos = end < 0 ? FText.size() : end + 2;
      } else {
        return true;
      }
    }
    return false;
  }

  // Moves past one token: a quoted text or name, a word, or one character. Answers the token.
  QStringView Next() {
    // Reads FText[FPos] without a check, so call this only after SkipBlanks has returned True.
    const qsizetype start = FPos;
    const QChar c = FText[FPos];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      const QChar close = c == u'[' ? QChar(u']') : c;
      ++FPos;
      while (FPos < FText.size()) {
        const QChar inside = FText[FPos++];
        // With the flag set, 'it\'s; x' is one token: the backslash takes the inner quote along
        // and the text ends at the last one. Names in backticks or square brackets have no such
        // escape. A backslash as the last character moves FPos past the end, which the comparisons
        // with size() and the clamping in mid() allow for.
        if (inside == u'\\' && FBackslashEscapes && (close == u'\'' || close == u'"')) {
          ++FPos;
          continue;
        }
        if (inside != close)
          continue;
        if (FPos < FText.size() && FText[FPos] == close)
          ++FPos; // a doubled quote stays inside
        else
          break;
      }
    } else if (c.isLetterOrNumber() || c == u'_') {
      // An underscore belongs to the word, so GEN_ID comes back whole and can be compared as one
      // token.
      while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_'))
        ++FPos;
    } else {
      ++FPos;
    }
    return FText.mid(start, FPos - start);
  }

private:
  // A view, not a copy: the SQL text must outlive the scanner.
  QStringView FText;
  bool FBackslashEscapes;
  qsizetype FPos = 0;
};

// The first word of a statement, past comments and opening brackets.
QString LeadingWord(QStringView ASQL) {
  TSqlScanner scanner(ASQL, false);
  while (scanner.SkipBlanks()) {
    const QStringView token = scanner.Next();
    if (token != u"(")
      return token.toString().toUpper();
  }
  return {};
}

// Whether anything but blanks and comments follows a ";" outside quotes.
bool HasSecondStatement(QStringView ASQL, TSqlDialect ADialect) {
  TSqlScanner scanner(ASQL, ADialect == TSqlDialect::MySQL);
  bool ended = false;
  while (scanner.SkipBlanks()) {
    // Reached only when another token follows the semicolon. "SELECT 1; -- done" passes, "SELECT
    // 1; SELECT 2" does not, and neither does "SELECT 1;;". A semicolon in quotes is part of a
    // longer token and never equals ";".
    if (ended)
      return true;
    ended = scanner.Next() == u";";
  }
  return false;
}

// Whether a query steps a Firebird sequence (GEN_ID, NEXT VALUE FOR): sequences stand outside
// transactions, so the rollback would not undo it.
bool StepsSequence(QStringView ASQL) {
  TSqlScanner scanner(ASQL, false);
  QString previous;
  while (scanner.SkipBlanks()) {
    QString word = scanner.Next().toString().toUpper();
    // Compares whole tokens, so blanks, line breaks or comments between NEXT and VALUE make no
    // difference. A quoted "GEN_ID" keeps its quotes and does not match, but an unquoted column of
    // that name is refused as well.
    if (word == u"GEN_ID" || (previous == u"NEXT" && word == u"VALUE"))
      return true;
    previous = std::move(word);
  }
  return false;
}

// A transaction in the engine's read-only mode where it has one, always rolled back.
class TReadOnlyTransaction {
public:
  TReadOnlyTransaction(QSqlDatabase ADatabase, TSqlDialect ADialect, const QString& APassword)
      : FDatabase(std::move(ADatabase)) {
    // Set again before every statement: an earlier one may have changed the session.
    QSqlQuery session(FDatabase);
    // The session setting applies to transactions begun after it, so it has to run before
    // transaction() below. The other dialects get no such statement and depend on the checks in
    // RequireOneQuery and on the rollback.
    if (ADialect == TSqlDialect::Postgres &&
        !session.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
      throw ESqlError(WithoutPassword(session.lastError().text(), APassword));
    if (ADialect == TSqlDialect::MySQL &&
        !session.exec(QStringLiteral("SET SESSION TRANSACTION READ ONLY")))
      throw ESqlError(WithoutPassword(session.lastError().text(), APassword));
    if (!FDatabase.driver()->hasFeature(QSqlDriver::Transactions))
      return;
    if (!FDatabase.transaction())
      throw ESqlError(WithoutPassword(FDatabase.lastError().text(), APassword));
    FStarted = true;
  }
  ~TReadOnlyTransaction() {
    // False when the driver has no transactions; there is then nothing to roll back.
    if (FStarted)
      FDatabase.rollback();
  }
  // A copy would roll the same transaction back a second time.
  TReadOnlyTransaction(const TReadOnlyTransaction&) = delete;
  TReadOnlyTransaction& operator=(const TReadOnlyTransaction&) = delete;

private:
  QSqlDatabase FDatabase;
  bool FStarted = false;
};

// The result of one prepared statement; its transaction ends with it.
class TSqlCursor final : public IQueryCursor {
public:
  TSqlCursor(const QSqlDatabase& ADatabase, TSqlDialect ADialect, const QString& ASQL,
             const QString& APassword)
      : FQuery(ADatabase), FTransaction(ADatabase, ADialect, APassword) {
    // The transaction is already open here. If this or a later step throws, the members built so
    // far are destroyed, and that rolls it back.
    RequireOneQuery(ASQL, ADialect);
    ConfigureQuery(FQuery);
    if (!FQuery.prepare(ASQL) || !FQuery.exec())
      throw ESqlError(WithoutPassword(FQuery.lastError().text(), APassword));
    // A procedure without output columns may pass for a query: it has no records either.
    const QSqlRecord record = FQuery.record();
    // The test needs the executed statement, since the record describes its result. The fields are
    // then filled once and keep their order, so an index into FFields is also the column index for
    // FQuery.value.
    if (!FQuery.isSelect() || record.isEmpty())
      throw ESqlError(QStringLiteral("The statement returns no records"));
    for (int i = 0; i < record.count(); ++i)
      FFields.push_back({record.fieldName(i), {}, DataTypeOf(record.field(i), ADialect)});
  }

  int FieldCount() const override { return int(FFields.size()); }
  // An index out of range throws std::out_of_range.
  const TQueryField& Field(int AIndex) const override { return FFields.at(std::size_t(AIndex)); }
  void SetDisplayLabel(int AIndex, const QString& ALabel) override {
    FFields.at(std::size_t(AIndex)).DisplayLabel = ALabel;
  }
  // Moves forward only, and has to return True before Text gives values: a fresh cursor stands
  // before the first row.
  bool Next() override { return FQuery.next(); }
  QString Text(int AIndex) const override { return ValueText(FQuery.value(AIndex)); }

private:
  // The transaction ends before the statement is freed: a failed statement leaves it aborted.
  QSqlQuery FQuery;
  TReadOnlyTransaction FTransaction;
  std::vector<TQueryField> FFields;
};

// Our own catalog query: its text is fixed, nothing from outside reaches it.
std::vector<TSqlTableName> CatalogTables(const QSqlDatabase& ADatabase, const QString& ASQL,
                                         const QString& APassword) {
  QSqlQuery query(ADatabase);
  query.setForwardOnly(true);
  if (!query.exec(ASQL))
    throw ESqlError(WithoutPassword(query.lastError().text(), APassword));
  std::vector<TSqlTableName> tables;
  // The number of columns decides how a row is read: two are schema and name, one is the name
  // alone. A new catalog query must keep that order.
  const bool withSchema = query.record().count() > 1;
  while (query.next())
    tables.push_back(withSchema
                         ? TSqlTableName{query.value(0).toString(), query.value(1).toString()}
                         : TSqlTableName{{}, query.value(0).toString().trimmed()});
  return tables;
}

} // namespace

QString TSqlTableName::FullName() const {
  // This is the form TableNames hands out and QuoteTableName looks up again, so both depend on it
  // staying the same.
  return Schema.isEmpty() ? Name : Schema + u'.' + Name;
}

QString WithoutPassword(QString ADriverText, const QString& APassword) {
  // The braced form is tried first and takes "}}" as part of the value: "PWD={a}}b};UID=x" becomes
  // "PWD=***;UID=x". The closing brace is optional, so a text cut off inside the value is masked
  // to its end.
  static const QRegularExpression setting(
      QStringLiteral(R"(PWD\s*=\s*(\{(?:[^}]|\}\})*\}?|[^;]*))"),
      QRegularExpression::CaseInsensitiveOption);
  ADriverText.replace(setting, QStringLiteral("PWD=") + Blotted);
  // Catches the password where it stands outside a PWD setting. An empty one has to be skipped,
  // because an empty search text matches at every position and would fill the message with marks.
  if (!APassword.isEmpty())
    ADriverText.replace(APassword, Blotted);
  return ADriverText;
}

QString OdbcConnectionString(const std::vector<std::pair<QString, QString>>& ASettings) {
  QStringList parts;
  // Braces keep a semicolon inside a value from ending the setting, and a closing brace in it is
  // doubled: PWD with a}b gives PWD={a}}b}.
  for (const auto& [name, value] : ASettings)
    parts << name + QStringLiteral("={") + QString(value).replace(u'}', QStringLiteral("}}")) +
                 u'}';
  return parts.join(u';');
}

QString QuoteSqlIdentifier(const QString& AName, TSqlDialect ADialect) {
  QChar open = u'"';
  QChar close = u'"';
  if (ADialect == TSqlDialect::MySQL)
    open = close = u'`';
  else if (ADialect == TSqlDialect::MSSQL || ADialect == TSqlDialect::Access) {
    open = u'[';
    close = u']';
  }
  // Only the closing character needs doubling, as it alone could end the name early: for MS SQL
  // a]b becomes [a]]b].
  return open + QString(AName).replace(close, QString(2, close)) + close;
}

void RequireOneQuery(const QString& ASQL, TSqlDialect ADialect) {
  // Engines without a read-only mode take only a query, and MS SQL would run a batch.
  const bool queryOnly = ADialect == TSqlDialect::Firebird || ADialect == TSqlDialect::MSSQL;
  // For the other dialects the first word is not checked here; only the test for a second
  // statement applies to them.
  const QString word = LeadingWord(ASQL);
  if (queryOnly && word != u"SELECT" && word != u"WITH")
    throw ESqlError(QStringLiteral("Only a query (SELECT or WITH) can run here"));
  if (HasSecondStatement(ASQL, ADialect))
    throw ESqlError(QStringLiteral("Only one statement can run here"));
  if (ADialect == TSqlDialect::Firebird && StepsSequence(ASQL))
    throw ESqlError(QStringLiteral("A query here cannot step a sequence"));
}

void ConfigureQuery(QSqlQuery& AQuery) {
  // Both settings must be made before the query is prepared or run. Rows can then be read only
  // once, front to back, and numeric columns arrive as double, which holds about 15 significant
  // digits.
  AQuery.setForwardOnly(true);
  AQuery.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

// ---- TSqlSession ------------------------------------------------------------------------------

TSqlSession::TSqlSession(QString AQtDriver, TSqlDialect ADialect)
    : FQtDriver(std::move(AQtDriver)), FDialect(ADialect) {}

TSqlSession::~TSqlSession() {
  if (FConnectionName.isEmpty())
    return;
  // Qt expects a connection to be out of use when it is removed, so cursors from OpenQuery have to
  // be destroyed before the session.
  Close();
  QSqlDatabase::removeDatabase(FConnectionName);
}

void TSqlSession::Open(const TSqlConnectionSettings& ASettings) {
  Close();
  if (FConnectionName.isEmpty()) {
    // Qt finds connections by name across the whole process, so each session needs its own; the
    // atomic counter keeps names distinct across threads too. Later calls of Open reuse the
    // connection.
    static std::atomic<int> counter{0};
    FConnectionName = QStringLiteral("corvex-sql-%1").arg(++counter);
    QSqlDatabase::addDatabase(FQtDriver, FConnectionName);
  }
  QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
  db.setHostName(ASettings.Host);
  db.setPort(ASettings.Port);
  db.setDatabaseName(ASettings.Database);
  // With ODBC the user name and password are not set here, so the database text or the options
  // must bring whatever credentials are needed.
  if (!UsesOdbc()) {
    db.setUserName(ASettings.UserName);
    db.setPassword(ASettings.Password);
  }
  db.setConnectOptions(ASettings.Options);
  // Kept before opening, because the error text below is masked with it, and afterwards for the
  // errors of ListTables and the cursors.
  FPassword = ASettings.Password;
  const bool opened = db.open();
  // The settings stay with the connection only while it opens.
  db.setPassword({});
  if (!opened)
    throw ESqlError(WithoutPassword(db.lastError().text(), FPassword));
}

void TSqlSession::Close() {
  // The names belong to the connection being closed. Until TableNames runs again, QuoteTableName
  // treats every name as a single identifier.
  FTables.clear();
  if (!FConnectionName.isEmpty())
    QSqlDatabase::database(FConnectionName, false).close();
}

bool TSqlSession::IsOpen() const {
  // The False argument stops Qt from opening the connection merely because it was asked for.
  return !FConnectionName.isEmpty() && QSqlDatabase::database(FConnectionName, false).isOpen();
}

QStringList TSqlSession::TableNames() {
  FTables = ListTables();
  QStringList names;
  for (const TSqlTableName& table : FTables)
    names << table.FullName();
  return names;
}

std::vector<TSqlTableName> TSqlSession::ListTables() {
  const QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
  switch (FDialect) {
  case TSqlDialect::Postgres:
    // The comparison in ORDER BY is false for the current schema, and false sorts first, so its
    // tables lead the list. The MySQL query does the same with DATABASE().
    return CatalogTables(db,
                         QStringLiteral("SELECT table_schema, table_name FROM "
                                        "information_schema.tables WHERE table_type = 'BASE TABLE' "
                                        "AND table_schema NOT IN ('pg_catalog', "
                                        "'information_schema') ORDER BY table_schema <> "
                                        "current_schema(), table_schema, table_name"),
                         FPassword);
  case TSqlDialect::MySQL:
    return CatalogTables(db,
                         QStringLiteral("SELECT table_schema, table_name FROM "
                                        "information_schema.tables WHERE table_type = 'BASE TABLE' "
                                        "AND table_schema NOT IN ('mysql', 'information_schema', "
                                        "'performance_schema', 'sys') ORDER BY table_schema <> "
                                        "DATABASE(), table_schema, table_name"),
                         FPassword);
  case TSqlDialect::Firebird:
    // Leaves out views and system tables, and returns one column, so the names get no schema.
    return CatalogTables(db,
                         QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                        "RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                        "AND COALESCE(RDB$RELATION_TYPE, 0) = 0 ORDER BY 1"),
                         FPassword);
  case TSqlDialect::MSSQL:
    return CatalogTables(db,
                         QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM "
                                        "INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' "
                                        "ORDER BY TABLE_SCHEMA, TABLE_NAME"),
                         FPassword);
  case TSqlDialect::Access:
  case TSqlDialect::Oracle:
    break;
  }
  std::vector<TSqlTableName> tables;
  // These dialects take the driver's own table list, and each name is kept whole, without a
  // schema.
  for (const QString& name : db.tables(QSql::Tables))
    tables.push_back({{}, name});
  return tables;
}

QString TSqlSession::QuoteTableName(const QString& AFullName) const {
  // Looks the name up instead of splitting it at a dot, since a table name may contain one. With
  // schema sales and table a.b, "sales.a.b" becomes "sales"."a.b" in PostgreSQL.
  for (const TSqlTableName& table : FTables)
    if (table.FullName() == AFullName)
      return table.Schema.isEmpty() ? QuoteSqlIdentifier(table.Name, FDialect)
                                    : QuoteSqlIdentifier(table.Schema, FDialect) + u'.' +
                                          QuoteSqlIdentifier(table.Name, FDialect);
  return QuoteSqlIdentifier(AFullName, FDialect);
}

std::unique_ptr<IQueryCursor> TSqlSession::OpenQuery(const QString& ASQL) {
  // A closed session gives a null pointer, while a refused or failed statement throws ESqlError;
  // callers have to handle both.
  if (!IsOpen())
    return nullptr;
  return std::make_unique<TSqlCursor>(QSqlDatabase::database(FConnectionName, false), FDialect,
                                      ASQL, FPassword);
}
