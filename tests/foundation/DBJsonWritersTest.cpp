/*
 * Tests the writers that store JSON records in a table, converting each value according to its
 * column definition and the load context, which supplies the time shift and user names. The
 * fixture creates a Deals table in a temporary database, the tests pass parsed JSON to a writer,
 * and Cell reads back the stored value with its storage class. The list writers return the number
 * of records written and the failures. A value that cannot be converted costs only its own record,
 * whereas a database error undoes the whole list.
 */
#include "QtPrinters.h"
#include "ovDBJsonWriters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A cache table with one column of every kind the writers handle.
class DBJsonWritersTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("cache.sdb"));
    FDefs.Add("ID", TSQLiteTypeField::ltBigInt, {TConstraintsType::ctPrimaryKey});
    FDefs.Add("TITLE", TSQLiteTypeField::ltString);
    FDefs.Add("CODE", TSQLiteTypeField::ltString);
    FDefs.Add("CLOSED", TSQLiteTypeField::ltBoolean);
    FDefs.Add("AMOUNT", TSQLiteTypeField::ltMoney);
    FDefs.Add("CREATED", TSQLiteTypeField::ltDateTime);
    FDefs.Add("BEGINDATE", TSQLiteTypeField::ltDate);
    // Add returns a reference to the new definition, which is completed here. Each such reference
    // is used only before the next Add, so nothing depends on it staying valid afterwards.
    TSQLiteFDef& phones = FDefs.Add("PHONE", TSQLiteTypeField::ltText);
    phones.IsParseJsonValue = true;
    phones.ParseJsonAlias = "PHONE";
    phones.ParseJsonPath = "VALUE";
    // Takes VALUE from each element of an array and joins the results with semicolons; elements
    // without it are passed over.
    phones.ParseJsonType = TParseType::FromArray;
    TSQLiteFDef& stage = FDefs.Add("STAGE", TSQLiteTypeField::ltInteger);
    // The JSON key is lower case and differs from the column name, so the value is found only
    // through this path.
    stage.JsonPath = "stage";
    stage.IsParseJsonValue = false;
    TSQLiteFDef& company = FDefs.Add("COMPANY", TSQLiteTypeField::ltString);
    company.IsParseJsonValue = true;
    company.ParseJsonAlias = "COMPANY";
    company.ParseJsonPath = "name";
    // Takes a single field, here name, out of a nested object.
    company.ParseJsonType = TParseType::FromObject;
    TSQLiteFDef& watchers = FDefs.Add("WATCHERS", TSQLiteTypeField::ltString);
    watchers.IsParseJsonValue = true;
    watchers.ParseJsonAlias = "WATCHERS";
    // Turns one user id or an array of them into names from the load context. It needs no path, as
    // the ids are the values themselves.
    watchers.ParseJsonType = TParseType::FromUsers;
    // Keeps the nested JSON as compact text instead of extracting a value from it.
    FDefs.Add("RAW", TSQLiteTypeField::ltText).AsJSON = true;
    CreateTable(FConnection, "Deals", FDefs);
  }

  // The stored value of a column of one row, with its storage class.
  std::pair<QString, QString> Cell(int64_t AId, const QString& AColumn) {
    // A column name cannot be bound as a parameter, so it is quoted into the text, while the id is
    // bound. typeof separates a NULL from an empty text and a number from its text form, which the
    // value alone would not show.
    TSQLiteStatement query(FConnection, QStringLiteral("SELECT typeof(%1), %1 FROM Deals WHERE "
                                                       "ID=?")
                                            .arg(QuoteSQLiteIdentifier(AColumn)));
    query.Bind(1, AId);
    // A row that was not written gives "missing", which no storage class is called, so it cannot
    // pass for a NULL.
    if (!query.Step())
      return {"missing", {}};
    return {query.ColumnText(0), query.ColumnText(1)};
  }

  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
  TSQLiteFDefs FDefs;
};

} // namespace

