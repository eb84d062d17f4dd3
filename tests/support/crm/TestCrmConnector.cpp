/*
 * Backs the load walk with a temporary SQLite cache, turns a query into the list of tables to
 * load, and answers questions about cancellation and update times.
 */
#include "TestCrmConnector.h"

#include "ovDBHelpers.h"

TTestCrmConnector::TTestCrmConnector() {
  if (!FDir.isValid())
    throw Exception(QStringLiteral("No temporary folder for the test cache"));
  FCachePath = FDir.filePath(QStringLiteral("cache.sdb"));
  FCache.Open(FCachePath);
  SetSkipUpdateCache(&FCache);
  // RegisterTables comes first because it stores the registry pointer that RegisterTableProcs
  // walks.
  RegisterTables(FTables, FCache);
  RegisterTableProcs();
}

void TTestCrmConnector::TableLoaded(const QString& ATable) {
  if (ATable == FCancelAfter)
    FCanceled = true;
}

void TTestCrmConnector::LoadTablesOfSQL(const QString& ASQL) {
  Tables().SQLToTables(ASQL);
  QStringList names;
  for (const std::shared_ptr<TTableBase>& table : Tables().TablesToLoad())
    names << table->Name();
  DoLoadTables(names);
}

int64_t TTestCrmConnector::RowCount(const QString& ATable) {
  return TableExists(FCache, ATable) ? TableRowCount(FCache, ATable) : -1;
}

// Counts days from 1899-12-30, so 1900-01-01 gives 2. Other tables, a missing Leads and a Leads
// without rows, where max() is NULL, give 0.
TDateTime TTestCrmConnector::GetLastTime(const QString& ATableName) {
  if (ATableName != u"Leads" || !TableExists(FCache, ATableName))
    return 0;
  TSQLiteStatement last(FCache, QStringLiteral("SELECT julianday(max(updated_at)) - "
                                               "julianday('1899-12-30') FROM Leads"));
  return last.Step() && !last.IsNull(0) ? last.ColumnDouble(0) : 0;
}
