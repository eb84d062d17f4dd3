#pragma once

// The common base of the CRM connectors: a CRM account as a document whose table is the result
// of a report query over the account's local SQLite cache. It owns the cache file and its
// scheme version, the loading of the tables a query needs, the report templates, the user-field
// selection, the status funnel and the running of the query.

#include "CrmFieldTitles.h"
#include "CrmReportTemplates.h"
#include "CrmScoringDocument.h"
#include "CrmTablesLoader.h"
#include "SQLtoTables.h"
#include "UserFieldsManager.h"
#include "ovDataSourceOnline.h"

#include <exception>
#include <map>
#include <mutex>

class TSettings;

class TCrmDocumentBase : public TOnlineDocumentBase,
                         public ICrmDocument,
                         public ICrmScoringDocument,
                         public TCrmTablesLoader {
public:
  // The caches live under ASettings' documents path, in "Cache".
  explicit TCrmDocumentBase(TSettings& ASettings);

  QStringList GetTableNames() override;
  bool SilentLoad() override { return false; }
  // The connector reloads; the path of a CRM document names no file to open.
  bool Reload() override { return false; }

  // --- What a connector supplies -------------------------------------------------------------
  // Loads everything the template needs and fills the document.
  virtual void LoadData(const TRLTReport& ATemplate);
  // Makes the template at the index the current one, names the document after it and loads it.
  void LoadData(int ATemplateIdx);
  // The cache table of an entity bundle.
  virtual QString EntityBundleToTableName(const TovEntityBundle& AEntityBundle);
  // The user-field descriptions of one user-field table of a main table.
  virtual void LoadUserFieldTypes(const QString& /*AUserFieldsTable*/,
                                  const QString& /*AMainTable*/,
                                  std::vector<std::shared_ptr<TKDXUserField>>& /*AFields*/) {}
  // Connects to the CRM service, authorisation included.
  virtual void ConnectREST(bool /*ARelogin*/, bool /*AAsync*/) {}
  // Takes an account address and credentials given without the dialog.
  virtual void SetApiParams(const QString& APortal, const QString& AUserName,
                            const QString& ASecret);
  // The steps that follow a successful connection.
  virtual void StepStateConnected();
  // Forgets the connection state.
  virtual void Reset() {}
  // Makes the program's SQL functions and JsonValue(json, path) available on the cache. The
  // base constructor runs the base's registration; opening an account cache runs the
  // connector's, before the connection opens, so its own functions reach the cache.
  virtual void RegisterSQLEmbeddedFunctions();
  // A progress text of the load.
  void StatusMessage(const QString& AMessage, int AProgress) {
    ShowProgress(AMessage, AProgress, 0);
  }

  // --- ICrmDocument --------------------------------------------------------------------------
  // Drops every table of the open cache; False when no cache is open.
  bool ClearCache() override;
  // The connector's reload without dialogs, with IsFullUpdate set while it runs.
  void FullUpdate() override;
  // Stores the user-field selection in the connection parameters when they hold none.
  void SaveUserFields() override;

  // --- The cache -----------------------------------------------------------------------------
  // The root folder of every account cache, ending in "/".
  const QString& CachePath() const { return FCachePath; }
  // Opens the account's cache "<root>/<type>/<account>_<version>.sdb", creating it when
  // missing. The account becomes one safe file-name component. A cache of another scheme
  // version, or one the parameters ask to clear, loses every table.
  void OpenAccountCache(const QString& AAccount);
  TSQLiteConnection& Cache() { return FCache; }
  // The scheme version of the connector's cache; a change discards every cached table.
  virtual int GetCacheVersion() const = 0;
  // The account name as one file-name component: anything but letters, digits and ".-_@"
  // becomes "_", and so does a leading ".". Raises for an empty name.
  static QString AccountFileName(const QString& AAccount);

  // Whether the once-a-day tables of AKey are due: never loaded, loaded on an earlier calendar
  // day, or a full update. A key answered due is marked refreshed when the next outermost
  // table walk succeeds, and stays due when it fails.
  bool NeedDailyRefresh(const QString& AKey);
  // Records a load of AKey's tables now.
  void MarkDailyRefreshed(const QString& AKey);

  // --- Queries -------------------------------------------------------------------------------
  // The registered tables ASQL names after a blank, outside square brackets: the main entities
  // first, "StatusChanges" last.
  virtual void TablesOfSQL(const QString& ASQL, QStringList& ATables);
  // The tables of the document's SQL, or of the current template's without one.
  void GetQueryTables(QStringList& ATables);
  static QString SelectAllSQL(const QString& ATable);
  // Loads what ASQL needs and answers it with the user-field macro filled in.
  QString PrepareSQL(const QString& ASQL);
  // Runs ASQL over the cache, read-only, into the document's table; the constant column of an
  // empty user-field macro is left out, and the others are titled and typed from their labels.
  // A failure's message gets " SQL:", CR LF and ASQL.
  bool ExecSQLAndFillGridArray(const QString& ASQL);
  // Adds the cache's statuses missing from the status funnel.
  void SetStatusesFunnel() override;
  // The funnel the cache's statuses filled, as scoring reads it.
  using TDocument::StatusesFunnel;
  const std::map<QString, TStatusInfo>& StatusesFunnel() const override {
    return TDocument::StatusesFunnel();
  }

  // --- User fields ---------------------------------------------------------------------------
  TUserFieldsManager& UFManager() { return FUserFieldsManager; }
  // Gives the stored user fields without table the first query table that has their column
  // (not as its first column); fields found nowhere are dropped. Then loads them.
  void CheckAndFillUserFields();
  // The macro value of the manager's fields.
  QString AddMacroUserFields();
  // The macro value of the visible columns of the user-field tables.
  QString AddMacroUserFieldsNew();
  // Loads the user-field tables of the query's tables and fills the manager with their field
  // descriptions, under the main table's name; whether any field came.
  bool DownloadStructureUserFields(bool AReload);

  // --- Templates and tables ------------------------------------------------------------------
  TCrmReportTemplates& ReportTemplates() { return FReportTemplates; }
  std::shared_ptr<TRLTReport> GetCurrentReport() const {
    return FReportTemplates.GetCurrentReport();
  }
  TSQLtoTables& SQLtoTables() { return FSQLtoTables; }
  // The titles the columns of a query result get, by the table field they come from.
  TFieldTitles& FieldTitles() { return FFieldTitles; }
  std::map<QString, QString>& Users() { return FUsers; }
  // Main table name to the name of its user-field table.
  std::map<QString, QString>& LinkedUserFields() { return FLinkedUserFields; }
  bool IsFullUpdate() const override { return FIsFullUpdate; }

  // --- Background loads ----------------------------------------------------------------------
  // Keeps AFailure (the one being handled by default) for the main thread; a later one is added
  // to the message of the first. Safe from any thread.
  void StoreAsyncException(std::exception_ptr AFailure = std::current_exception());
  // Raises the kept failure, if any, and forgets it.
  void CheckAsyncException();

protected:
  // Raises: the cache is opened by account (OpenAccountCache), never by a path from outside.
  void OpenDatabase(const QString& AFileName) override;
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

  bool IsCanceled() const override { return false; }
  TDateTime GetLastTime(const QString&) override { return 0; }
  void SetUpdateSince(TDateTime) override {}
  void FillUsers() override { FUsers.clear(); }
  // Marks the daily keys answered due, after a walk that succeeded; forgets them either way.
  void WalkEnded(bool ASucceeded) override;

private:
  // A query result as the document shows it.
  class TShownCursor;

  // Whether the current template is the scoring report and the document of that type.
  bool IsScoringReportOf(const QString& ATypeName) const;
  // The scoring evaluation field, selected, in the project's user fields once.
  void AddScoringUserField(const QString& AName, const QString& ATableName,
                           const QString& AFromTableName);
  void DropAllTables();
  bool IsDailyRefreshDue(const QString& AKey) const;
  // Describes the result's columns in the document's table from their labels (the title of the
  // field a column comes from, else its name): localized title, kind, field and table; the
  // result then shows the title and carries the kind.
  void TranslateDataSetFields(TShownCursor& ACursor, const QString& ASQL);
  // By result column of ASQL: the title of the field it comes from, empty without one.
  std::vector<QString> FieldTitlesOf(const QString& ASQL) const;
  void CheckCacheVersion();

  TSettings& FSettings;
  TSQLiteConnection FCache;
  QString FCachePath;
  bool FIsFullUpdate = false;
  std::map<QString, QString> FUsers;
  TSQLtoTables FSQLtoTables;
  TFieldTitles FFieldTitles;
  TCrmReportTemplates FReportTemplates;
  TUserFieldsManager FUserFieldsManager{FCache};
  std::map<QString, QString> FLinkedUserFields;
  // The daily keys answered due since the last walk ended.
  QStringList FDailyRefreshDue;
  std::mutex FAsyncLock;
  std::exception_ptr FAsyncException;
};
