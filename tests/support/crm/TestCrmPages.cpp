/*
 * Registers four test tables against one cache and gives each a procedure that replays its
 * scripted JSON pages. RegisterTables has to run before RegisterPageProcs and before a load, since
 * it stores the registry pointer both of them walk. A procedure creates its table, writes the
 * pages in order and ends with AfterLoad and TableLoaded.
 */
#include "TestCrmPages.h"

#include "TestCrmTables.h"

void TTestCrmPages::RegisterTables(TSQLtoTables& ATables, TSQLiteConnection& ACache) {
  FTables = &ATables;
  auto leads = TStandardTable::Create<TTstLeads>();
  auto userFields = std::make_shared<TUserFields>(QStringLiteral("leads"));
  userFields->SetName(QStringLiteral("LeadsUF"));
  leads->SetUserFields(userFields);
  leads->AddLinkedTable(userFields);
  const std::shared_ptr<TTableBase> tables[] = {TStandardTable::Create<TTstCustomFields>(), leads,
                                                TStandardTable::Create<TTstContacts>(),
                                                TStandardTable::Create<TTstUsers>()};
  for (const std::shared_ptr<TTableBase>& table : tables) {
    table->SetConnection(&ACache);
    table->SetContext(&FContext);
    ATables.Register(table);
  }
}

void TTestCrmPages::RegisterPageProcs(TTableRegService& ARegistry) {
  for (const std::shared_ptr<TTableBase>& table : FTables->RegisteredTables()) {
    const QString name = table->Name();
    // The name is captured by value because the loop variable is gone when the procedure runs;
    // this object must still exist then.
    ARegistry.AddOrSetValue(name, [this, name] { LoadPages(name); });
  }
}

TTableBase& TTestCrmPages::Table(const QString& AName) {
  for (const std::shared_ptr<TTableBase>& table : FTables->RegisteredTables())
    if (table->Name() == AName)
      return *table;
  throw Exception(QStringLiteral("No test table %1").arg(AName));
}

void TTestCrmPages::AddPage(const QString& ATable, const char* AJson) {
  FPages[ATable].push_back(TJson::parse(AJson));
}

void TTestCrmPages::FailAtPage(const QString& ATable, int APage, const QString& AMessage) {
  FFailures[{ATable, APage}] = AMessage;
}

void TTestCrmPages::LoadPages(const QString& ATable) {
  ProcRuns << ATable;
  ProcThreads.push_back(std::this_thread::get_id());
  TTableBase& table = Table(ATable);
  table.CreateTable();
  const std::vector<TJson>& pages = FPages[ATable];
  for (int page = 0; page < int(pages.size()); ++page) {
    // Positions count from 0: a failure at 1 lets page 0 through, then throws before AfterLoad and
    // TableLoaded. One past the last page never fires.
    const auto failure = FFailures.find({ATable, page});
    if (failure != FFailures.end())
      throw Exception(failure->second);
    table.JSONArrToSQL(pages[std::size_t(page)]);
  }
  table.AfterLoad();
  TableLoaded(ATable);
}
