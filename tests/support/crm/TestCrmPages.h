#pragma once

// The cache tables of a test CRM and the fixture pages they load, one JSONArrToSQL per page, as
// a real connector writes the pages of its replies. A page can be scripted to fail, and every
// procedure run is recorded.

#include "CrmLoadingStages.h"
#include "SQLtoTables.h"
#include "ovSQLite.h"
#include "ovSQLiteFDefs.h"

#include <QStringList>
#include <map>
#include <thread>
#include <vector>

class TTestCrmPages {
public:
  TTestCrmPages() = default;
  TTestCrmPages(const TTestCrmPages&) = delete;
  TTestCrmPages& operator=(const TTestCrmPages&) = delete;
  virtual ~TTestCrmPages() = default;

  // Pages of a table, in load order: each a JSON array of records.
  void AddPage(const QString& ATable, const char* AJson);
  // Loading the page at that position of the table raises AMessage instead of writing it.
  void FailAtPage(const QString& ATable, int APage, const QString& AMessage);

  TJsonLoadContext& Context() { return FContext; }

  // Each procedure run in order, and the threads they ran on.
  QStringList ProcRuns;
  std::vector<std::thread::id> ProcThreads;

protected:
  // Registers the tables CustomFields (first), Leads (with user fields in LeadsUF, type
  // "leads"), Contacts and Users in ATables, writing into ACache.
  void RegisterTables(TSQLtoTables& ATables, TSQLiteConnection& ACache);
  // A procedure per table in ARegistry that writes the table's pages.
  void RegisterPageProcs(TTableRegService& ARegistry);
  // After a table's pages were written.
  virtual void TableLoaded(const QString&) {}

private:
  void LoadPages(const QString& ATable);
  TTableBase& Table(const QString& AName);

  TJsonLoadContext FContext;
  TSQLtoTables* FTables = nullptr;
  std::map<QString, std::vector<TJson>> FPages;
  std::map<std::pair<QString, int>, QString> FFailures;
};
