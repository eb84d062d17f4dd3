#pragma once

// The common base of the CRM connectors: a CRM account as a document whose table is the result
// of a report query over the account's local SQLite cache. It owns the cache file and its
// scheme version, the loading of the tables a query needs, the report templates, the user-field
// selection, the status funnel and the running of the query.

#include "CrmReportTemplates.h"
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
                         public TCrmTablesLoader {
public:
  // The caches live under ASettings' documents path, in "Cache".
  explicit TCrmDocumentBase(TSettings& ASettings);

  QStringList GetTableNames() const override;
  bool SilentLoad() override { return false; }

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
  // day, or a full update. MarkDailyRefreshed records a successful load.
  bool NeedDailyRefresh(const QString& AKey);
  void MarkDailyRefreshed(const QString& AKey);

  // --- Queries -------------------------------------------------------------------------------
  // The registered tables ASQL names after a blank, outside square brackets: the main entities
  // first, "StatusChanges" last.
  virtual void TablesOfSQL(const QString& ASQL, QStringList& ATables);
  // The tables of the document's SQL, or of the current template's without one.
  void GetQueryTables(QStringList& ATables);
  // Loads what ASQL needs and answers it with the user-field macro filled in.
  QString PrepareSQL(const QString& ASQL);
  // Runs ASQL over the cache, read-only, into the document's table; the constant column of an
  // empty user-field macro is left out. A failure's message gets " SQL:", CR LF and ASQL.
  bool ExecSQLAndFillGridArray(const QString& ASQL);
  // Adds the cache's statuses missing from the status funnel.
  void SetStatusesFunnel() override;

  // --- User fields ---------------------------------------------------------------------------
  TUserFieldsManager& UFManager() { return FUserFieldsManager; }
  // Gives the stored user fields without table the first query table that has their column
  // (not as its first column); fields found nowhere are dropped. Then loads them.
  void CheckAndFillUserFields();
  // The macro value of the manager's fields.
  QString AddMacroUserFields();
  // The macro value of the visible columns of the user-field tables.
  QString AddMacroUserFieldsNew();

  // --- Templates and tables ------------------------------------------------------------------
  TCrmReportTemplates& ReportTemplates() { return FReportTemplates; }
  std::shared_ptr<TRLTReport> GetCurrentReport() const { return FReportTemplates.GetCurrentReport(); }
  TSQLtoTables& SQLtoTables() { return FSQLtoTables; }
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
  void OpenDatabase(const QString& AFileName) override;
  std::unique_ptr<IQueryCursor> OpenSQL(const QString& ASQL) override;
  QString QuoteTableName(const QString& AName) const override;

  bool IsCanceled() const override { return false; }
  TDateTime GetLastTime(const QString&) override { return 0; }
  void SetUpdateSince(TDateTime) override {}
  void FillUsers() override { FUsers.clear(); }

private:
  void DropAllTables();
  void CheckCacheVersion();

  TSettings& FSettings;
  TSQLiteConnection FCache;
  QString FCachePath;
  bool FIsFullUpdate = false;
  std::map<QString, QString> FUsers;
  TSQLtoTables FSQLtoTables;
  TCrmReportTemplates FReportTemplates;
  TUserFieldsManager FUserFieldsManager{FCache};
  std::map<QString, QString> FLinkedUserFields;
  std::mutex FAsyncLock;
  std::exception_ptr FAsyncException;
};
