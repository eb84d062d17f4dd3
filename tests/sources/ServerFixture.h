#pragma once

// One fixture schema for every database engine: a table of every column class with two records,
// a second table and a view, and the column kinds a load must give.

#include "DatabaseServers.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDataSourceTypes.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

enum class TEngine { Postgres, MariaDB, Firebird };

struct TFixtureColumn {
  const char* Name;
  // Declared types by engine.
  const char* Postgres;
  const char* MariaDB;
  const char* Firebird;
  // The SQL literals of the two records, the same on every engine.
  const char* First;
  const char* Second;
  // What the loaded table shows.
  QString FirstText;
  QString SecondText;
  TFieldType Kind;
  // Where MariaDB's type reads otherwise: its kind and texts there.
  struct TDeviation {
    TFieldType Kind;
    QString FirstText;
    QString SecondText;
  };
  std::optional<TDeviation> OnMariaDB = std::nullopt;
};

inline const std::vector<TFixtureColumn>& FixtureColumns() {
  using enum TFieldType;
  static const std::vector<TFixtureColumn> columns{
      {"id", "BIGINT", "BIGINT", "BIGINT", "1", "9007199254740993", "1", "9007199254740993",
       ftInteger},
      {"title", "VARCHAR(50)", "VARCHAR(50)", "VARCHAR(50)", "'00123'", "'Второй 😀'", "00123",
       "Второй 😀", ftString},
      {"amount", "NUMERIC(12,2)", "DECIMAL(12,2)", "NUMERIC(12,2)", "10.50", "NULL", "10.5", "",
       ftDouble},
      {"rate", "DOUBLE PRECISION", "DOUBLE", "DOUBLE PRECISION", "0.25", "-3", "0.25", "-3",
       ftDouble},
      {"closed", "BOOLEAN", "BOOLEAN", "BOOLEAN", "TRUE", "FALSE", BoolToCheckMark(true),
       BoolToCheckMark(false), ftBoolean,
       // MariaDB declares BOOLEAN as TINYINT(1).
       TFixtureColumn::TDeviation{ftInteger, "1", "0"}},
      {"created", "TIMESTAMP", "DATETIME", "TIMESTAMP", "'2024-01-05 10:00:00'", "NULL",
       "2024-01-05 10:00:00", "", ftDatetime},
      {"day", "DATE", "DATE", "DATE", "'2024-02-29'", "NULL", "2024-02-29", "", ftDatetime},
      {"at", "TIME", "TIME", "TIME", "NULL", "'23:59:58'", "", "23:59:58", ftDatetime,
       // MariaDB's TIME spans more than a day: its driver gives text.
       TFixtureColumn::TDeviation{ftString, "", "23:59:58"}},
      // A memo is of no kind class: its first value "Y" does not make it Boolean either.
      {"notes", "TEXT", "TEXT", "BLOB SUB_TYPE TEXT", "'Y'", "'x'", "Y", "x", ftUnknown},
      {"flag", "TEXT", "TEXT", "BLOB SUB_TYPE TEXT", "'Y'", "'N'", BoolToCheckMark(true),
       BoolToCheckMark(false), ftBoolean},
      {"utm_source", "VARCHAR(20)", "VARCHAR(20)", "VARCHAR(20)", "'ads'", "''", "ads", "",
       ftString},
      {"utm_memo", "TEXT", "TEXT", "BLOB SUB_TYPE TEXT", "'mail'", "NULL", "mail", "", ftIndex},
      {"Status", "VARCHAR(20)", "VARCHAR(20)", "VARCHAR(20)", "'New'", "'Won'", "New", "Won",
       ftStages},
      {"small", "SMALLINT", "SMALLINT", "SMALLINT", "0", "1", "0", "1", ftInteger},
  };
  return columns;
}

inline QString QuoteFixtureName(TEngine AEngine, const QString& AName) {
  const QChar quote = AEngine == TEngine::MariaDB ? u'`' : u'"';
  return quote + AName + quote;
}

// The statements that make the fixture: "deals" (the table of every column class), "zeta" and
// the view "aview", which sorts first but is no table.
inline QStringList FixtureStatements(TEngine AEngine) {
  QStringList columns;
  QStringList first;
  QStringList second;
  for (const TFixtureColumn& column : FixtureColumns()) {
    const char* type = AEngine == TEngine::Postgres  ? column.Postgres
                       : AEngine == TEngine::MariaDB ? column.MariaDB
                                                     : column.Firebird;
    columns << QuoteFixtureName(AEngine, QString::fromLatin1(column.Name)) + u' ' +
                   QString::fromLatin1(type);
    first << QString::fromUtf8(column.First);
    second << QString::fromUtf8(column.Second);
  }
  const QString deals = QuoteFixtureName(AEngine, QStringLiteral("deals"));
  const QString zeta = QuoteFixtureName(AEngine, QStringLiteral("zeta"));
  return {
      QStringLiteral("CREATE TABLE %1 (%2)").arg(deals, columns.join(QStringLiteral(", "))),
      QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(deals, first.join(QStringLiteral(", "))),
      QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(deals, second.join(QStringLiteral(", "))),
      QStringLiteral("CREATE TABLE %1 (%2 INTEGER)")
          .arg(zeta, QuoteFixtureName(AEngine, QStringLiteral("a"))),
      QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %2")
          .arg(QuoteFixtureName(AEngine, QStringLiteral("aview")), deals)};
}

// Checks the fixture's table "deals" as a document loaded it from AEngine.
inline void ExpectFixtureTable(TDocument& ADocument, TEngine AEngine) {
  const TStringTable& data = ADocument.GetData();
  ASSERT_EQ(data.RowCount(), 3);
  QStringList titles;
  QStringList first;
  QStringList second;
  std::vector<TFieldType> kinds;
  for (const TFixtureColumn& column : FixtureColumns()) {
    const TFixtureColumn::TDeviation expected =
        AEngine == TEngine::MariaDB && column.OnMariaDB
            ? *column.OnMariaDB
            : TFixtureColumn::TDeviation{column.Kind, column.FirstText, column.SecondText};
    titles << QString::fromLatin1(column.Name);
    first << expected.FirstText;
    second << expected.SecondText;
    kinds.push_back(expected.Kind);
  }
  EXPECT_EQ(TableRow(data, 0), titles);
  EXPECT_EQ(TableRow(data, 1), first);
  EXPECT_EQ(TableRow(data, 2), second);
  ASSERT_EQ(ADocument.GetColumnTypes().Count(), int(FixtureColumns().size()));
  for (int i = 0; i < int(FixtureColumns().size()); ++i)
    EXPECT_EQ(ADocument.GetColumnTypes()[i], kinds[std::size_t(i)])
        << FixtureColumns()[std::size_t(i)].Name;
}