TEST_F(DBJsonWritersTest, ValuesAreTypedByTheirColumns) {
  TJsonLoadContext context;
  // Three hours are enough to carry both times below past midnight: 22:30 UTC on 29 February
  // becomes 01:30 on 1 March, and the date column must keep the shifted day.
  context.SetHourShift(3);
  context.UserNames = {{"1", "Ann"}, {"2", "Bob"}};
  // The first ID is 2 to the power 53 plus 1, which a double cannot hold, so any detour through
  // floating point would change it. The second record holds the empty forms: an empty text, array
  // or object must be stored as NULL.
  const TJson records = TJson::parse(R"([
    {"ID": 9007199254740993, "TITLE": "Big deal", "CODE": "00123", "CLOSED": "Y",
     "AMOUNT": "1500.25", "CREATED": 1700000000, "BEGINDATE": "2024-02-29T22:30:00Z",
     "PHONE": [{"VALUE": "+1 555"}, {"TYPE": "WORK"}, {"VALUE": "+1 777"}], "stage": "42",
     "COMPANY": {"name": "Acme", "id": 5}, "WATCHERS": ["2", "9", "1"],
     "RAW": {"a": [1, 2]}},
    {"ID": 2, "TITLE": "", "CLOSED": "N", "AMOUNT": 7, "PHONE": [], "COMPANY": {},
     "WATCHERS": "1", "CREATED": null}
  ])");
  const TJsonWriteResult result = InsertJsonObjects(FConnection, "Deals", FDefs, records, context);
  EXPECT_EQ(result.Written, 2);
  EXPECT_TRUE(result.Failures.isEmpty()) << result.Failures.join('\n').toStdString();

  using TCell = std::pair<QString, QString>;
  // CODE keeps its leading zeros because its column is text. In WATCHERS the ids 2, 9 and 1 give
  // Bob|Ann: the order is kept, and 9, which has no name, is dropped.
  const std::tuple<int64_t, const char*, TCell> cases[] = {
      {9007199254740993, "ID", {"integer", "9007199254740993"}},
      {9007199254740993, "TITLE", {"text", "Big deal"}},
      {9007199254740993, "CODE", {"text", "00123"}},
      {9007199254740993, "CLOSED", {"integer", "1"}},
      {9007199254740993, "AMOUNT", {"real", "1500.25"}},
      // 2023-11-14 22:13:20 UTC, three hours later
      {9007199254740993, "CREATED", {"text", "2023-11-15 01:13:20"}},
      {9007199254740993, "BEGINDATE", {"text", "2024-03-01"}},
      {9007199254740993, "PHONE", {"text", "+1 555;+1 777"}},
      {9007199254740993, "STAGE", {"integer", "42"}},
      {9007199254740993, "COMPANY", {"text", "Acme"}},
      {9007199254740993, "WATCHERS", {"text", "Bob|Ann"}},
      {9007199254740993, "RAW", {"text", R"({"a":[1,2]})"}},
      {2, "TITLE", {"null", ""}},
      {2, "CLOSED", {"integer", "0"}},
      {2, "AMOUNT", {"real", "7.0"}},
      {2, "PHONE", {"null", ""}},
      {2, "COMPANY", {"null", ""}},
      {2, "WATCHERS", {"text", "Ann"}},
      {2, "CREATED", {"null", ""}},
  };
  for (const auto& [id, column, expected] : cases)
    EXPECT_EQ(Cell(id, column), expected) << id << " " << column;
}

TEST_F(DBJsonWritersTest, TimeShiftKeepsMinutesAndEachLoadKeepsItsOwnContext) {
  TJsonLoadContext india;
  india.SetHourShift(5, 30);
  india.UserNames = {{"1", "Ann"}};
  TJsonLoadContext newfoundland;
  // The minutes take the sign of the hours: the shift is minus 3:30, so midnight UTC becomes 20:30
  // the day before, not 21:30.
  newfoundland.SetHourShift(-3, 30);
  // The same user id has another name here, so a name remembered from the first load would show up
  // in the second.
  newfoundland.UserNames = {{"1", "Zed"}};
  const TJson first = TJson::parse(R"([{"ID": 1, "CREATED": "2024-01-01T00:00:00Z",
                                        "WATCHERS": "1"}])");
  const TJson second = TJson::parse(R"([{"ID": 2, "CREATED": "2024-01-01T00:00:00Z",
                                         "WATCHERS": "1"}])");
  InsertJsonObjects(FConnection, "Deals", FDefs, first, india);
  InsertJsonObjects(FConnection, "Deals", FDefs, second, newfoundland);
  EXPECT_EQ(Cell(1, "CREATED").second, "2024-01-01 05:30:00");
  EXPECT_EQ(Cell(2, "CREATED").second, "2023-12-31 20:30:00");
  EXPECT_EQ(Cell(1, "WATCHERS").second, "Ann");
  EXPECT_EQ(Cell(2, "WATCHERS").second, "Zed");
}

