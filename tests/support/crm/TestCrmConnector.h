#pragma once

// A CRM connector for tests: its tables load scripted fixture pages into a cache in a temporary
// folder, one JSONArrToSQL per page, as a real connector writes the pages of its replies. A page
// can be scripted to fail, a load to be cancelled after a table, and everything the walk asks of
// the document is recorded.

#include "CrmTablesLoader.h"
#include "SQLtoTables.h"
#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"

#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

class TTestCrmConnector : public TCrmTablesLoader {
public:
  // The cache "cache.sdb" in a new temporary folder, with the tables CustomFields (first),
  // Leads (with user fields in LeadsUF, type "leads"), Contacts and Users registered, each with a
  // procedure that writes its scripted pages.
  TTestCrmConnector();

  // Pages of a table, in load order: each a JSON array of records.
  void AddPage(const QString& ATable, const char* AJson);
  // Loading the page at that position of the table raises AMessage instead of writing it.
  void FailAtPage(const QString& ATable, int APage, const QString& AMessage);
  // IsCanceled answers True once the table has been loaded.
  void CancelAfter(const QString& ATable) { FCancelAfter = ATable; }
  void SetCanceled(bool AValue) { FCanceled = AValue; }
  void SetFullUpdate(bool AValue) { FFullUpdate = AValue; }
  // Registers the procedures anew, after Clear of the registry: every table loads again.
  void RegisterTableProcs();

  // Loads the tables the query names.
  void LoadTablesOfSQL(const QString& ASQL);

  TSQLiteConnection& Cache() { return FCache; }
  const QString& CachePath() const { return FCachePath; }
  TJsonLoadContext& Context() { return FContext; }
  TSQLtoTables& Tables() { return FTables; }
  // The rows of a cache table; -1 when it does not exist.
  int64_t RowCount(const QString& ATable);

  // What the walk did: each procedure run in order, the threads they ran on, the moments handed
  // to SetUpdateSince, the user list refreshes and funnel rebuilds.
  QStringList ProcRuns;
  std::vector<std::thread::id> ProcThreads;
  std::vector<TDateTime> UpdateSince;
  int FillUsersCount = 0;
  int FunnelCount = 0;

protected:
  bool IsCanceled() const override { return FCanceled; }
  TDateTime GetLastTime(const QString& ATableName) override;
  void SetUpdateSince(TDateTime AMoment) override { UpdateSince.push_back(AMoment); }
  void FillUsers() override { ++FillUsersCount; }
  void SetStatusesFunnel() override { ++FunnelCount; }
  bool IsFullUpdate() const override { return FFullUpdate; }

private:
  void LoadPages(const QString& ATable);
  TTableBase& Table(const QString& AName);

  QTemporaryDir FDir;
  QString FCachePath;
  TSQLiteConnection FCache;
  TJsonLoadContext FContext;
  TSQLtoTables FTables;
  std::map<QString, std::vector<TJson>> FPages;
  std::map<std::pair<QString, int>, QString> FFailures;
  QString FCancelAfter;
  std::atomic<bool> FCanceled = false;
  bool FFullUpdate = false;
};
