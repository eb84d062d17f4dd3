/*
 * Tests the path from a model class to SQLite: its members become column definitions, the
 * definitions become statement texts, and the statements act on a real table. The text tests need
 * no database and compare whole statements, so a change in spacing, quoting or line ends shows up.
 * The database tests open a new file in a temporary directory for each test. The last one goes the
 * other way, reading definitions back from a created table and comparing them with those built
 * from the model.
 */
#include "QtPrinters.h"
#include "ovDBHelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

OV_ENUM(TDealKind, uint8_t, Sale, Service)

struct TDealRecord {
  int64_t ID = 0;
  QString TITLE;
  int32_t STAGE = 0;
  double OPPORTUNITY = 0;
  bool CLOSED = false;
  double DATE_CREATE = 0;
  double BEGIN_DATE = 0;
  TDealKind KIND = TDealKind::Sale;
  QString EMAIL;
  QString SECRET;
  // Covers the ways a member can differ from its column. Alias gives STAGE the column name
  // STAGE_ID and the JSON path stage.id, the member kinds tell dates and date-times apart from
  // plain doubles, and the hidden SECRET gets no column.
  OV_RECORD(TDealRecord, OV_FIELD(ID, PRIMARY_KEY()), OV_FIELD(TITLE, UNIQUE()),
            OV_FIELD(STAGE, Alias("STAGE_ID", "stage.id")), OV_FIELD(OPPORTUNITY), OV_FIELD(CLOSED),
            OV_FIELD(DATE_CREATE, TMemberKind::mkDateTime),
            OV_FIELD(BEGIN_DATE, TMemberKind::mkDate), OV_FIELD(KIND),
            OV_FIELD(EMAIL, Alias("EMAIL"), ParseJsonValue("EMAIL", "VALUE", TParseType::FromArray),
                     TitleAttribute("Email")),
            OV_FIELD(SECRET, TMemberExposure::meHidden))
};

// The alias NAME differs from the member Name only in case, so building definitions for this
// record must raise.
struct TDuplicateRecord {
  int32_t Name = 0;
  QString Other;
  OV_RECORD(TDuplicateRecord, OV_FIELD(Name), OV_FIELD(Other, Alias("NAME")))
};

class DBHelpersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a database.
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("cache.sdb"));
  }

  // Declared before the connection so that it is destroyed after it: the directory is removed only
  // once FConnection is gone.
  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
};

} // namespace

TEST(SQLiteFDefs, ModelMembersBecomeColumnsWithTheirAttributes) {
  const TSQLiteFDefs defs = BuildFieldDefs(TDealRecord::StaticMetaClass());
  // Ten members give nine columns, as SECRET is hidden. This stops the test before the indexing
  // below if the count is off.
  ASSERT_EQ(defs.Count(), 9) << defs.FieldNames().toStdString();
  EXPECT_EQ(defs.FieldNames(), "ID, TITLE, STAGE_ID, OPPORTUNITY, CLOSED, DATE_CREATE, "
                               "BEGIN_DATE, KIND, EMAIL");
  const std::pair<int, QString> columns[] = {
      {0, "ID BIGINT PRIMARY KEY"}, {1, "TITLE TEXT UNIQUE"}, {2, "STAGE_ID INTEGER"},
      {3, "OPPORTUNITY REAL"},      {4, "CLOSED BOOLEAN"},    {5, "DATE_CREATE DATETIME"},
      {6, "BEGIN_DATE DATE"},       {7, "KIND SMALLINT"},     {8, "EMAIL TEXT"},
  };
  for (const auto& [index, text] : columns)
    EXPECT_EQ(defs[index].ToString(), text) << index;
  EXPECT_EQ(defs[2].JsonPath, "stage.id");
  EXPECT_EQ(defs.PrimaryKey(), "ID");
  EXPECT_TRUE(defs[8].IsParseJsonValue);
  EXPECT_EQ(defs[8].ParseJsonPath, "VALUE");
  EXPECT_EQ(defs[8].ParseJsonType, TParseType::FromArray);

  TJsonLoadContext enumsAsText;
  // An enumeration is stored as SMALLINT by default; this context setting turns the KIND column
  // into VARCHAR, so the same model can give two table layouts.
  enumsAsText.EnumAsString = true;
  EXPECT_EQ(BuildFieldDefs(TDealRecord::StaticMetaClass(), enumsAsText)[7].ToString(),
            "KIND VARCHAR");
}