TEST_F(DBJsonWritersTest, ABadValueFailsOnlyItsRecord) {
  // Only IDs 3 and 5 can be stored. The others hold a bad Boolean, a bad integer, an entry that is
  // no object, and a malformed amount, and the good records stand after bad ones to show that
  // writing goes on.
  const TJson records = TJson::parse(R"([
    {"ID": 1, "CLOSED": "maybe"}, {"ID": 2, "stage": "x12"}, "not a record",
    {"ID": 3, "AMOUNT": "1.5"}, {"ID": 4, "CLOSED": "true", "AMOUNT": "12,5e"}, {"ID": 5}
  ])");
  const TJsonWriteResult result = InsertJsonObjects(FConnection, "Deals", FDefs, records, {});
  EXPECT_EQ(result.Written, 2);
  ASSERT_EQ(result.Failures.size(), 4) << result.Failures.join('\n').toStdString();
  // The message counts positions in the list from 0, not IDs: record 0 is the one with ID 1.
  EXPECT_EQ(result.Failures[0],
            "Table Deals, record 0 not written: 'maybe' is not a valid Boolean value");
  EXPECT_EQ(result.Failures[1],
            "Table Deals, record 1 not written: 'x12' is not a valid integer value");
  EXPECT_TRUE(result.Failures[2].contains("record 2")) << result.Failures[2].toStdString();
  EXPECT_TRUE(result.Failures[3].contains("record 4")) << result.Failures[3].toStdString();
  EXPECT_EQ(TableRowCount(FConnection, "Deals"), 2);
  EXPECT_EQ(Cell(5, "ID").first, "integer");
}

TEST_F(DBJsonWritersTest, ADatabaseFailureRollsTheWholeListBack) {
  TSQLiteFDefs strict;
  strict.Add("ID", TSQLiteTypeField::ltInteger, {TConstraintsType::ctPrimaryKey});
  // The second record has no NAME, which converts without trouble and is refused only by the
  // database, after the first record has already been inserted.
  strict.Add("NAME", TSQLiteTypeField::ltString, {TConstraintsType::ctNotNull});
  CreateTable(FConnection, "Strict", strict);
  const TJson records = TJson::parse(R"([{"ID": 1, "NAME": "a"}, {"ID": 2}, {"ID": 3,
                                         "NAME": "c"}])");
  EXPECT_THROW(InsertJsonObjects(FConnection, "Strict", strict, records, {}), ESQLiteError);
  // Zero rows, not one: ID 1 was valid and written first, but it is undone together with the rest.
  EXPECT_EQ(TableRowCount(FConnection, "Strict"), 0);
  // The connection is usable again afterwards.
  EXPECT_EQ(InsertJsonObjects(FConnection, "Strict", strict, TJson::parse(R"([{"ID": 1,
                              "NAME": "a"}])"),
                              {})
                .Written,
            1);
}

