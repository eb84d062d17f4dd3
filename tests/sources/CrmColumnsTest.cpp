/*
 * Checks how the column classes turn a JSON value into the value stored in SQLite, and which name,
 * path and SQL type they report. The conversion cases sit in one table: for each a new column is
 * made, the JSON text is parsed and handed to JSONArrToSQL with a time shift, and the result is
 * compared by type as well as by content. So integer 1, real 1 and text '1' count as different
 * results.
 */
#include "CrmColumns.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A column class named after its column.
class Tcphone_number : public TcString {};

// Make is a factory, so the loop builds the column only when its case runs. ShiftMinutes comes
// last with a default, which lets cases without a shift leave it out.
struct TColumnCase {
  const char* Label;
  std::function<std::unique_ptr<TcColumn>()> Make;
  const char* Json;
  TSQLiteValue Expected;
  int32_t ShiftMinutes = 0;
};

template <typename C> std::function<std::unique_ptr<TcColumn>()> Column() {
  return [] { return std::make_unique<C>(); };
}

// Names the stored type along with the value, because a failure is often a right value of the
// wrong type.
std::string Describe(const TSQLiteValue& AValue) {
  if (std::holds_alternative<std::monostate>(AValue))
    return "NULL";
  if (const auto* integer = std::get_if<int64_t>(&AValue))
    return "integer " + std::to_string(*integer);
  if (const auto* real = std::get_if<double>(&AValue))
    return "real " + std::to_string(*real);
  // Text is what remains after the three checks; should the variant gain another alternative,
  // std::get would throw here.
  return "text '" + std::get<QString>(AValue).toStdString() + "'";
}

} // namespace