TEST(SQLiteFDefs, AliasesAreUniqueIgnoringCaseAndBlanksBecomeUnderscores) {
  TSQLiteFDefs defs;
  // The blank is replaced before names are compared, so FIRST_name below collides with First_Name
  // although neither text equals "First Name".
  EXPECT_EQ(defs.Add("First Name", TSQLiteTypeField::ltString).Alias, "First_Name");
  try {
    defs.Add("FIRST_name", TSQLiteTypeField::ltText);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Existing field(FIRST_name) found");
  }
  EXPECT_THROW(BuildFieldDefs(TDuplicateRecord::StaticMetaClass()), Exception);
  // No column carries the key constraint, and the result is an empty name rather than an error.
  EXPECT_EQ(defs.PrimaryKey(), "");
}

TEST(SQLiteFDefs, DeclaredTypesReadBackAsTheColumnTypes) {
  // Declared words are matched without regard to case or length, as varchar(20) shows. EMPLOYEE is
  // no type of its own when read back: it comes out as a string, and an empty declaration as
  // unknown.
  const std::pair<const char*, TSQLiteTypeField> cases[] = {
      {"INTEGER", TSQLiteTypeField::ltInteger}, {"SMALLINT", TSQLiteTypeField::ltSmallInt},
      {"BIGINT", TSQLiteTypeField::ltBigInt},   {"BOOLEAN", TSQLiteTypeField::ltBoolean},
      {"REAL", TSQLiteTypeField::ltReal},       {"VARCHAR", TSQLiteTypeField::ltString},
      {"STRING", TSQLiteTypeField::ltString},   {"varchar(20)", TSQLiteTypeField::ltString},
      {"TEXT", TSQLiteTypeField::ltText},       {"DATE", TSQLiteTypeField::ltDate},
      {"TIME", TSQLiteTypeField::ltTime},       {"DATETIME", TSQLiteTypeField::ltDateTime},
      {"", TSQLiteTypeField::ltUnknown},        {"EMPLOYEE", TSQLiteTypeField::ltString},
  };
  for (const auto& [word, type] : cases)
    EXPECT_EQ(FieldTypeToSQLiteType(DeclaredTypeToFieldType(word), TSQLiteTypeField::ltInteger),
              type)
        << word;
  // Every type word the builder writes reads back as its own type (money as real).
  for (int i = 0; i < EnumCount<TSQLiteTypeField>(); ++i) {
    const auto type = TSQLiteTypeField(i);
    if (type == TSQLiteTypeField::ltEmployee || type == TSQLiteTypeField::ltUnknown)
      continue;
    // Money columns are declared REAL, so the declaration alone cannot tell them from other real
    // columns.
    const auto expected = type == TSQLiteTypeField::ltMoney ? TSQLiteTypeField::ltReal : type;
    EXPECT_EQ(FieldTypeToSQLiteType(DeclaredTypeToFieldType(SQLiteTypeWord(type)),
                                    TSQLiteTypeField::ltUnknown),
              expected)
        << EnumName(type).toStdString();
  }
}

