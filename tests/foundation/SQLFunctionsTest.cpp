/*
 * Runs the program's SQL functions inside real SQLite connections and checks the type and text
 * they return. The calendar, the clock and the translation are process-wide, so tests that install
 * one remove it afterwards, and others first assert that none is present. Further tests cover
 * errors raised inside a function and functions registered for connections opened later.
 */
#include "QtPrinters.h"
#include "ovDateUtils.h"
#include "ovSQLEmbeddedFunctions.h"
#include "ovSQLite.h"
#include "ovSQLiteFuncManager.h"
#include "ovSettings.h"
#include "ovTranslate.h"
#include "ovWorkTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SQLFunctionsTest : public ::testing::Test {
protected:
  // A failed assertion here keeps the test body from running, so no test works on a missing
  // folder.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FConnection.Open(FDir.filePath("functions.sdb"));
  }

  // The type and text of the single value a query gives.
  std::pair<QString, QString> Value(const QString& AExpression) {
    // The inner query names the value, so the expression is written once for both columns. It is
    // pasted in as SQL, not bound. The type is needed because NULL and empty text both read as an
    // empty string.
    TSQLiteStatement query(
        FConnection, QStringLiteral("SELECT typeof(v), v FROM (SELECT %1 AS v)").arg(AExpression));
    EXPECT_TRUE(query.Step());
    return {query.ColumnText(0), query.ColumnText(1)};
  }

  QTemporaryDir FDir;
  TSQLiteConnection FConnection;
};

// A working calendar installed for the test and removed afterwards, with a fixed clock.
class WorkTimeFunctionTest : public SQLFunctionsTest {
protected:
  // The base comes first, since it opens the connection. The calculator being replaced is kept for
  // TearDown to put back.
  void SetUp() override {
    SQLFunctionsTest::SetUp();
    TWorkCalendar calendar;
    calendar.StartWorkTime = EncodeTime(9, 0, 0, 0);
    calendar.EndWorkTime = EncodeTime(18, 0, 0, 0);
    // Days 1 and 7 are the weekend: the case from Friday to Monday below counts two working days.
    calendar.WeekHolidays = QStringLiteral("1,7");
    FCalculator = std::make_shared<TCalculateWorkTime>(calendar);
    FPrevious = SetWorkTimeCalculator(FCalculator);
    SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 1, 10, 12, 0, 0, 0)));
  }
  void TearDown() override {
    SetClock(nullptr);
    SetWorkTimeCalculator(FPrevious);
  }

  std::shared_ptr<TCalculateWorkTime> FCalculator;
  std::shared_ptr<TCalculateWorkTime> FPrevious;
};

} // namespace

TEST_F(SQLFunctionsTest, StripTagsAndTranslateWithoutATranslation) {
  ASSERT_EQ(TranslateInstance(), nullptr);
  using TValue = std::pair<QString, QString>;
  // The first case keeps "a", "bold" and the blank, and drops the unclosed tag up to the end. NULL
  // becomes empty text in StripTags but stays NULL in Translate. SQLite ignores case in function
  // names, and a number is read as its text.
  const std::pair<const char*, TValue> cases[] = {
      {"StripTags('a<b>bold</b> <i c')", {"text", "abold "}},
      {"StripTags('plain text')", {"text", "plain text"}},
      {"StripTags(NULL)", {"text", ""}},
      {"striptags(12)", {"text", "12"}},
      {"Translate(NULL)", {"null", ""}},
      {"Translate(' Sum ')", {"text", " Sum "}},
  };
  for (const auto& [expression, expected] : cases)
    EXPECT_EQ(Value(expression), expected) << expression;
}

TEST_F(SQLFunctionsTest, TranslateUsesTheSQLSection) {
  const QString dictionary = FDir.filePath("Russian.txt");
  QFile file(dictionary);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The same key stands in both sections with different texts, so the result tells which section
  // was used.
  file.write(QStringLiteral(u"[Translate Below]\r\nSum=Сумма\r\n[SQL]\r\nSum=Итого\r\n").toUtf8());
  file.close();
  TTranslate& engine = CreateTranslateInstance(dictionary, QStringLiteral("English"));
  engine.SetLanguage(QStringLiteral("Русский"));
  EXPECT_EQ(Value("Translate('Sum')").second, QStringLiteral(u"Итого"));
  // With a translation loaded, an unknown text comes back trimmed; without one, as in the test
  // above, it keeps its blanks.
  EXPECT_EQ(Value("Translate('  Unknown ')").second, "Unknown");
  // The instance must go, because another test asserts that there is none.
  FreeTranslateInstance();
}

