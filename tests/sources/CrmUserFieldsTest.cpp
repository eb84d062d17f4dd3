/*
 * Checks how tables of custom field values get their columns and rows in an SQLite cache, how a
 * query is mapped to the tables it needs, and how the chosen columns are kept in a project. The
 * definitions have to be written first, because Init of a user field table takes its columns from
 * them; CreateTable and JSONArrToSQL then work on those columns. The tables share the fixture's
 * connection to a database in a temporary directory.
 */
#include "CrmUserFields.h"
#include "SQLtoTables.h"

#include "CacheRows.h"
#include "KDXDataSource.h"
#include "TestCrmTables.h"
#include "TestSupport.h"
#include "ovDBHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Statuses: rows that the connector does not load but writes itself.
class TAmoStatuses : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcID>("id");
  }
  // No query in the tests names this table, yet it exists after SQLToTables, while Leads, which
  // has to be loaded, does not.
  bool HoldsConstantRows() const override { return true; }
};

class CrmUserFieldsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("cache.sdb"));
    FDefinitions = TStandardTable::Create<TTstCustomFields>();
    FDefinitions->SetConnection(&FConnection);
    FDefinitions->CreateTable();
    // Six definitions belong to leads and one to contacts, which must not appear among the leads
    // columns. The quotes in the title of field 15 are dropped when it becomes a column title.
    AddFields(R"([
      {"id": 10, "name": "Budget", "field_type": 2, "type": "leads"},
      {"id": 11, "name": "Signed", "field_type": 3, "type": "leads"},
      {"id": 12, "name": "Tags", "field_type": 5, "type": "leads"},
      {"id": 13, "name": "Due", "field_type": 6, "type": "leads"},
      {"id": 14, "name": "Met", "field_type": 19, "type": "leads"},
      {"id": 15, "name": "Source \"web\"", "field_type": 1, "type": "leads"},
      {"id": 20, "name": "Phone", "field_type": 8, "type": "contacts"}
    ])");
    // "leads" picks the definitions by their type; the table's own name is set apart from it. Init
    // is left to the tests.
    FUserFields = std::make_shared<TUserFields>("leads");
    FUserFields->SetName("leads_uf");
    FUserFields->SetConnection(&FConnection);
  }

  void AddFields(const char* AJson) { FDefinitions->JSONArrToSQL(TJson::parse(AJson)); }

  QStringList Rows(const QString& ASql) { return CacheRows(FConnection, ASql); }

  // Members are destroyed in reverse order: the tables go before the connection they point to, and
  // the connection before the directory that holds its file.
  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
  std::shared_ptr<TTstCustomFields> FDefinitions;
  std::shared_ptr<TUserFields> FUserFields;
};

} // namespace

TEST_F(CrmUserFieldsTest, ColumnsComeFromTheFieldDefinitionsOfTheType) {
  FUserFields->Init();
  QStringList columns;
  for (const std::unique_ptr<TcColumn>& column : FUserFields->Columns())
    columns << column->Name() + u' ' + column->SQLType() + u' ' + column->Title() +
                   (column->IsMultiple() ? QStringLiteral(" multiple") : QString());
  EXPECT_EQ(columns, QStringList({"id INTEGER PRIMARY KEY id", "UF_10 REAL Budget",
                                  "UF_11 BOOLEAN Signed", "UF_12 TEXT Tags multiple",
                                  "UF_13 DATETIME Due", "UF_14 DATETIME Met",
                                  "UF_15 TEXT Source web"}));
  // FieldColumns leaves out the id column.
  EXPECT_EQ(FUserFields->FieldColumns().size(), 6u);

  // Without a type name there is nothing to pick the definitions by, so Init throws.
  TUserFields untyped;
  untyped.SetConnection(&FConnection);
  EXPECT_TRUE(MessageOf([&] { untyped.Init(); }).startsWith("FTypeName must be filled"));
}

TEST_F(CrmUserFieldsTest, AnExistingTableGetsTheColumnsItLacks) {
  FUserFields->Init();
  FUserFields->CreateTable();
  AddFields(R"([{"id": 16, "name": "Late", "field_type": 1, "type": "leads"}])");
  // Init builds the column list anew from the definitions instead of appending to it; CreateTable
  // then adds only what the existing table lacks.
  FUserFields->Init();
  FUserFields->CreateTable();
  // cid counts from 0: id is 0, UF_10 to UF_15 are 1 to 6, and the added column comes last with 7.
  EXPECT_EQ(Rows("SELECT name, type FROM pragma_table_info('leads_uf') WHERE cid >= 6"),
            QStringList({"UF_15/TEXT", "UF_16/TEXT"}));
  FUserFields->CreateTable();
  EXPECT_EQ(Rows("SELECT count(*) FROM pragma_table_info('leads_uf')"), QStringList({"8"}));
}