TEST(SQLiteStatements, TextsAreExactWithQuotedNames) {
  TSQLiteFDefs defs;
  defs.Add("ID", TSQLiteTypeField::ltInteger,
           {TConstraintsType::ctPrimaryKey, TConstraintsType::ctAutoInc});
  defs.Add("TITLE", TSQLiteTypeField::ltString, {TConstraintsType::ctNotNull});
  defs.Add("AMOUNT", TSQLiteTypeField::ltMoney);
  // Names are quoted, while the placeholders use the bare column names. The update leaves the key
  // out of SET and uses it in WHERE; the upsert updates the listed columns when the ID already
  // exists. Recreating puts a DROP before the CREATE in one text, joined by a CRLF. The last case
  // asks for a BIGINT key with auto-increment and gets INTEGER, because SQLite accepts
  // AUTOINCREMENT only on an INTEGER PRIMARY KEY.
  const std::pair<QString, QString> cases[] = {
      {BuildCreateTableSQL("Deals", defs),
       "CREATE TABLE IF NOT EXISTS \"Deals\"(\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT,\"TITLE\" "
       "VARCHAR NOT NULL,\"AMOUNT\" REAL);"},
      {BuildDMLSQL("Deals", defs, TDMLForm::dmlInsert),
       "INSERT OR REPLACE INTO \"Deals\"(\"ID\",\"TITLE\",\"AMOUNT\") VALUES(:ID,:TITLE,:AMOUNT);"},
      {BuildDMLSQL("Deals", defs, TDMLForm::dmlUpdate),
       "UPDATE \"Deals\" SET \"TITLE\"=:TITLE,\"AMOUNT\"=:AMOUNT WHERE \"ID\"=:ID;"},
      {BuildDMLSQL("Deals", defs, TDMLForm::dmlUpsert),
       "INSERT OR REPLACE INTO \"Deals\"(\"ID\",\"TITLE\",\"AMOUNT\") VALUES(:ID,:TITLE,:AMOUNT) "
       "ON CONFLICT(\"ID\") DO UPDATE SET \"TITLE\"=excluded.\"TITLE\","
       "\"AMOUNT\"=excluded.\"AMOUNT\";"},
      {BuildCreateTableSQLOfType(TDealRecord::StaticMetaClass(), "X", true),
       "DROP TABLE IF EXISTS \"X\";\r\nCREATE TABLE IF NOT EXISTS \"X\"(\"ID\" BIGINT PRIMARY "
       "KEY,\"TITLE\" TEXT UNIQUE,\"STAGE_ID\" INTEGER,\"OPPORTUNITY\" REAL,\"CLOSED\" BOOLEAN,"
       "\"DATE_CREATE\" DATETIME,\"BEGIN_DATE\" DATE,\"KIND\" SMALLINT,\"EMAIL\" TEXT);"},
      {TSQLiteFDef("ID", TSQLiteTypeField::ltBigInt,
                   {TConstraintsType::ctPrimaryKey, TConstraintsType::ctAutoInc})
           .ToString(),
       "ID INTEGER PRIMARY KEY AUTOINCREMENT"},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual, expected) << actual.toStdString();
}

