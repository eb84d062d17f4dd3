#include "TestCrmConnector.h"

#include "TestCrmTables.h"
#include "ovDBHelpers.h"

TTestCrmConnector::TTestCrmConnector() {
  if (!FDir.isValid())
    throw Exception(QStringLiteral("No temporary folder for the test cache"));
  FCachePath = FDir.filePath(QStringLiteral("cache.sdb"));
  FCache.Open(FCachePath);
  SetSkipUpdateCache(&FCache);

  auto leads = TStandardTable::Create<TTstLeads>();
  auto userFields = std::make_shared<TUserFields>(QStringLiteral("leads"));
  userFields->SetName(QStringLiteral("LeadsUF"));
  leads->SetUserFields(userFields);
  leads->AddLinkedTable(userFields);
  const std::shared_ptr<TTableBase> tables[] = {TStandardTable::Create<TTstCustomFields>(), leads,
                                                TStandardTable::Create<TTstContacts>(),
                                                TStandardTable::Create<TTstUsers>()};
  for (const std::shared_ptr<TTableBase>& table : tables) {
    table->SetConnection(&FCache);
    table->SetContext(&FContext);
    FTables.Register(table);
  }
  RegisterTableProcs();
}

void TTestCrmConnector::RegisterTableProcs() {
  for (const std::shared_ptr<TTableBase>& table : FTables.RegisteredTables()) {
    const QString name = table->Name();
    TableRegService().AddOrSetValue(name, [this, name] { LoadPages(name); });
  }
}

TTableBase& TTestCrmConnector::Table(const QString& AName) {
  for (const std::shared_ptr<TTableBase>& table : FTables.RegisteredTables())
    if (table->Name() == AName)
      return *table;
  throw Exception(QStringLiteral("No test table %1").arg(AName));
}

void TTestCrmConnector::AddPage(const QString& ATable, const char* AJson) {
  FPages[ATable].push_back(TJson::parse(AJson));
}

void TTestCrmConnector::FailAtPage(const QString& ATable, int APage, const QString& AMessage) {
  FFailures[{ATable, APage}] = AMessage;
}

void TTestCrmConnector::LoadPages(const QString& ATable) {
  ProcRuns << ATable;
  ProcThreads.push_back(std::this_thread::get_id());
  TTableBase& table = Table(ATable);
  table.CreateTable();
  const std::vector<TJson>& pages = FPages[ATable];
  for (int page = 0; page < int(pages.size()); ++page) {
    const auto failure = FFailures.find({ATable, page});
    if (failure != FFailures.end())
      throw Exception(failure->second);
    table.JSONArrToSQL(pages[std::size_t(page)]);
  }
  table.AfterLoad();
  if (ATable == FCancelAfter)
    FCanceled = true;
}

void TTestCrmConnector::LoadTablesOfSQL(const QString& ASQL) {
  FTables.SQLToTables(ASQL);
  QStringList names;
  for (const std::shared_ptr<TTableBase>& table : FTables.TablesToLoad())
    names << table->Name();
  DoLoadTables(names);
}

int64_t TTestCrmConnector::RowCount(const QString& ATable) {
  return TableExists(FCache, ATable) ? TableRowCount(FCache, ATable) : -1;
}

TDateTime TTestCrmConnector::GetLastTime(const QString& ATableName) {
  if (ATableName != u"Leads" || !TableExists(FCache, ATableName))
    return 0;
  TSQLiteStatement last(FCache, QStringLiteral("SELECT julianday(max(updated_at)) - "
                                               "julianday('1899-12-30') FROM Leads"));
  return last.Step() && !last.IsNull(0) ? last.ColumnDouble(0) : 0;
}
