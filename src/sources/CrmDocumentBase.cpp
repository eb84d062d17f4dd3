/*
 * Keeps the data of a CRM account in a local SQLite file and answers report SQL from it. Opening
 * an account fixes the file and checks its version. A query is then prepared in PrepareSQL, which
 * loads the tables the SQL names and expands the user-field macro, and is run by
 * ExecSQLAndFillGridArray, which only reads. Preparing has to come first because it may write to
 * the cache. Refresh marks and failures of background loads are collected along the way and
 * settled later, by WalkEnded and CheckAsyncException.
 */
#include "CrmDocumentBase.h"

#include "KDXDataSource.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDBHelpers.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovGlobals.h"
#include "ovSQLEmbeddedFunctions.h"
#include "ovSQLiteFuncManager.h"
#include "ovSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

const QString SystemTable = QStringLiteral("System");
const QString VersionKey = QStringLiteral("Version");
const QString ScoringFieldTitle = QStringLiteral("Corvex scoring evaluation");

void CreateSystemTable(TSQLiteConnection& ACache) {
  ACache.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS System([KEY] TEXT UNIQUE, VALUE TEXT)"));
}

// Inserts the key, or replaces its value.
void StoreSystemValue(TSQLiteConnection& ACache, const QString& AKey, const QString& AValue) {
  // Replacing relies on KEY being UNIQUE in the System table; without that constraint each store
  // would add another row.
  TSQLiteStatement store(ACache, QStringLiteral("REPLACE INTO System([KEY], VALUE) VALUES (?, ?)"));
  store.Bind(1, AKey);
  store.Bind(2, AValue);
  store.Execute();
}

// Template SQL reads the cache and nothing else: no writes, no other databases, no extensions.
class TReadOnlyQueryScope {
public:
  explicit TReadOnlyQueryScope(sqlite3* ADb) : FDb(ADb) {
    // SQLite asks the authorizer while it compiles a statement, so the scope must begin before the
    // query is opened. It must also last until the rows are read, since a step can compile the
    // statement again.
    sqlite3_set_authorizer(FDb, &Authorize, nullptr);
    // The call returns the former limit, which the destructor restores. Loading of extensions,
    // switched off next, stays off after the scope.
    FAttachedLimit = sqlite3_limit(FDb, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  }
  TReadOnlyQueryScope(const TReadOnlyQueryScope&) = delete;
  TReadOnlyQueryScope& operator=(const TReadOnlyQueryScope&) = delete;
  ~TReadOnlyQueryScope() {
    // Removes the authorizer instead of restoring an earlier one, so scopes on one connection must
    // not be nested: the inner one would end the protection of the outer.
    sqlite3_set_authorizer(FDb, nullptr, nullptr);
    sqlite3_limit(FDb, SQLITE_LIMIT_ATTACHED, FAttachedLimit);
  }

private:
  static int Authorize(void*, int AAction, const char*, const char*, const char*, const char*) {
    // A list of what is allowed: an action not named here, including one that a later SQLite adds,
    // is denied and the statement fails to compile.
    switch (AAction) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
    }
  }

  sqlite3* FDb;
  int FAttachedLimit = 0;
};

// "#RRGGBB" as an opaque colour; 0 for anything else.
TAlphaColor StatusColor(const QString& AText) {
  if (AText.size() != 7 || !AText.startsWith(u'#'))
    return 0;
  bool ok = false;
  const uint rgb = AText.mid(1).toUInt(&ok, 16);
  // "#FF8000" becomes 0xFFFF8000. As an opaque colour has its top byte set, 0 is free to mean that
  // there is none.
  return ok ? TAlphaColor(0xFF000000u | rgb) : 0;
}

TCrmStatusPhase StatusPhase(const QString& AText) {
  if (AText == u"Opened")
    return TCrmStatusPhase::Opened;
  if (AText == u"Won")
    return TCrmStatusPhase::Won;
  if (AText == u"Lost")
    return TCrmStatusPhase::Lost;
  return TCrmStatusPhase::Unknown;
}

