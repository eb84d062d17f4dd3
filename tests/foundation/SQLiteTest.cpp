/*
 * Checks the SQLite wrapper: quoting of names, bound values, nested transactions, errors and
 * opening by path. The fixture gives each of its tests a new database file with one empty table,
 * and the tests judge the result by the rows that remain.
 */
#include "ovSQLite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SQLiteTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("work.sdb"));
    FConnection.Exec("CREATE TABLE t (name TEXT, amount REAL)");
  }

  // Uses the fixture's connection, so it also sees rows of a transaction that is still open.
  int64_t RowCount() {
    TSQLiteStatement count(FConnection, "SELECT count(*) FROM t");
    EXPECT_TRUE(count.Step());
    return count.ColumnInt64(0);
  }

  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
};

} // namespace

TEST(SQLiteIdentifier, IsQuotedWithInnerQuotesDoubled) {
  EXPECT_EQ(QuoteSQLiteIdentifier(u"Manager"), "\"Manager\"");
  EXPECT_EQ(QuoteSQLiteIdentifier(u"a\"b"), "\"a\"\"b\"");
  // The inner quote is doubled, so the whole text stays one odd name and the DROP never becomes a
  // statement.
  EXPECT_EQ(QuoteSQLiteIdentifier(u"x\"; DROP TABLE t; --"), "\"x\"\"; DROP TABLE t; --\"");
}

TEST_F(SQLiteTest, BoundValuesRoundTripAndNeverBecomeSql) {
  TSQLiteStatement insert(FConnection, "INSERT INTO t VALUES (?, ?)");
  insert.Bind(1, QStringLiteral("O'Brien'); DROP TABLE t; --"));
  insert.Bind(2, 12.5);
  insert.Execute();
  // SQLite refuses new values for a statement that has run until it is reset. Parameters count
  // from 1, columns from 0.
  insert.Reset();
  insert.Bind(1, QStringLiteral("Пётр"));
  insert.BindNull(2);
  insert.Execute();

  TSQLiteStatement select(FConnection, "SELECT name, amount FROM t ORDER BY rowid");
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.ColumnText(0), "O'Brien'); DROP TABLE t; --");
  EXPECT_DOUBLE_EQ(select.ColumnDouble(1), 12.5);
  ASSERT_TRUE(select.Step());
  EXPECT_EQ(select.ColumnText(0), "Пётр");
  // Asked explicitly, since SQLite reads a NULL as the number 0.
  EXPECT_TRUE(select.IsNull(1));
  EXPECT_FALSE(select.Step());
  EXPECT_EQ(select.ColumnName(1), "amount");
}

TEST_F(SQLiteTest, TransactionRollsBackUnlessCommitted) {
  {
    // Leaving the block without Commit undoes the insert.
    TSQLiteTransaction transaction(FConnection);
    FConnection.Exec("INSERT INTO t VALUES ('a', 1)");
  }
  EXPECT_EQ(RowCount(), 0);
  {
    TSQLiteTransaction transaction(FConnection);
    FConnection.Exec("INSERT INTO t VALUES ('a', 1)");
    transaction.Commit();
  }
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(SQLiteTest, ANestedTransactionRollsBackOnlyItsOwnWork) {
  {
    TSQLiteTransaction outer(FConnection);
    FConnection.Exec("INSERT INTO t VALUES ('a', 1)");
    {
      TSQLiteTransaction inner(FConnection);
      FConnection.Exec("INSERT INTO t VALUES ('b', 2)");
    }
    // Row 'b' went with the inner transaction, while 'a' is still there under the outer one.
    EXPECT_EQ(RowCount(), 1);
    {
      TSQLiteTransaction inner(FConnection);
      FConnection.Exec("INSERT INTO t VALUES ('c', 3)");
      inner.Commit();
    }
    outer.Commit();
  }
  EXPECT_EQ(RowCount(), 2);
  {
    TSQLiteTransaction outer(FConnection);
    TSQLiteTransaction inner(FConnection);
    FConnection.Exec("INSERT INTO t VALUES ('d', 4)");
    // An inner commit is not final: the outer transaction ends without one and takes row 'd' with
    // it, so the count stays at 2.
    inner.Commit();
  }
  EXPECT_EQ(RowCount(), 2);
}

TEST_F(SQLiteTest, ErrorsRaiseWithSQLiteText) {
  try {
    TSQLiteStatement bad(FConnection, "SELECT * FROM missing");
    FAIL() << "no error";
  } catch (const ESQLiteError& e) {
    EXPECT_TRUE(e.Message().contains("missing")) << e.Message().toStdString();
  }
  // SQLite prepares just the first statement of a text, so a second one would be dropped silently;
  // the wrapper raises instead. A closing semicolon is fine.
  EXPECT_THROW(TSQLiteStatement(FConnection, "SELECT 1; SELECT 2"), ESQLiteError);
  EXPECT_NO_THROW(TSQLiteStatement(FConnection, "SELECT 1;"));
}

TEST(SQLiteConnection, ClosedConnectionRefusesWork) {
  TSQLiteConnection connection;
  EXPECT_FALSE(connection.IsOpen());
  EXPECT_THROW(connection.Exec("SELECT 1"), ESQLiteError);
  EXPECT_THROW(TSQLiteStatement(connection, "SELECT 1"), ESQLiteError);
}

TEST(SQLiteConnection, PathIsAFileNameNotAUri) {
  QTemporaryDir dir;
  TSQLiteConnection connection;
  // In an SQLite URI "file:" and "?mode=memory" would have a meaning; here they must remain part
  // of the name on disk.
  const QString path = dir.filePath("file:odd?mode=memory.sdb");
  connection.Open(path);
  // SQLite puts off writing the file until there is something to store, so a table is made before
  // looking for it.
  connection.Exec("CREATE TABLE x (a)");
  connection.Close();
  EXPECT_TRUE(QFile::exists(path));
}
