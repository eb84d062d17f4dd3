/*
 * Checks how JSON records from a CRM reply become rows of SQLite tables. Small table classes
 * declare their columns in Init, and the fixture gives the leads table a connection and a context
 * before any test creates it. CreateTable then builds the table with its linked tables, and the
 * JSON methods turn each page into rows that the tests read back with plain SQL. The connection is
 * shared by the tables of a test, while the hour shift comes from the context each table was
 * given.
 */
#include "CrmTableBase.h"

#include "TestSupport.h"
#include "ovDBHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The notes of a lead: written together with the lead, from its "notes" array.
class TAmoNotes : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcInteger>("lead_id");
    AddColumn<TcString>("text");
  }
};

// A leads table covering the column kinds under test. It also shows how a parent record passes its
// nested array on to a linked table.
class TAmoLeads : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcID>("id");
    AddColumn<TcString>("name");
    AddColumn<TcDouble>("price");
    AddColumn<TcDateTimeUnix>("created_at");
    AddColumn<TcBoolean>("is_deleted");
    // The second argument is the dotted path of the value inside the record; without it the column
    // name serves as the key.
    AddColumn<TcInteger>("responsible_user_id", "responsible.id");
    AddColumn<TcArray>("tags", "_embedded.tags");
  }

  // Copies the lead's id into every note, since the notes array holds bare texts. A lead without
  // notes passes on an empty array, which writes nothing.
  void LinkedTablesToSQL(const TJson& AItem) override {
    if (!FNotes)
      return;
    TJson notes = TJson::array();
    for (const TJson& note : AItem.value("notes", TJson::array()))
      notes.push_back({{"lead_id", AItem["id"]}, {"text", note}});
    FNotes->JSONArrToSQL(notes);
  }

  // Stays null in tests without notes. Setting it only directs the writing of notes;
  // AddLinkedTable is still needed for the notes table to be created and connected.
  std::shared_ptr<TAmoNotes> FNotes;
};

// Composite text ids: several sections of one reply written into one table.
class TAmoCustomFields : public TStandardTable {
public:
  void Init() override {
    TTableBase::Init();
    AddColumn<TcIDString>("id");
    AddColumn<TcString>("name");
    AddColumn<TcString>("entity");
  }
};

class CrmTableBaseTest : public ::testing::Test {
protected:
  // The table keeps pointers to the fixture's connection and context, so both must outlive it.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("cache.sdb"));
    FLeads = TStandardTable::Create<TAmoLeads>();
    FLeads->SetConnection(&FConnection);
    FLeads->SetContext(&FContext);
  }

  // The storage class and text of one stored value.
  std::pair<QString, QString> Cell(const QString& ASql) {
    // The query has to select two columns. A query without rows gives "missing", which cannot be
    // confused with a stored NULL, whose type reads "null".
    TSQLiteStatement query(FConnection, ASql);
    if (!query.Step())
      return {"missing", {}};
    return {query.ColumnText(0), query.ColumnText(1)};
  }

  int64_t Count(const QString& ATable) { return TableRowCount(FConnection, ATable); }

  // Members are destroyed in reverse order: the table goes before the context and connection it
  // points to, and the connection closes before the directory is removed.
  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
  TJsonLoadContext FContext;
  std::shared_ptr<TAmoLeads> FLeads;
};

} // namespace

// The default names come from the class name without its TAmo prefix, in lower case for the API.
// Setting a name or an API path replaces only that default.
TEST_F(CrmTableBaseTest, NamesDefaultToTheClassName) {
  EXPECT_EQ(FLeads->Name(), "Leads");
  EXPECT_EQ(FLeads->Api(), "leads");
  EXPECT_EQ(FLeads->Alias(), "Leads");
  FLeads->SetName("leads2");
  FLeads->SetApi("api/v4/leads");
  EXPECT_EQ(FLeads->GetTableName(), "leads2");
  EXPECT_EQ(FLeads->Api(), "api/v4/leads");
  EXPECT_EQ(FLeads->Limit(), "limit_rows");
  EXPECT_EQ(FLeads->ApiVersion(), "v2/");
  // The base version raises, and its message carries the name of the derived class.
  EXPECT_EQ(MessageOf([&] { FLeads->GetLastUpdated(); }),
            "TAmoLeads.GetLastUpdated is not implemented");
}