TEST_F(WorkTimeFunctionTest, CountsWorkingSecondsLikeTheCalculator) {
  // A day from 9:00 to 18:00 lasts nine hours, of which eight count, 28800 seconds.
  const std::tuple<const char*, const char*, int64_t> cases[] = {
      {"2024-01-09 09:00:00", "2024-01-09 18:00:00", 8 * 3600},     // a Tuesday, less the break
      {"2024-01-09 18:00:00", "2024-01-09 09:00:00", 0},            // end before begin
      {"2024-01-05 09:00:00", "2024-01-08 18:00:00", 2 * 8 * 3600}, // over a weekend
  };
  for (const auto& [begin, end, seconds] : cases) {
    EXPECT_EQ(Value(QStringLiteral("DurationWorkTime('%1', '%2')").arg(begin, end)),
              std::make_pair(QString("integer"), QString::number(seconds)))
        << begin << " " << end;
    // Asks the calculator directly too, so the table cannot drift away from what it computes.
    EXPECT_EQ(seconds, FCalculator->GetWorkingSec(QString(begin), QString(end)));
  }
}

TEST_F(WorkTimeFunctionTest, ANullEndCountsToThePresentMomentAndIsNotDeterministic) {
  EXPECT_EQ(Value("DurationWorkTime('2024-01-10 09:00:00', NULL)").second,
            QString::number(3 * 3600));
  // Only the clock moves between two equal queries, from 12:00 to 15:00, and the result grows from
  // 10800 to 21600 seconds.
  SetClock(std::make_shared<TFixedClock>(EncodeDateTime(2024, 1, 10, 15, 0, 0, 0)));
  EXPECT_EQ(Value("DurationWorkTime('2024-01-10 09:00:00', NULL)").second,
            QString::number(6 * 3600));

  FConnection.Exec("CREATE TABLE t (a TEXT, b TEXT)");
  // SQLite accepts only deterministic functions in an index, so creating one shows how each
  // function was registered.
  EXPECT_NO_THROW(FConnection.Exec("CREATE INDEX plain ON t(StripTags(a))"));
  EXPECT_THROW(FConnection.Exec("CREATE INDEX worked ON t(DurationWorkTime(a, b))"), ESQLiteError);
}

TEST_F(SQLFunctionsTest, ACallbackFailureFailsTheStatement) {
  // The test needs both settings and calculator absent, so that the function has no calendar to
  // work with.
  ASSERT_EQ(Settings(), nullptr);
  const auto previous = SetWorkTimeCalculator(nullptr);
  try {
    // The exception raised in the function has to pass through SQLite as an error of the statement
    // and come out with its message intact.
    Value("DurationWorkTime('2024-01-10 09:00:00', '2024-01-10 10:00:00')");
    ADD_FAILURE() << "no error";
  } catch (const ESQLiteError& e) {
    EXPECT_TRUE(e.Message().contains("the working calendar is not loaded"))
        << e.Message().toStdString();
  }
  EXPECT_EQ(WorkTimeCalculator(), nullptr) << "a failed creation installs nothing";
  SetWorkTimeCalculator(previous);
}

TEST_F(SQLFunctionsTest, RegisteredFunctionsReachConnectionsOpenedLater) {
  TSQLiteFuncManager::RegisterFunction("Twice", 1,
                                       [](const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
                                         AResult.SetInt64(2 * AArgs.Int64(0));
                                       });
  TSQLiteFuncManager::RegisterFunction("TWICE", 1,
                                       [](const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
                                         AResult.SetInt64(3 * AArgs.Int64(0));
                                       });
  RegisterFunctions();
  // A new connection is needed, as the fixture's own was opened before these registrations.
  TSQLiteConnection later;
  later.Open(FDir.filePath("later.sdb"));
  TSQLiteStatement query(later, "SELECT twice(7), StripTags('<p>x')");
  ASSERT_TRUE(query.Step());
  // 3 * 7, not 2 * 7. The two names differ in case yet count as one function.
  EXPECT_EQ(query.ColumnInt64(0), 21) << "the later registration replaces the earlier one";
  EXPECT_EQ(query.ColumnText(1), "x");
}