int ColumnIndex(const TSQLiteStatement& AStatement, const QString& AName) {
  for (int i = 0; i < AStatement.ColumnCount(); ++i)
    if (AStatement.ColumnName(i).compare(AName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

bool HasColumn(const TSQLiteConnection& ACache, const QString& ATable, const QString& AColumn,
               int AFromPosition = 0) {
  const QStringList columns = TableColumnNames(ACache, ATable);
  // Starting at a later position lets a caller leave out the leading columns of a table.
  for (int i = AFromPosition; i < columns.size(); ++i)
    if (columns[i].compare(AColumn, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Exceptions of the program keep their own class name; others are reported as "Exception". For a
// thrown object that is no standard exception, AMessage is left as the caller passed it.
QString FailureClassAndMessage(std::exception_ptr AFailure, QString& AMessage) {
  try {
    std::rethrow_exception(AFailure);
  } catch (const Exception& e) {
    AMessage = e.Message();
    return e.ClassName();
  } catch (const std::exception& e) {
    AMessage = QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Exception");
}

} // namespace

// A result as the document shows it: without the columns of one name, each of the others with
// the title and kind the document gives it.
class TCrmDocumentBase::TShownCursor final : public IQueryCursor {
public:
  TShownCursor(IQueryCursor& ACursor, const QString& AHiddenName) : FCursor(ACursor) {
    // FShown and FFields grow together, so one shown index serves both. With the middle one of
    // three columns hidden, FShown is {0, 2} and shown column 1 reads source column 2. The
    // underlying cursor is only referenced and must outlive this one.
    for (int i = 0; i < FCursor.FieldCount(); ++i) {
      if (FCursor.Field(i).Name == AHiddenName)
        continue;
      FShown.push_back(i);
      FFields.push_back(FCursor.Field(i));
    }
  }
  int FieldCount() const override { return int(FShown.size()); }
  const TQueryField& Field(int AIndex) const override { return FFields.at(std::size_t(AIndex)); }
  TQueryField& EditField(int AIndex) { return FFields.at(std::size_t(AIndex)); }
  // The column of the underlying result that shown column AIndex is.
  int SourceIndex(int AIndex) const { return FShown.at(std::size_t(AIndex)); }
  void SetDisplayLabel(int AIndex, const QString& ALabel) override {
    EditField(AIndex).DisplayLabel = ALabel;
  }
  bool Next() override { return FCursor.Next(); }
  QString Text(int AIndex) const override { return FCursor.Text(SourceIndex(AIndex)); }

private:
  IQueryCursor& FCursor;
  std::vector<int> FShown;
  std::vector<TQueryField> FFields;
};

TCrmDocumentBase::TCrmDocumentBase(TSettings& ASettings)
    : FSettings(ASettings), FCachePath(ASettings.UserDocumentsProgramPathNew() + "Cache/"),
      FReportTemplates(*this, ASettings) {
  SetSkipUpdateCache(&FCache);
  TCrmDocumentBase::RegisterSQLEmbeddedFunctions();
}

void TCrmDocumentBase::RegisterSQLEmbeddedFunctions() {
  RegisterFunctions();
  TSQLiteFuncManager::RegisterFunction(
      QStringLiteral("JsonValue"), 2, [](const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
        // SQL gets this text, not NULL or an error, for a NULL argument, for text that is not JSON
        // and for a path without a value. Parsing is told not to throw and returns a discarded
        // value instead.
        const QString notFound = QStringLiteral("not found");
        if (AArgs.IsNull(0) || AArgs.IsNull(1)) {
          AResult.SetText(notFound);
          return;
        }
        const TJson json = TJson::parse(AArgs.Text(0).toStdString(), nullptr, false);
        QString text;
        AResult.SetText(
            !json.is_discarded() && JsonTryGetStr(json, AArgs.Text(1), text) ? text : notFound);
      });
}

void TCrmDocumentBase::LoadData(const TRLTReport&) {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("LoadData(ATemplate: TRLTReport)"));
}

void TCrmDocumentBase::LoadData(int ATemplateIdx) {
  FReportTemplates.SetTemplateIndex(ATemplateIdx);
  // The shared pointer keeps the template alive for the whole load, even if the list of templates
  // changes meanwhile.
  const std::shared_ptr<TRLTReport> report = FReportTemplates.Templates().Find(ATemplateIdx);
  if (!report)
    throw Exception(QStringLiteral("There is no report template %1").arg(ATemplateIdx));
  UpdateName(report->Name());
  if (TOvLog* log = TOvLog::Instance())
    log->Debug(QStringLiteral("%1.LoadData(ATemplateIdx: Integer =%2) : %3")
                   .arg(ClassName())
                   .arg(ATemplateIdx)
                   .arg(GetName()));
  LoadData(*report);
}

QString TCrmDocumentBase::EntityBundleToTableName(const TovEntityBundle&) {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("EntityBundleToTableName"));
  return {};
}

void TCrmDocumentBase::SetApiParams(const QString&, const QString&, const QString&) {
  TovSysUtils::MethodNotImplemented(
      *this, QStringLiteral("SetApiParams(const APortal, AUserName, ASecret: String"));
}

void TCrmDocumentBase::StepStateConnected() {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("StepStateConnected"));
}

QStringList TCrmDocumentBase::GetTableNames() {
  return FCache.IsOpen() ? ::GetTableNames(FCache) : QStringList();
}

void TCrmDocumentBase::OpenDatabase(const QString& AFileName) {
  throw Exception(QStringLiteral("%1 is not a file of a CRM account").arg(AFileName));
}

std::unique_ptr<IQueryCursor> TCrmDocumentBase::OpenSQL(const QString& ASQL) {
  // The result is null while no cache is open, so callers check that before using the cursor.
  return FCache.IsOpen() ? OpenSQLiteCursor(FCache, ASQL) : nullptr;
}

QString TCrmDocumentBase::QuoteTableName(const QString& AName) const {
  return QuoteSQLiteIdentifier(AName);
}

// ---- The cache --------------------------------------------------------------------------------

QString TCrmDocumentBase::AccountFileName(const QString& AAccount) {
  // Makes a single file name of the account: "../a b" first becomes ".._a_b", as the slash and the
  // blank are not allowed, and then "_._a_b", as the name may not begin with a dot.
  QString name;
  for (const QChar c : AAccount)
    name += c.isLetterOrNumber() || QStringView(u".-_@").contains(c) ? c : u'_';
  if (name.startsWith(u'.'))
    name[0] = u'_';
  if (name.isEmpty())
    throw Exception(QStringLiteral("The account name is empty"));
  return name;
}

void TCrmDocumentBase::OpenAccountCache(const QString& AAccount) {
  const QString folder = FCachePath + GetTypeName() + u'/';
  // The folder has to exist before the check below, because canonicalFilePath gives an empty text
  // for a path that does not exist.
  if (!QDir().mkpath(folder))
    throw Exception(QStringLiteral("The cache folder %1 cannot be created").arg(folder));
  // The cache version is part of the name, so a new version starts with a file of its own and does
  // not touch the earlier one.
  const QString file = folder + AccountFileName(AAccount) + u'_' +
                       QString::number(GetCacheVersion()) + QStringLiteral(".sdb");
  // The file stays directly in the cache folder, whatever links the path holds.
  if (QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() !=
          QFileInfo(folder).canonicalFilePath() ||
      QFileInfo(file).isSymLink())
    throw Exception(QStringLiteral("The cache file %1 is outside the cache folder").arg(file));
  FCache.Close();
  RegisterSQLEmbeddedFunctions();
  try {
    FCache.Open(file);
    CheckCacheVersion();
  } catch (...) {
    // A file that fails to open or to pass the version check is not left open, so IsOpen tells
    // that the cache is usable. The label changes only after success.
    FCache.Close();
    throw;
  }
  SetDocumentLabelPrefix(AAccount);
}

void TCrmDocumentBase::CheckCacheVersion() {
  const int version = GetCacheVersion();
  // A new file has no System table either and takes the same way as an outdated one; there is just
  // nothing to drop.
  bool outdated = !TableExists(FCache, SystemTable);
  if (!outdated) {
    // This statement ends with its block, before the tables are dropped: SQLite refuses to drop a
    // table while a read is pending on the same connection.
    TSQLiteStatement stored(FCache, QStringLiteral("SELECT VALUE FROM System WHERE [KEY] LIKE ?"));
    stored.Bind(1, VersionKey);
    if (stored.Step()) {
      bool isNumber = false;
      // The conversion runs first and sets isNumber, so text that is no number counts as outdated
      // even if it converts to a value equal to the version. A missing row does not; the version
      // is then simply written below.
      outdated = stored.ColumnText(0).trimmed().toLongLong(&isNumber) != version || !isNumber;
    }
  }
  if (outdated || Params()->IsClearCache) {
    DropAllTables();
    CreateSystemTable(FCache);
  }
  StoreSystemValue(FCache, VersionKey, QString::number(version));
}

void TCrmDocumentBase::DropAllTables() {
  // One transaction for the whole series, so that a failure halfway does not leave a cache with
  // some of its tables.
  TSQLiteTransaction transaction(FCache);
  for (const QString& table : ::GetTableNames(FCache))
    FCache.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + QuoteSQLiteIdentifier(table));
  transaction.Commit();
}

bool TCrmDocumentBase::ClearCache() {
  if (!FCache.IsOpen())
    return false;
  // The System table goes too, and the refresh marks with it, so that IsDailyRefreshDue then
  // answers true for every key.
  DropAllTables();
  return true;
}

bool TCrmDocumentBase::NeedDailyRefresh(const QString& AKey) {
  const bool due = IsDailyRefreshDue(AKey);
  // The key is only noted here. It is marked in WalkEnded once the load has succeeded, and is
  // listed once however often it is asked for.
  if (due && !FDailyRefreshDue.contains(AKey))
    FDailyRefreshDue << AKey;
  return due;
}

bool TCrmDocumentBase::IsDailyRefreshDue(const QString& AKey) const {
  if (FIsFullUpdate || FSettings.IsFullUpdate())
    return true;
  if (!TableExists(FCache, SystemTable))
    return true;
  TSQLiteStatement stored(FCache, QStringLiteral("SELECT VALUE FROM System WHERE [KEY] = ?"));
  stored.Bind(1, AKey);
  if (!stored.Step())
    return true;
  const QString text = stored.ColumnText(0);
  const TDateTime now = Clock().Now();
  // Marks of older versions hold the user's date and time format; unreadable counts as now.
  std::optional<TDateTime> loaded = TryStrToDateTimeISO(text);
  if (!loaded)
    loaded = TryStrToDateTime(text, FSettings.FormatSet());
  // Compares calendar days, not hours: data loaded a minute before midnight is due a minute after
  // it, while data loaded this morning is not due this evening.
  return DateOf(loaded.value_or(now)) < DateOf(now);
}

void TCrmDocumentBase::MarkDailyRefreshed(const QString& AKey) {
  // ClearCache may have dropped the table since the cache was opened.
  CreateSystemTable(FCache);
  StoreSystemValue(FCache, AKey, DateTimeToQDateTime(Clock().Now()).toString(Qt::ISODate));
}

void TCrmDocumentBase::WalkEnded(bool ASucceeded) {
  // The list is emptied on failure as well. Its keys then stay unmarked in the cache, so the next
  // load finds them due and notes them again.
  const QStringList due = std::exchange(FDailyRefreshDue, {});
  if (!ASucceeded || !FCache.IsOpen())
    return;
  for (const QString& key : due)
    MarkDailyRefreshed(key);
}

// ---- Queries ----------------------------------------------------------------------------------

void TCrmDocumentBase::TablesOfSQL(const QString& ASQL, QStringList& ATables) {
  static const QStringList mainTables = {"Deals",     "Leads",    "Contacts",
                                         "Companies", "Invoices", "Products"};
  ATables.clear();
  for (const QString& table : TableRegService().TableNames()) {
    // A name counts only after white space and outside brackets: "from Deals d" matches, "[Deals]"
    // and "(Deals)" do not. Case is ignored, and the name is escaped so that its characters are
    // taken literally.
    const QRegularExpression named(
        QStringLiteral("(?<!\\[)\\s\\b%1\\b(?!])").arg(QRegularExpression::escape(table)),
        QRegularExpression::CaseInsensitiveOption);
    if (!named.match(ASQL).hasMatch())
      continue;
    // Main tables go to the front, so DoLoadTables gets them before the others. Each one found is
    // put before the last, which reverses their order in the register.
    if (mainTables.contains(table))
      ATables.prepend(table);
    else
      ATables.append(table);
  }
  // Moved to the end whatever its place in the register, so that it follows the tables it was
  // named with.
  if (ATables.removeAll(QStringLiteral("StatusChanges")) > 0)
    ATables.append(QStringLiteral("StatusChanges"));
}

void TCrmDocumentBase::GetQueryTables(QStringList& ATables) {
  // SQL set in the parameters wins over that of the current report; with neither, the list of
  // tables comes out empty.
  QString sql = Params()->SQL;
  if (sql.isEmpty())
    if (const std::shared_ptr<TRLTReport> report = GetCurrentReport())
      sql = report->SQL();
  TablesOfSQL(sql, ATables);
}

QString TCrmDocumentBase::SelectAllSQL(const QString& ATable) {
  return QStringLiteral("select * from %1").arg(QuoteSQLiteIdentifier(ATable));
}

QString TCrmDocumentBase::PrepareSQL(const QString& ASQL) {
  QStringList tables;
  TablesOfSQL(ASQL, tables);
  // Loading comes first: the funnel is read from the Statuses table, and the macro checks which
  // columns the cache tables really have.
  DoLoadTables(tables);
  SetStatusesFunnel();
  return ExpandUserFieldsMacro(ASQL, FSQLtoTables.UserFieldTables().empty()
                                         ? AddMacroUserFields()
                                         : AddMacroUserFieldsNew());
}

bool TCrmDocumentBase::ExecSQLAndFillGridArray(const QString& ASQL) {
  SetSQL(ASQL);
  try {
    if (!FCache.IsOpen())
      return false;
    // Declared before the cursor and so destroyed after it. It also covers the second compilation
    // of the SQL in FieldTitlesOf.
    const TReadOnlyQueryScope readOnly(FCache.Handle());
    const std::unique_ptr<IQueryCursor> cursor = OpenSQL(ASQL);
    // Hides the placeholder column that the macro functions put into the SELECT list when no user
    // field is chosen.
    TShownCursor shown(*cursor, EmptyUserFieldsMacro);
    TranslateDataSetFields(shown, ASQL);
    DoFillArrayFromDataSet(shown);
  } catch (Exception& e) {
    // Changes the exception caught by reference, and the bare throw passes on that same object, so
    // its class is kept along with the added SQL.
    e.SetMessage(e.Message() + QStringLiteral(" SQL:\r\n") + ASQL);
    throw;
  }
  return true;
}

void TCrmDocumentBase::TranslateDataSetFields(TShownCursor& ACursor, const QString& ASQL) {
  const std::vector<QString> titles = FieldTitlesOf(ASQL);
  TGridArrayWrapper& table = GetDataObj();
  // The columns are described anew: no title or kind of an earlier result stays.
  Data().Clear();
  GetColumnTypes().Clear();
  for (int i = 0; i < ACursor.FieldCount(); ++i) {
    TQueryField& field = ACursor.EditField(i);
    // Titles are listed by position in the SQL, so they are looked up by source column; after a
    // hidden column the shown position would be off by one.
    const std::size_t source = std::size_t(ACursor.SourceIndex(i));
    const QString& title = source < titles.size() ? titles[source] : QString();
    table.MapField(i, !title.isEmpty()                ? title
                      : !field.DisplayLabel.isEmpty() ? field.DisplayLabel
                                                      : field.Name);
    // Read back after MapField, so the cursor carries the same title and kind as the table when
    // the rows are filled in.
    field.DisplayLabel = table.ColumnParams()[i].Title;
    field.Kind = GetColumnTypes()[i];
  }
}

std::vector<QString> TCrmDocumentBase::FieldTitlesOf(const QString& ASQL) const {
  std::vector<QString> titles;
  if (FFieldTitles.IsEmpty())
    return titles;
  // Compiled only to describe its columns and never stepped. A column taken from a table is looked
  // up by its origin, such as "Deals.Name", even under an alias; an expression has no origin and
  // goes by its name in the result.
  const TSQLiteStatement described(FCache, ASQL);
  for (int i = 0; i < described.ColumnCount(); ++i) {
    const QString table = described.ColumnOriginTable(i);
    titles.push_back(FFieldTitles.Title(
        table.isEmpty() ? described.ColumnName(i) : table + u'.' + described.ColumnOriginName(i)));
  }
  return titles;
}

void TCrmDocumentBase::SetStatusesFunnel() {
  if (!FCache.IsOpen() || !TableExists(FCache, QStringLiteral("Statuses")))
    return;
  // The descending order decides between statuses of one name: the first is kept, which is the one
  // with the highest sort. Names already in the funnel from an earlier call are kept as well.
  TSQLiteStatement statuses(FCache, QStringLiteral("select * from Statuses ORDER BY SORT DESC"));
  const int name = ColumnIndex(statuses, QStringLiteral("name"));
  const int sort = ColumnIndex(statuses, QStringLiteral("sort"));
  const int phase = ColumnIndex(statuses, QStringLiteral("Phase"));
  const int color = ColumnIndex(statuses, QStringLiteral("color"));
  std::map<QString, TStatusInfo>& funnel = StatusesFunnel();
  while (statuses.Step()) {
    const QString status = name < 0 ? QString() : statuses.ColumnText(name);
    if (funnel.contains(status))
      continue;
    TStatusInfo info;
    // Columns are found by name and may be absent, in which case the status gets sort 0, an
    // unknown phase or no colour.
    info.Sort = sort < 0 ? 0 : int32_t(statuses.ColumnInt64(sort));
    info.Phase = phase < 0 ? TCrmStatusPhase::Unknown : StatusPhase(statuses.ColumnText(phase));
    info.Color = color < 0 ? 0 : StatusColor(statuses.ColumnText(color));
    funnel.emplace(status, info);
  }
}

// ---- User fields ------------------------------------------------------------------------------

void TCrmDocumentBase::CheckAndFillUserFields() {
  const std::shared_ptr<TKDXUserFields>& fields = Params()->UserFields();
  if (!fields || fields->IsEmpty())
    return;
  // Projects of older versions store fields without their table.
  QStringList tables;
  GetQueryTables(tables);
  // Runs backwards because deleting an item moves those after it, which have been handled by then.
  for (int i = fields->Count() - 1; i >= 0; --i) {
    TKDXUserField& field = *fields->Item(i);
    if (!field.TableName.isEmpty())
      continue;
    // Takes the first table of the query that has the column, not counting the table's first
    // column. A field found in none of them is removed from the project's list.
    const auto found = std::ranges::find_if(
        tables, [&](const QString& ATable) { return HasColumn(FCache, ATable, field.Name, 1); });
    if (found == tables.end())
      fields->Delete(i);
    else
      field.TableName = *found;
  }
  FUserFieldsManager.Load(*fields);
}

bool TCrmDocumentBase::IsScoringReportOf(const QString& ATypeName) const {
  const std::shared_ptr<TRLTReport> report = GetCurrentReport();
  return report && report->Name() == GlobalStrings.Scoring && GetTypeName() == ATypeName;
}

void TCrmDocumentBase::AddScoringUserField(const QString& AName, const QString& ATableName,
                                           const QString& AFromTableName) {
  std::shared_ptr<TKDXUserFields> fields = Params()->UserFields();
  if (!fields) {
    fields = std::make_shared<TKDXUserFields>();
    Params()->SetUserFields(fields);
  }
  // The project keeps the field once it was saved with it.
  if (fields->ElementsByName(AName))
    return;
  auto field = std::make_shared<TKDXUserField>();
  field->Name = AName;
  field->Title = ScoringFieldTitle;
  field->IsSelected = true;
  field->TableName = ATableName;
  field->FromTableName = AFromTableName;
  // Only a field that comes with a source table gets its type here; otherwise the type is left as
  // constructed.
  if (!AFromTableName.isEmpty())
    field->FieldType = QStringLiteral("double");
  fields->Add(field);
}

QString TCrmDocumentBase::AddMacroUserFields() {
  if (IsScoringReportOf(QStringLiteral("Bitrix24")))
    AddScoringUserField(QStringLiteral("UF_CRM_CORVEXEVALUATION"), QStringLiteral("DealUserFields"),
                        QStringLiteral("DealFields"));
  // Follows the adding of the scoring field, so that this field is loaded into the manager with
  // the others. Fields that are not available are then cleared before the SQL is generated.
  CheckAndFillUserFields();
  FUserFieldsManager.CheckAndClearNotAvailableFields();
  const QString columns = FUserFieldsManager.GenerateUserFieldsSQL();
  return columns.isEmpty() ? EmptyUserFieldsMacro : columns;
}

QString TCrmDocumentBase::AddMacroUserFieldsNew() {
  if (const std::shared_ptr<TKDXUserFields>& fields = Params()->UserFields())
    FSQLtoTables.LoadFromKDX(*fields);
  if (IsScoringReportOf(QStringLiteral("AmoCRM"))) {
    // The column is named after the id the account gave the field, so it is looked up by code: id
    // 77 gives "UF_77". Without such a field nothing is added.
    TSQLiteStatement field(FCache, QStringLiteral("select ID from CustomFields where Code = ?"));
    field.Bind(1, QStringLiteral("CORVEXEVALUATION"));
    if (field.Step())
      AddScoringUserField(QStringLiteral("UF_") + field.ColumnText(0), {}, {});
  }
  QStringList items;
  for (const std::shared_ptr<TUserFields>& table : FSQLtoTables.UserFieldTables())
    for (const std::unique_ptr<TcColumn>& column : table->FieldColumns())
      if (column->Visible() && HasColumn(FCache, table->Name(), column->Name()))
        items << UserFieldColumnSQL(table->Name(), column->Name(), column->Title(),
                                    column->IsMultiple());
  return items.isEmpty() ? EmptyUserFieldsMacro : items.join(QStringLiteral(",\r\n"));
}

bool TCrmDocumentBase::DownloadStructureUserFields(bool) {
  FUserFieldsManager.Clear();
  QStringList tables;
  GetQueryTables(tables);
  for (const QString& table : tables) {
    const auto linked = FLinkedUserFields.find(table);
    if (linked == FLinkedUserFields.end())
      continue;
    // The linked table must be in the cache before its field types are read. Tables of the query
    // without a linked one are passed over.
    DoLoadTables({linked->second});
    std::vector<std::shared_ptr<TKDXUserField>> fields;
    LoadUserFieldTypes(linked->second, table, fields);
    for (std::shared_ptr<TKDXUserField>& field : fields)
      FUserFieldsManager.Add(table, std::move(field));
  }
  return !FUserFieldsManager.IsEmpty();
}

void TCrmDocumentBase::SaveUserFields() {
  std::shared_ptr<TKDXUserFields> fields = Params()->UserFields();
  if (!fields) {
    fields = std::make_shared<TKDXUserFields>();
    Params()->SetUserFields(fields);
  }
  // A project that already has fields keeps its choice; the fields found are saved only into an
  // empty list.
  if (!fields->IsEmpty())
    return;
  FUserFieldsManager.Save(*fields);
  if (!FSQLtoTables.UserFieldTables().empty())
    FSQLtoTables.SaveToKDX(*fields);
}

void TCrmDocumentBase::FullUpdate() {
  // Sets both flags that make IsDailyRefreshDue answer true, and clears them in the destructor, so
  // they do not stay set when the load throws.
  struct TFullUpdateScope {
    TCrmDocumentBase& Document;
    explicit TFullUpdateScope(TCrmDocumentBase& ADocument) : Document(ADocument) { Set(true); }
    ~TFullUpdateScope() { Set(false); }
    void Set(bool AValue) {
      Document.FIsFullUpdate = AValue;
      Document.FSettings.SetIsFullUpdate(AValue);
    }
  } scope(*this);
  SilentLoad();
}

// ---- Background loads -------------------------------------------------------------------------

void TCrmDocumentBase::StoreAsyncException(std::exception_ptr AFailure) {
  if (!AFailure)
    return;
  QString message;
  const QString className = FailureClassAndMessage(AFailure, message);
  // Several background loads may fail at once, so the stored exception is read and changed under
  // the lock. The message was taken out before it.
  const std::lock_guard lock(FAsyncLock);
  if (!FAsyncException) {
    // Kept as our own exception, so that later failures can be added to its message.
    try {
      std::rethrow_exception(AFailure);
    } catch (const Exception&) {
      FAsyncException = AFailure;
    } catch (...) {
      FAsyncException = std::make_exception_ptr(Exception(message));
    }
    return;
  }
  try {
    // Throwing the stored exception is the way to reach its object. The added text stays only
    // because the reference leads to that object and not to a copy, as with GCC and Clang.
    std::rethrow_exception(FAsyncException);
  } catch (Exception& stored) {
    stored.SetMessage(
        QStringLiteral("%1\r\n\r\n%2:\r\n%3").arg(stored.Message(), className, message));
  }
}

void TCrmDocumentBase::CheckAsyncException() {
  std::exception_ptr failure;
  {
    const std::lock_guard lock(FAsyncLock);
    // Takes the failure out under the lock, so it is reported once, and throws it after the lock
    // is released, leaving background loads free to store the next one.
    std::swap(failure, FAsyncException);
  }
  if (failure)
    std::rethrow_exception(failure);
}