TEST_F(CrmTableBaseTest, CreateTableOnceWithKeyLineIndexesAndLinkedTables) {
  auto notes = TStandardTable::Create<TAmoNotes>();
  FLeads->FNotes = notes;
  FLeads->AddLinkedTable(notes);
  // The text is placed inside the CREATE TABLE statement after the columns, hence the leading
  // comma. It must be set before CreateTable.
  FLeads->SetPrimaryKeys(", CHECK (price IS NULL OR price >= 0)");
  FLeads->SetIndexes("CREATE INDEX leads_user ON Leads(responsible_user_id);");
  EXPECT_FALSE(FLeads->Exists());
  FLeads->CreateTable();
  EXPECT_TRUE(FLeads->Created());
  EXPECT_TRUE(FLeads->Exists());
  EXPECT_TRUE(notes->Exists());
  // The notes table was never given a connection or context here; it received both from its
  // parent.
  EXPECT_EQ(notes->Connection(), &FConnection);
  EXPECT_EQ(&notes->Context(), &FContext);
  EXPECT_EQ(Cell("SELECT type, name FROM sqlite_master WHERE name='leads_user'"),
            std::make_pair(QString("index"), QString("leads_user")));
  EXPECT_EQ(Cell("SELECT name, type FROM pragma_table_info('Leads') WHERE pk = 1"),
            std::make_pair(QString("id"), QString("INTEGER")));

  // A second object for the same table finds it in place, so Created stays false: it tells whether
  // this object made the table, not whether the table exists.
  auto again = TStandardTable::Create<TAmoLeads>();
  again->SetConnection(&FConnection);
  again->CreateTable();
  EXPECT_FALSE(again->Created());
}

TEST_F(CrmTableBaseTest, RecordsAreStoredAsBoundValues) {
  FLeads->CreateTable();
  // The page mixes convertible, null, absent and unusable values, an id beyond 32 bits, and a null
  // in place of a record, which is skipped: four elements give three rows.
  const TJson page = TJson::parse(R"j([
    {"id": 1, "name": "name", "price": "12.5", "created_at": 1700000000, "is_deleted": false,
     "responsible": {"id": 3000000000}, "_embedded": {"tags": [{"name": "vip"}, {"name": "b2b"}]}},
    {"id": 2, "name": "x\"); DROP TABLE Leads; --", "price": null, "created_at": null,
     "is_deleted": null},
    {"id": 3000000001, "name": null, "price": "abc"},
    null
  ])j");
  EXPECT_TRUE(FLeads->JSONArrToSQL(page));
  EXPECT_TRUE(FLeads->SQL().isEmpty());
  ASSERT_EQ(Count("Leads"), 3);
  // The type is compared along with the text, since the text alone would not tell the number 12.5
  // from a string. Double quotes are dropped from names, tag names are joined with a bar, and
  // "abc" as a price becomes NULL.
  const std::pair<QString, std::pair<QString, QString>> cells[] = {
      // A text that is also a column name stays the text.
      {"SELECT typeof(name), name FROM Leads WHERE id = 1", {"text", "name"}},
      {"SELECT typeof(price), price FROM Leads WHERE id = 1", {"real", "12.5"}},
      {"SELECT typeof(created_at), created_at FROM Leads WHERE id = 1",
       {"text", "2023-11-14 22:13:20"}},
      {"SELECT typeof(is_deleted), is_deleted FROM Leads WHERE id = 1", {"integer", "0"}},
      {"SELECT typeof(responsible_user_id), responsible_user_id FROM Leads WHERE id = 1",
       {"integer", "3000000000"}},
      {"SELECT typeof(tags), tags FROM Leads WHERE id = 1", {"text", "vip|b2b"}},
      {"SELECT typeof(name), name FROM Leads WHERE id = 2", {"text", "x); DROP TABLE Leads; --"}},
      // JSON null and absent paths are NULL.
      {"SELECT typeof(price), typeof(created_at) FROM Leads WHERE id = 2", {"null", "null"}},
      {"SELECT typeof(is_deleted), typeof(tags) FROM Leads WHERE id = 2", {"null", "null"}},
      {"SELECT typeof(name), typeof(price) FROM Leads WHERE id = 3000000001", {"null", "null"}},
  };
  for (const auto& [sql, expected] : cells)
    EXPECT_EQ(Cell(sql), expected) << sql.toStdString();
}

TEST_F(CrmTableBaseTest, PagesWithoutRowsWriteNothing) {
  FLeads->CreateTable();
  // The result tells whether the page had elements, not whether rows were written: two nulls give
  // true, an empty array gives false. An object is refused with an exception.
  EXPECT_TRUE(FLeads->JSONArrToSQL(TJson::parse("[null, null]")));
  EXPECT_FALSE(FLeads->JSONArrToSQL(TJson::array()));
  EXPECT_EQ(Count("Leads"), 0);
  EXPECT_THROW(FLeads->JSONArrToSQL(TJson::parse(R"({"id": 1})")), EJSONException);
}