TEST_F(CrmUserFieldsTest, RecordsWriteTheirFieldValues) {
  FUserFields->Init();
  FUserFields->CreateTable();
  // Ids and values may be strings: "11" finds field 11 and "true" becomes 1. Several values are
  // joined with |, where a/b turns into a b, c&d into c and d, and the quotes around e are
  // dropped. Records 3 and 4 have no field values and the fifth has no id, so they leave no row,
  // and the null entry does not make the call fail.
  EXPECT_TRUE(FUserFields->JSONArrToSQL(TJson::parse(R"j([
    {"id": 1, "custom_fields": [
      {"id": 10, "values": [{"value": "1500.5"}]},
      {"id": "11", "values": [{"value": "true"}]},
      {"id": 12, "values": [{"value": "a/b"}, {"value": "c&d"}, {"value": "\"e\""}]},
      {"id": 13, "values": [{"value": "2024-03-01 10:00:00"}]},
      {"id": 15, "values": [{"value": "x'); DROP TABLE leads_uf; --"}]}
    ]},
    {"id": 2, "custom_fields": [{"id": 14, "values": [{"value": null}]}, {"id": 15}]},
    {"id": 3, "custom_fields": []},
    {"id": 4},
    {"custom_fields": [{"id": 10, "values": [{"value": 1}]}]},
    null
  ])j")));
  // In row 2 the JSON null of field 14 reads back as NULL, while field 15, which has no values
  // key, and the fields that are not mentioned read back empty.
  EXPECT_EQ(Rows("SELECT * FROM leads_uf ORDER BY id"),
            QStringList({"1/1500.5/1/a b|c and d|e/2024-03-01 10:00:00//x'); DROP TABLE leads_uf; --",
                         "2/////NULL/"}));
}

TEST_F(CrmUserFieldsTest, QueriesPickTheirTablesWithTheFieldDefinitionsFirst) {
  TSQLtoTables tables;
  auto leads = TStandardTable::Create<TTstLeads>();
  auto contacts = TStandardTable::Create<TTstContacts>();
  auto statuses = TStandardTable::Create<TAmoStatuses>();
  auto contactFields = std::make_shared<TUserFields>("contacts");
  contactFields->SetName("contacts_uf");
  leads->SetUserFields(FUserFields);
  leads->AddLinkedTable(FUserFields);
  contacts->SetUserFields(contactFields);
  contacts->AddLinkedTable(contactFields);
  // The user field tables are not registered themselves; they are reached through the tables they
  // are linked to.
  for (const std::shared_ptr<TTableBase>& table :
       std::initializer_list<std::shared_ptr<TTableBase>>{FDefinitions, leads, contacts, statuses}) {
    table->SetConnection(&FConnection);
    tables.Register(table);
  }
  auto names = [](const auto& AList) {
    QStringList result;
    for (const auto& table : AList)
      result << table->Name();
    return result;
  };

  // TablesToLoad is made anew for each query, while UserFieldTables keeps what earlier queries
  // found: the fourth query matches nothing and loads nothing, but leads_uf is still listed. Names
  // match in any case but only as a whole, so Leadsx is no match, and neither is 'contacts' inside
  // a literal. A query on leads_uf alone loads Leads, which fills it.
  const struct {
    const char* Sql;
    QStringList ToLoad;
    QStringList UserFieldTables;
  } queries[] = {
      {"select * from Leads", {"CustomFields", "Leads"}, {}},
      {"select l.name, u.UF_10 from leads l join LEADS_UF u on u.id = l.id",
       {"CustomFields", "Leads"}, {"leads_uf"}},
      {"select * from leads_uf", {"CustomFields", "Leads"}, {"leads_uf"}},
      {"select * from Leadsx where name = 'contacts'", {}, {"leads_uf"}},
      {"select * from customfields c, contacts_uf", {"CustomFields", "Contacts"},
       {"leads_uf", "contacts_uf"}},
  };
  for (const auto& query : queries) {
    tables.SQLToTables(query.Sql);
    EXPECT_EQ(names(tables.TablesToLoad()), query.ToLoad) << query.Sql;
    EXPECT_EQ(names(tables.UserFieldTables()), query.UserFieldTables) << query.Sql;
  }
  EXPECT_TRUE(statuses->Exists());
  EXPECT_FALSE(leads->Exists());

  tables.Clear();
  EXPECT_TRUE(tables.RegisteredTables().empty());
  EXPECT_TRUE(tables.UserFieldTables().empty());
}

TEST_F(CrmUserFieldsTest, ChosenFieldsTravelThroughTheProject) {
  FUserFields->Init();
  TSQLtoTables tables;
  auto leads = TStandardTable::Create<TTstLeads>();
  leads->SetUserFields(FUserFields);
  leads->AddLinkedTable(FUserFields);
  tables.Register(FDefinitions);
  tables.Register(leads);
  tables.SQLToTables("select * from leads_uf");

  TKDXUserFields project;
  auto chosen = std::make_shared<TKDXUserField>();
  chosen->Name = "UF_12";
  chosen->Title = "Labels";
  chosen->IsSelected = true;
  project.Add(chosen);
  tables.LoadFromKDX(project);
  // Column 3 is UF_12, after id, UF_10 and UF_11. It takes its visibility and title from the
  // project; UF_11 is not in the project and is not visible.
  EXPECT_TRUE(FUserFields->Columns()[3]->Visible());
  EXPECT_EQ(FUserFields->Columns()[3]->Title(), "Labels");
  EXPECT_FALSE(FUserFields->Columns()[2]->Visible());

  // Saving rewrites the list: it now has all six fields, with UF_12 only once and under the title
  // Labels instead of Tags.
  tables.SaveToKDX(project);
  QStringList saved;
  for (const TKDXUserField& field : project.All())
    saved << field.Name + u'/' + field.Title + (field.IsSelected ? "/selected" : "");
  EXPECT_EQ(saved, QStringList({"UF_10/Budget", "UF_11/Signed", "UF_12/Labels/selected",
                                "UF_13/Due", "UF_14/Met", "UF_15/Source web"}));
}