TEST(SQLiteStatements, ContractFailuresAndUnsafeNamesRaise) {
  // Valid for an insert but not for an update or upsert, which both need a key column to find the
  // row.
  TSQLiteFDefs keyless;
  keyless.Add("NAME", TSQLiteTypeField::ltText);
  TSQLiteFDefs badColumn;
  // The double quote in this name would end the quoted identifier early, so the name is refused
  // rather than written into the statement.
  badColumn.Add("x\");DROP", TSQLiteTypeField::ltText);
  const std::pair<std::function<void()>, QString> cases[] = {
      {[&] { BuildDMLSQL("", keyless, TDMLForm::dmlInsert); }, "ATableName.IsEmpty"},
      {[&] { BuildDMLSQL("T", TSQLiteFDefs(), TDMLForm::dmlInsert); }, "ADefs.Count = 0"},
      {[&] { BuildDMLSQL("T", keyless, TDMLForm::dmlUpdate); },
       "PrimaryKey not found, TableName[T]"},
      {[&] { BuildDMLSQL("T", keyless, TDMLForm::dmlUpsert); },
       "PrimaryKey not found, TableName[T]"},
      {[&] { BuildCreateTableSQL("T; DROP TABLE x", keyless); },
       "Invalid SQL name: T; DROP TABLE x"},
      {[&] { BuildCreateTableSQL("T", badColumn); }, "Invalid SQL name: x\");DROP"},
      {[&] { BuildDMLSQL("1T", keyless, TDMLForm::dmlInsert); }, "Invalid SQL name: 1T"},
  };
  // The calls are stored as functions so that each runs inside the try block. A missing error is
  // recorded without ending the test, and the remaining cases still run.
  for (const auto& [call, message] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST_F(DBHelpersTest, TableOperations) {
  // Recreating is asked for although the table does not exist yet; DROP TABLE IF EXISTS makes that
  // harmless.
  CreateTableOfType(FConnection, TDealRecord::StaticMetaClass(), "Deals", true);
  TSQLiteFDefs alpha;
  alpha.Add("ID", TSQLiteTypeField::ltInteger, {TConstraintsType::ctPrimaryKey});
  CreateTable(FConnection, "Alpha", alpha);
  EXPECT_TRUE(TableExists(FConnection, "Deals"));
  // The lookup compares names exactly, although SQLite itself ignores case in table names.
  EXPECT_FALSE(TableExists(FConnection, "deals"));
  // The argument is matched as one name, so the quotes and the OR in it have no effect as SQL.
  EXPECT_FALSE(TableExists(FConnection, "Deals' OR '1'='1"));
  // Names come back sorted: Alpha was created after Deals but is listed first.
  EXPECT_EQ(GetTableNames(FConnection), QStringList({"Alpha", "Deals"}));
  EXPECT_EQ(TableRowCount(FConnection, "Deals"), 0);

  FConnection.Exec("INSERT INTO Alpha(ID) VALUES (7)");
  // The key is passed as text and still matches the stored integer 7.
  EXPECT_TRUE(KeyExists(FConnection, "Alpha", "ID", "7"));
  // The whole text is compared as one value; read as a condition, it would be true for every row.
  EXPECT_FALSE(KeyExists(FConnection, "Alpha", "ID", "7 OR 1=1"));
  UpdateFieldByID(FConnection, "Deals", "TITLE", "x", 1); // no such row: nothing happens
  EXPECT_EQ(TableRowCount(FConnection, "Alpha"), 1);
  ClearTable(FConnection, "Alpha");
  EXPECT_EQ(TableRowCount(FConnection, "Alpha"), 0);

  const TSQLiteFDefs model = BuildFieldDefs(TDealRecord::StaticMetaClass());
  EXPECT_TRUE(TableMatchesDefs(FConnection, "Deals", model));
  // Alpha has only an ID column, so it cannot match the nine columns of the model.
  EXPECT_FALSE(TableMatchesDefs(FConnection, "Alpha", model));
  DropTable(FConnection, "Alpha");
  EXPECT_FALSE(TableExists(FConnection, "Alpha"));
}

TEST_F(DBHelpersTest, DefinitionsReadFromATableMatchTheModel) {
  CreateTableOfType(FConnection, TDealRecord::StaticMetaClass(), "Deals", false);
  TJsonLoadContext context;
  // The table declares EMAIL as TEXT. Naming the column in the context is what makes it read back
  // as an employee column, the one type expected to differ from the model below.
  context.EmployeeFields["EMAIL"] = false;
  const TSQLiteFDefs read = ReadFieldDefsFromTable(FConnection, "Deals", context);
  const TSQLiteFDefs model = BuildFieldDefs(TDealRecord::StaticMetaClass());
  // Both lists are walked by the same index, so the counts must agree first.
  ASSERT_EQ(read.Count(), model.Count());
  for (int i = 0; i < read.Count(); ++i) {
    EXPECT_EQ(read[i].Alias, model[i].Alias);
    const auto expected =
        model[i].Alias == u"EMAIL" ? TSQLiteTypeField::ltEmployee : model[i].DataType;
    EXPECT_EQ(read[i].DataType, expected) << read[i].Alias.toStdString();
    // Only what the table itself records is compared: name, type, key and uniqueness. JSON paths
    // and parse settings are left out.
    EXPECT_EQ(read[i].Constraints.Contains(TConstraintsType::ctPrimaryKey),
              model[i].Constraints.Contains(TConstraintsType::ctPrimaryKey));
    EXPECT_EQ(read[i].Constraints.Contains(TConstraintsType::ctUnique),
              model[i].Constraints.Contains(TConstraintsType::ctUnique))
        << read[i].Alias.toStdString();
  }
}