TEST_F(CrmTableBaseTest, TheTimeOffsetBelongsToTheDocument) {
  TJsonLoadContext otherDocument;
  otherDocument.SetHourShift(3);
  auto other = TStandardTable::Create<TAmoLeads>();
  other->SetName("OtherLeads");
  other->SetConnection(&FConnection);
  other->SetContext(&otherDocument);
  FLeads->CreateTable();
  other->CreateTable();
  const TJson page = TJson::parse(R"([{"id": 1, "created_at": 1000}])");
  FLeads->JSONArrToSQL(page);
  other->JSONArrToSQL(page);
  // Both tables read the same 1000 seconds, 00:16:40 without a shift and 03:16:40 with three
  // hours. The constant 'x' only fills the first column that Cell expects.
  EXPECT_EQ(Cell("SELECT 'x', created_at FROM Leads").second, "1970-01-01 00:16:40");
  EXPECT_EQ(Cell("SELECT 'x', created_at FROM OtherLeads").second, "1970-01-01 03:16:40");
}

TEST_F(CrmTableBaseTest, AFailingPageKeepsTheEarlierPagesAndNoneOfItsOwnRows) {
  auto notes = TStandardTable::Create<TAmoNotes>();
  // The CHECK constraints let a page fail in SQLite itself, either on a lead or on one of its
  // notes.
  notes->SetPrimaryKeys(", CHECK (text <> 'bad')");
  FLeads->FNotes = notes;
  FLeads->AddLinkedTable(notes);
  FLeads->SetPrimaryKeys(", CHECK (price IS NULL OR price >= 0)");
  FLeads->CreateTable();
  FLeads->JSONArrToSQL(TJson::parse(R"([{"id": 1, "notes": ["first"]}, {"id": 2}])"));

  // Each page starts with a valid lead and note, so a partly kept page would show up in the
  // counts. Lead 3 and its note must vanish because lead 4 has a negative price.
  const std::pair<const char*, const char*> failingPages[] = {
      {"own row", R"([{"id": 3, "notes": ["third"]}, {"id": 4, "price": -1}])"},
      {"linked row", R"([{"id": 5, "notes": ["fine"]}, {"id": 6, "notes": ["bad"]}])"},
  };
  for (const auto& [label, page] : failingPages) {
    EXPECT_THROW(FLeads->JSONArrToSQL(TJson::parse(page)), ESQLiteError) << label;
    EXPECT_TRUE(FLeads->SQL().isEmpty()) << label;
    EXPECT_EQ(Count("Leads"), 2) << label;
    EXPECT_EQ(Count("Notes"), 1) << label;
  }
  // The same table object still works after the failures, and the counts grow by exactly one, so
  // nothing from the failed pages is written late.
  FLeads->JSONArrToSQL(TJson::parse(R"([{"id": 7, "notes": ["seventh"]}])"));
  EXPECT_EQ(Count("Leads"), 3);
  EXPECT_EQ(Count("Notes"), 2);
}

TEST_F(CrmTableBaseTest, SectionsOfOneReplyAreWrittenWithAConstantColumn) {
  auto fields = TStandardTable::Create<TAmoCustomFields>();
  fields->SetConnection(&FConnection);
  fields->CreateTable();
  const TJson reply = TJson::parse(R"({
    "leads": {"7": {"id": "7", "name": "Budget"}, "8": {"id": 8, "name": "Source"}},
    "contacts": [{"id": "7_1", "name": "Phone"}]
  })");
  for (const char* section : {"leads", "contacts"}) {
    // The entity column was added last in Init, which is why back() finds it. The constant has to
    // be set before each section is written, as the section's rows take the value current at that
    // time.
    fields->Columns().back()->SetConstant(section);
    // Unlike JSONArrToSQL, this accepts an object keyed by id as well as an array.
    fields->JSONValueToSQL(reply[section]);
  }
  TSQLiteStatement rows(FConnection, "SELECT id, name, entity FROM CustomFields ORDER BY id");
  QStringList stored;
  while (rows.Step())
    stored << rows.ColumnText(0) + u'/' + rows.ColumnText(1) + u'/' + rows.ColumnText(2);
  // The ids are text, so the number 8 is stored as "8", and "7_1" sorts between "7" and "8".
  EXPECT_EQ(stored, QStringList({"7/Budget/leads", "7_1/Phone/contacts", "8/Source/leads"}));
}

TEST_F(CrmTableBaseTest, ColumnAndTableNamesAreChecked) {
  FLeads->AddColumn<TcString>("bad name\"");
  // The bad name is accepted by AddColumn and refused only here, before any table is made.
  EXPECT_THROW(FLeads->CreateTable(), Exception);
  EXPECT_FALSE(FLeads->Exists());
  TTableBase unconnected;
  unconnected.SetName("Deals");
  EXPECT_EQ(MessageOf([&] { unconnected.CreateTable(); }), "Table Deals has no connection");
}
