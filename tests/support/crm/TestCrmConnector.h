#pragma once

// A CRM connector for tests: its tables load scripted fixture pages into a cache in a temporary
// folder. A load can be cancelled after a table, and everything the walk asks of the document is
// recorded.

#include "CrmTablesLoader.h"
#include "SQLtoTables.h"
#include "TestCrmPages.h"

#include <QTemporaryDir>
#include <atomic>

class TTestCrmConnector : public TCrmTablesLoader, public TTestCrmPages {
public:
  // The cache "cache.sdb" in a new temporary folder, with the test tables registered, each with
  // a procedure that writes its scripted pages.
  TTestCrmConnector();

  // IsCanceled answers True once the table has been loaded.
  void CancelAfter(const QString& ATable) { FCancelAfter = ATable; }
  void SetCanceled(bool AValue) { FCanceled = AValue; }
  void SetFullUpdate(bool AValue) { FFullUpdate = AValue; }
  // Registers the procedures anew, after Clear of the registry: every table loads again.
  void RegisterTableProcs() { RegisterPageProcs(TableRegService()); }

  // Loads the tables the query names.
  void LoadTablesOfSQL(const QString& ASQL);

  TSQLiteConnection& Cache() { return FCache; }
  TSQLtoTables& Tables() { return FTables; }
  const QString& CachePath() const { return FCachePath; }
  // The rows of a cache table; -1 when it does not exist.
  int64_t RowCount(const QString& ATable);

  // What the walk did: the moments handed to SetUpdateSince, the user list refreshes and funnel
  // rebuilds.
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
  void TableLoaded(const QString& ATable) override;

private:
  QTemporaryDir FDir;
  QString FCachePath;
  TSQLiteConnection FCache;
  TSQLtoTables FTables;
  QString FCancelAfter;
  std::atomic<bool> FCanceled = false;
  bool FFullUpdate = false;
};