TEST_F(DBJsonWritersTest, UpsertUpdateAndInsertOrUpdateKeepOtherColumns) {
  InsertJsonObjects(FConnection, "Deals", FDefs,
                    TJson::parse(R"([{"ID": 1, "TITLE": "one", "CODE": "A"},
                                     {"ID": 2, "TITLE": "two", "CODE": "B"}])"),
                    {});
  // ID 1 exists and is updated, ID 3 is new and is inserted. With ID 2 left alone, that makes the
  // three rows counted below.
  UpsertJsonObjects(FConnection, "Deals", FDefs,
                    TJson::parse(R"([{"ID": 1, "TITLE": "uno"}, {"ID": 3, "TITLE": "tres"}])"), {});
  EXPECT_EQ(Cell(1, "TITLE").second, "uno");
  EXPECT_EQ(Cell(3, "TITLE").second, "tres");
  UpdateJsonObjects(FConnection, "Deals", FDefs, TJson::parse(R"([{"ID": 2, "TITLE": "dos"}])"),
                    {});
  EXPECT_EQ(Cell(2, "TITLE").second, "dos");
  EXPECT_EQ(TableRowCount(FConnection, "Deals"), 3);

  // Mixes an existing key with a new one; both the update of ID 2 and the insert of ID 4 count as
  // written.
  const TJsonWriteResult mixed = InsertOrUpdateJsonObjects(
      FConnection, "Deals", FDefs,
      TJson::parse(R"([{"ID": 2, "TITLE": "deux"}, {"ID": 4, "TITLE": "quatre"}])"), {});
  EXPECT_EQ(mixed.Written, 2);
  EXPECT_EQ(Cell(2, "TITLE").second, "deux");
  EXPECT_EQ(Cell(4, "TITLE").second, "quatre");

  // A key-only table: new keys are inserted, existing ones left as they are.
  TSQLiteFDefs keys;
  keys.Add("ID", TSQLiteTypeField::ltInteger, {TConstraintsType::ctPrimaryKey});
  CreateTable(FConnection, "Keys", keys);
  FConnection.Exec("INSERT INTO Keys VALUES (1)");
  // Without other columns there is nothing to update, so the existing ID 1 is not counted and only
  // ID 2 adds to the result.
  EXPECT_EQ(InsertOrUpdateJsonObjects(FConnection, "Keys", keys,
                                      TJson::parse(R"([{"ID": 1}, {"ID": 2}])"), {})
                .Written,
            1);
  EXPECT_EQ(TableRowCount(FConnection, "Keys"), 2);

  TSQLiteFDefs keyless;
  keyless.Add("NAME", TSQLiteTypeField::ltText);
  // The missing key raises even for an empty list, so the definitions are checked whether or not
  // there are records to write.
  EXPECT_THROW(InsertOrUpdateJsonObjects(FConnection, "Deals", keyless, TJson::array(), {}),
               Exception);
}

TEST_F(DBJsonWritersTest, OneRecordWritesOnlyTheColumnsItHas) {
  // A value that is not an object is reported by false, not by an exception.
  EXPECT_FALSE(InsertJsonObject(FConnection, "Deals", FDefs, TJson::array(), {}));
  // The key arrives as text and is stored in a BIGINT column, true becomes 1, and the empty phone
  // list becomes NULL as it does in the list writers.
  EXPECT_TRUE(InsertJsonObject(FConnection, "Deals", FDefs,
                               TJson::parse(R"({"ID": "12", "CLOSED": true, "PHONE": [],
                                                "CODE": "007"})"),
                               {}));
  EXPECT_EQ(Cell(12, "CLOSED"), std::make_pair(QString("integer"), QString("1")));
  EXPECT_EQ(Cell(12, "CODE"), std::make_pair(QString("text"), QString("007")));
  EXPECT_EQ(Cell(12, "PHONE").first, "null");
  // There is no failure list for a single record, so a value that cannot be converted comes out as
  // an exception.
  EXPECT_THROW(
      InsertJsonObject(FConnection, "Deals", FDefs, TJson::parse(R"({"ID": "twelve"})"), {}),
      EConvertError);
}

TEST_F(DBJsonWritersTest, AutoIncrementedKeysAreLeftToTheDatabase) {
  TSQLiteFDefs notes;
  notes.Add("ID", TSQLiteTypeField::ltInteger,
            {TConstraintsType::ctPrimaryKey, TConstraintsType::ctAutoInc});
  notes.Add("TEXT", TSQLiteTypeField::ltText);
  CreateTable(FConnection, "Notes", notes);
  // The ID of 100 is ignored because the column is auto-incremented. SQLite numbers the rows from
  // 1 in the order they are inserted, so the stored keys are 1 and 2 whether or not a record
  // brought its own.
  InsertJsonObjects(FConnection, "Notes", notes,
                    TJson::parse(R"([{"ID": 100, "TEXT": "a"}, {"TEXT": "b"}])"), {});
  TSQLiteStatement ids(FConnection, "SELECT ID FROM Notes ORDER BY ID");
  ASSERT_TRUE(ids.Step());
  EXPECT_EQ(ids.ColumnInt64(0), 1);
  ASSERT_TRUE(ids.Step());
  EXPECT_EQ(ids.ColumnInt64(0), 2);
}
