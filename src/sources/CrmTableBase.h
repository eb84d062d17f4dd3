#pragma once

// A CRM cache table described as an object: its name, the REST resource it comes from and its
// typed columns. It creates its SQLite table and writes pages of JSON records with one prepared
// statement, bound row by row, in one transaction per page.

#include "CrmColumns.h"
#include "ovDateTimeType.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TUserFields;

class TTableBase {
public:
  using TColumns = std::vector<std::unique_ptr<TcColumn>>;
  using TTables = std::vector<std::shared_ptr<TTableBase>>;

  TTableBase() = default;
  TTableBase(const TTableBase&) = delete;
  TTableBase& operator=(const TTableBase&) = delete;
  virtual ~TTableBase();

  // The alias, or the name.
  QString Alias() const { return FAlias.isEmpty() ? Name() : FAlias; }
  void SetAlias(QString AAlias) { FAlias = std::move(AAlias); }
  // The name, or the class name without its first four characters.
  QString Name() const;
  void SetName(QString AName) { FName = std::move(AName); }
  // The REST resource, or the name in lower case.
  QString Api() const { return FApi.isEmpty() ? Name().toLower() : FApi; }
  void SetApi(QString AApi) { FApi = std::move(AApi); }

  const TColumns& Columns() const { return FColumns; }
  // Appends a column; answers it.
  TcColumn& AddColumn(std::unique_ptr<TcColumn> AColumn);
  template <typename C, typename... A> C& AddColumn(A&&... AArguments) {
    return static_cast<C&>(AddColumn(std::make_unique<C>(std::forward<A>(AArguments)...)));
  }

  // The insert statement of the page being written; empty outside JSONArrToSQL.
  const QString& SQL() const { return FSQL; }
  void SetSQL(QString ASQL) { FSQL = std::move(ASQL); }
  int32_t RowsPerRequest() const { return FRowsPerRequest; }
  void SetRowsPerRequest(int32_t AValue) { FRowsPerRequest = AValue; }
  // The path of the rows' array inside the service's reply.
  const QString& JSONPath() const { return FJSONPath; }
  void SetJSONPath(QString APath) { FJSONPath = std::move(APath); }

  // The cache database, and the load context of the document (time offset, users); shared with
  // the linked tables when the table is created.
  TSQLiteConnection* Connection() const { return FConnection; }
  void SetConnection(TSQLiteConnection* AConnection) { FConnection = AConnection; }
  const TJsonLoadContext& Context() const;
  void SetContext(const TJsonLoadContext* AContext) { FContext = AContext; }

  const std::shared_ptr<TUserFields>& UserFields() const { return FUserFields; }
  void SetUserFields(std::shared_ptr<TUserFields> AUserFields);
  // The table was created by this object.
  bool Created() const { return FCreated; }
  void SetCreated(bool AValue) { FCreated = AValue; }
  void SetParams(QString AParams) { FParams = std::move(AParams); }
  // Tables created and written together with this one.
  const TTables& LinkedTables() const { return FLinkedTables; }
  void AddLinkedTable(std::shared_ptr<TTableBase> ATable);
  // The connector loads this table with one request at a time.
  bool IsSingleThread() const { return FIsSingleThread; }
  void SetIsSingleThread(bool AValue) { FIsSingleThread = AValue; }
  // A table constraint line of the create statement with its own leading comma, such as
  // ", PRIMARY KEY (id, pipeline_id)".
  const QString& PrimaryKeys() const { return FPrimaryKeys; }
  void SetPrimaryKeys(QString AValue) { FPrimaryKeys = std::move(AValue); }
  // Statements run after the create statement (index definitions).
  const QString& Indexes() const { return FIndexes; }
  void SetIndexes(QString AValue) { FIndexes = std::move(AValue); }
  // Free text for diagnostics.
  QStringList& DebugInfo() { return FDebugInfo; }

  virtual QString GetTableName() const { return Name(); }
  // Hook before a record is written.
  virtual void PrepareRow(const TJson& AItem);
  // Hook after a record is written: linked tables write their part of the record.
  virtual void LinkedTablesToSQL(const TJson& AItem);
  virtual QString ApiVersion() const { return QStringLiteral("v2/"); }
  // Creates the table when it does not exist (with its key line and indexes), then the linked
  // tables, which get this table's connection and context when they have none.
  virtual void CreateTable();
  // The last change moment of the table's rows; every table must supply it.
  virtual TDateTime GetLastUpdated();
  // (Re)builds the columns: the base empties them.
  virtual void Init();
  // Writes the records of a JSON array (null records are passed over) with INSERT OR REPLACE in
  // one transaction; answers whether the array had any element. A failure rolls the page back
  // and propagates. Raises EJSONException for a value that is no array.
  virtual bool JSONArrToSQL(const TJson& AJson);
  virtual void BeforeJSONArrToSQL();
  virtual void AfterJSONArrToSQL(const TJson& AJson);
  // Hook after the table has been loaded.
  virtual void AfterLoad();
  // An array as JSONArrToSQL; any other value as the array of its members' values.
  virtual bool JSONValueToSQL(const TJson& AJson);
  // The name of the page-size request parameter.
  virtual QString Limit() const { return QStringLiteral("limit_rows"); }
  // Extra request parameters.
  virtual QString Params() const { return FParams; }
  // A table of constant rows, created at once whatever the query names.
  virtual bool HoldsConstantRows() const { return false; }

  // Whether a table of exactly this name exists in the cache.
  bool Exists() const;
  // Sets SQL to the insert statement of the columns, one parameter per column.
  void InitSQL();

protected:
  // The connection; raises when the table has none.
  TSQLiteConnection& Database() const;
  // The create statement: one line per column, the key line, the indexes.
  QString CreateTableSQL() const;
  // The stored value of a column for a record: the constant, the column's value at its path,
  // or NULL when the path is absent.
  TSQLiteValue ColumnValueOf(const TcColumn& AColumn, const TJson& ARecord) const;
  // The stored values of a record's row, one per column; none when the record writes no row.
  virtual std::optional<std::vector<TSQLiteValue>> RowValues(const TJson& ARecord) const;
  void ClearColumns() { FColumns.clear(); }

private:
  // The records in one transaction, with the statement in SQL.
  void WriteRecords(const TJson& ARecords);

  QString FAlias;
  QString FName;
  QString FApi;
  TColumns FColumns;
  QString FSQL;
  int32_t FRowsPerRequest = 0;
  QString FJSONPath;
  TSQLiteConnection* FConnection = nullptr;
  const TJsonLoadContext* FContext = nullptr;
  std::shared_ptr<TUserFields> FUserFields;
  bool FCreated = false;
  QString FParams;
  TTables FLinkedTables;
  bool FIsSingleThread = false;
  QString FPrimaryKeys;
  QString FIndexes;
  QStringList FDebugInfo;
};

// A table whose columns exist as soon as it is made: build it with Create.
class TStandardTable : public TTableBase {
public:
  template <typename T, typename... A> static std::shared_ptr<T> Create(A&&... AArguments) {
    static_assert(std::is_base_of_v<TStandardTable, T>);
    auto table = std::make_shared<T>(std::forward<A>(AArguments)...);
    table->Init();
    return table;
  }
};