// Unreadable input differs by class: TcInteger gives 0 where TcDouble and the dates give NULL, and
// JSON null gives NULL for the scalar columns tested with it. In an array a separator follows an
// object unless it stands last, while a null adds nothing. The first array case is thus "ab|",
// then "|" for the object without a name, nothing for the null, and the last name.
TEST(CrmColumns, StoredValueOfEveryKindOfJsonValue) {
  // The large numbers sit on limits. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // an id must not pass through one. 9223372036854775808 is one more than the largest int64_t.
  // 253402300800 is the first second of the year 10000.
  const TColumnCase cases[] = {
      {"plain number", Column<TcColumn>(), "12.5", QString("12.5")},
      {"plain string with a quote", Column<TcColumn>(), R"("say \"hi\"")", QString(R"(say "hi")")},
      {"plain single blank", Column<TcColumn>(), R"(" ")", QString()},
      {"plain true", Column<TcColumn>(), "true", int64_t(1)},
      {"plain null", Column<TcColumn>(), "null", TSQLiteValue()},
      {"string cleaned", Column<TcString>(), R"("a\"b/c&d!№e")", QString("ab c and de")},
      {"string of a number", Column<TcString>(), "42", QString("42")},
      {"string null", Column<TcString>(), "null", TSQLiteValue()},
      {"double number", Column<TcDouble>(), "3", 3.0},
      {"double text of a number", Column<TcDouble>(), R"("-2.5e1")", -25.0},
      {"double text", Column<TcDouble>(), R"("abc")", TSQLiteValue()},
      {"double Boolean", Column<TcDouble>(), "true", TSQLiteValue()},
      {"integer negative", Column<TcInteger>(), "-5", int64_t(0)},
      {"integer with letters", Column<TcInteger>(), R"("12a")", int64_t(0)},
      {"integer text", Column<TcInteger>(), R"("12")", int64_t(12)},
      {"integer fraction", Column<TcInteger>(), "5.5", int64_t(0)},
      {"integer above 2^31", Column<TcInteger>(), "3000000000", int64_t(3000000000)},
      {"integer above 2^63", Column<TcInteger>(), "9223372036854775808", int64_t(0)},
      {"integer null", Column<TcInteger>(), "null", TSQLiteValue()},
      {"id above 2^53", Column<TcID>(), "9007199254740993", int64_t(9007199254740993)},
      {"text id composite", Column<TcIDString>(), R"("12_7")", QString("12_7")},
      {"text id number", Column<TcIDString>(), "4294967296", QString("4294967296")},
      {"text id leading zero", Column<TcIDString>(), R"("007")", QString("007")},
      {"event id", Column<TcIDEvents>(), R"("ev/1")", QString("ev 1")},
      {"second event id", Column<TcIDEvents2>(), "15", QString("15-2")},
      {"date-time text", Column<TcDateTime>(), R"("2024-01-02 10:00:00")",
       QString("2024-01-02 10:00:00")},
      {"date without time", Column<TcDateTime>(), R"("2024-01-02")", TSQLiteValue()},
      {"Unix zero", Column<TcDateTimeUnix>(), "0", TSQLiteValue()},
      {"Unix seconds", Column<TcDateTimeUnix>(), "1700000000", QString("2023-11-14 22:13:20")},
      {"Unix seconds as text", Column<TcDateTimeUnix>(), R"("86400")",
       QString("1970-01-02 00:00:00")},
      {"Unix seconds shifted 3 hours", Column<TcDateTimeUnix>(), "1000",
       QString("1970-01-01 03:16:40"), 180},
      {"Unix seconds shifted before 1970", Column<TcDateTimeUnix>(), "1000", TSQLiteValue(), -60},
      {"Unix seconds after the year 9999", Column<TcDateTimeUnix>(), "253402300800",
       TSQLiteValue()},
      {"Unix seconds overflowing", Column<TcDateTimeUnix>(), "9223372036854775807", TSQLiteValue(),
       60},
      {"Unix fraction", Column<TcDateTimeUnix>(), "1000.5", TSQLiteValue()},
      {"Boolean TRUE", Column<TcBoolean>(), R"("TRUE")", int64_t(1)},
      {"Boolean 1", Column<TcBoolean>(), "1", int64_t(1)},
      {"Boolean yes", Column<TcBoolean>(), R"("yes")", int64_t(0)},
      {"Boolean null", Column<TcBoolean>(), "null", TSQLiteValue()},
      {"array of names", Column<TcArray>(),
       R"j([{"name":"a(b)"},{"id":1},null,{"name":"c/d & #e"}])j", QString("ab||cd  and  e")},
      {"array ending in null", Column<TcArray>(), R"([{"name":"x"},null])", QString("x|")},
      {"array expected", Column<TcArray>(), R"({"name":"x"})", QString()},
  };
  for (const TColumnCase& c : cases) {
    TJsonLoadContext context;
    // The shift is added to the Unix time: 1000 seconds are 00:16:40, and 180 minutes make it
    // 03:16:40. With -60 minutes the sum is -2600, before 1970, and the result is NULL. The
    // largest int64_t plus an hour must end as NULL too, without overflowing.
    context.TimeShiftMinutes = c.ShiftMinutes;
    const TSQLiteValue value = c.Make()->JSONArrToSQL(TJson::parse(c.Json), context);
    EXPECT_EQ(value, c.Expected) << c.Label << ": " << Describe(value);
  }
}

// The & is character 4000 and so survives the cut, then grows to " and ", which makes the stored
// text 4004 characters long. The limit therefore holds for the input, not for the result. Cleaning
// first would leave only the blank after the x's.
TEST(CrmColumns, TextIsCutToFourThousandCharactersBeforeCleaning) {
  const TSQLiteValue value =
      TcString().JSONArrToSQL(TJson(std::string(3999, 'x') + "&" + std::string(1000, 'y')), {});
  EXPECT_EQ(value, TSQLiteValue(QString(3999, u'x') + " and "));
  EXPECT_EQ(std::get<QString>(TcString().JSONArrToSQL(TJson(std::string(5000, 'z')), {})).size(),
            4000);
}

// Without a name of its own a column uses its class name less the leading Tc. A name passed to the
// constructor is lowered for the JSON path only. Path and title can be replaced afterwards, while
// the alias stays with the name.
TEST(CrmColumns, NamesAndPathsDefaultToTheClassName) {
  Tcphone_number named;
  EXPECT_EQ(named.Name(), "phone_number");
  EXPECT_EQ(named.JSonPath(), "phone_number");
  EXPECT_EQ(named.Title(), "phone_number");
  EXPECT_EQ(named.Alias(), "phone_number");

  TcColumn column("Created_By");
  EXPECT_EQ(column.JSonPath(), "created_by");
  column.SetJSonPath("author.id");
  column.SetTitle("Author");
  EXPECT_EQ(column.JSonPath(), "author.id");
  EXPECT_EQ(column.Title(), "Author");
  EXPECT_EQ(column.Alias(), "Created_By");
}

TEST(CrmColumns, SqlTypes) {
  // A plain array, since unique_ptr cannot be copied and a vector filled from a braced list would
  // need copies.
  const std::pair<std::unique_ptr<TcColumn>, QString> cases[] = {
      {std::make_unique<TcColumn>(), "TEXT"},
      {std::make_unique<TcString>(), "TEXT"},
      {std::make_unique<TcDouble>(), "REAL"},
      {std::make_unique<TcInteger>(), "INTEGER"},
      {std::make_unique<TcIDBase>(), "INTEGER"},
      {std::make_unique<TcID>(), "INTEGER PRIMARY KEY"},
      {std::make_unique<TcIDString>(), "TEXT PRIMARY KEY"},
      {std::make_unique<TcIDEvents>(), "TEXT PRIMARY KEY"},
      {std::make_unique<TcIDEvents2>(), "TEXT PRIMARY KEY"},
      {std::make_unique<TcDateTime>(), "DATETIME"},
      {std::make_unique<TcDateTimeUnix>(), "DATETIME"},
      {std::make_unique<TcBoolean>(), "BOOLEAN"},
      {std::make_unique<TcArray>(), "TEXT"},
  };
  for (const auto& [column, type] : cases)
    EXPECT_EQ(column->SQLType(), type) << type.toStdString();
}
