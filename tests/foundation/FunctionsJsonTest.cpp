/*
 * Checks the JSON helpers that read by path, convert values, and edit or flatten objects and
 * arrays. Most path lookups share one constant reply, while the editing cases build their own
 * documents. The helpers come in strict forms that raise, trying forms that return false, and
 * forms with a default, and the cases pin which input each of them accepts. Member order matters
 * throughout, since first, last, replaced and flattened members are compared by position.
 */
#include "ovDateUtils.h"
#include "ovFunctions.h"

#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The big member is the largest signed 64-bit value, which a detour through double would not keep
// exactly.
const TJson Reply = TJson::parse(R"({
  "result": {
    "items": [{"id": 7, "name": "Ann", "tags": ["a", "b"]}, {"id": "8", "name": null}],
    "total": 2, "ok": true, "rate": 1.5, "big": 9223372036854775807
  },
  "list": [[1, 2], [3]]
})");

// An empty path finds the document itself. Indexes need closed brackets with a number inside, so
// "items.0" and "items[x]" find nothing, and an empty segment such as "result..total" fails too. A
// null member exists but has no text.
TEST(FunctionsJson, PathsFindValues) {
  const struct {
    QString Path;
    bool Exists;
    bool IsText;
    QString Text;
  } cases[] = {
      {"", true, false, ""},
      {"result.total", true, true, "2"},
      {"result.rate", true, true, "1.5"},
      {"result.items[0].name", true, true, "Ann"},
      {"result.items[0].tags[1]", true, true, "b"},
      {"result.items[1].id", true, true, "8"},
      {"result.items[1].name", true, false, ""}, // null
      {"result.ok", true, false, ""},
      {"result.items", true, false, ""},
      {"list[1][0]", true, true, "3"},
      {"result.items[2]", false, false, ""},
      {"result.items[0].missing", false, false, ""},
      {"result.items.0", false, false, ""},
      {"result.items[x]", false, false, ""},
      {"result.items[0", false, false, ""},
      {"result..total", false, false, ""},
      {"result.total.", false, false, ""},
      {"missing", false, false, ""},
  };
  for (const auto& c : cases) {
    const TJson* found = nullptr;
    EXPECT_EQ(JsonTryGetValue(Reply, c.Path, found), c.Exists) << c.Path.toStdString();
    EXPECT_EQ(found != nullptr, c.Exists) << c.Path.toStdString();
    // The old content shows that a failed read also clears the output.
    QString text = QStringLiteral("stale");
    EXPECT_EQ(JsonTryGetStr(Reply, c.Path, text), c.IsText) << c.Path.toStdString();
    EXPECT_EQ(text, c.Text) << c.Path.toStdString();
  }
}

TEST(FunctionsJson, TypedGettersConvertOrRaise) {
  EXPECT_EQ(JsonGetInt64(Reply, "result.big"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(JsonGetInt64(Reply, "result.items[0].id"), 7);
  EXPECT_TRUE(JsonGetBool(Reply, "result.ok"));
  EXPECT_EQ(JsonGetStr(Reply, "result.items[0].name"), QStringLiteral("Ann"));
  EXPECT_EQ(JsonGetArray(Reply, "result.items").size(), 2u);
  EXPECT_EQ(JsonGetObject(Reply, "result.items[0]").at("name"), "Ann");

  // The path getters convert strictly: the string "8" is no Int64 and 1.5 is not rounded. Messages
  // name the actual and the wanted kind, or the path when nothing is found.
  const struct {
    std::function<void()> Call;
    QString Message;
  } failures[] = {
      {[] { JsonGetInt64(Reply, "result.items[1].id"); },
       "Conversion from string to Int64 is not supported"},
      {[] { JsonGetInt64(Reply, "result.rate"); },
       "Conversion from number to Int64 is not supported"},
      {[] { JsonGetBool(Reply, "result.total"); },
       "Conversion from number to boolean is not supported"},
      {[] { JsonGetStr(Reply, "result.ok"); },
       "Conversion from boolean to string is not supported"},
      {[] { JsonGetArray(Reply, "result"); }, "Conversion from object to array is not supported"},
      {[] { JsonGetObject(Reply, "list"); }, "Conversion from array to object is not supported"},
      {[] { JsonGetStr(Reply, "result.none"); }, "Value 'result.none' not found"},
  };
  for (const auto& failure : failures) {
    try {
      failure.Call();
      // This records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error: " << failure.Message.toStdString();
    } catch (const EJSONException& e) {
      EXPECT_EQ(e.Message(), failure.Message);
    }
  }
}

// The default stands in for a missing or null value only. A number is turned into text, and an
// object still raises.
TEST(FunctionsJson, StrDefAnswersTheDefaultForMissingAndNull) {
  EXPECT_EQ(JsonGetStrDef(Reply, "result.items[1].name", "-"), QStringLiteral("-"));
  EXPECT_EQ(JsonGetStrDef(Reply, "result.none", "-"), QStringLiteral("-"));
  EXPECT_EQ(JsonGetStrDef(Reply, "result.total", "-"), QStringLiteral("2"));
  EXPECT_THROW(JsonGetStrDef(Reply, "result", "-"), EJSONException);
}

TEST(FunctionsJson, TryGetArray) {
  const TJson* array = nullptr;
  EXPECT_TRUE(JsonTryGetArray(Reply, "result.items", array));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->size(), 2u);
  EXPECT_FALSE(JsonTryGetArray(Reply, "result.total", array));
  EXPECT_FALSE(JsonTryGetArray(Reply, "result.none", array));
}

// Only a JSON true counts as true; the text "true", the number 1 and null do not.
TEST(FunctionsJson, ValueConversions) {
  EXPECT_TRUE(JsonAsBool(TJson(true)));
  for (const TJson& notTrue : {TJson(false), TJson("true"), TJson(1), TJson()})
    EXPECT_FALSE(JsonAsBool(notTrue)) << notTrue.dump();

  // Unlike the Int64 path getter, this conversion takes numeric strings, and also a floating value
  // without a fraction, such as 5.0.
  const struct {
    TJson Value;
    int Expected;
  } ints[] = {{7, 7}, {-3, -3}, {"8", 8}, {"-12", -12}, {5.0, 5}};
  for (const auto& c : ints)
    EXPECT_EQ(JsonAsInt(c.Value), c.Expected) << c.Value.dump();
  // 3e10 is whole but exceeds the 32-bit limit of 2147483647.
  for (const TJson& bad : {TJson("abc"), TJson(1.5), TJson(true), TJson(), TJson(3e10)})
    EXPECT_THROW(JsonAsInt(bad), EConvertError) << bad.dump();

  EXPECT_DOUBLE_EQ(JsonAsFloat(TJson(1.5)), 1.5);
  EXPECT_DOUBLE_EQ(JsonAsFloat(TJson(2)), 2.0);
  EXPECT_THROW(JsonAsFloat(TJson("1.5")), EJSONException);

  EXPECT_TRUE(JsonIsBool(TJson(false)));
  EXPECT_TRUE(JsonIsNumber(TJson(0.5)));
  EXPECT_FALSE(JsonIsNumber(TJson("0.5")));
  EXPECT_TRUE(JsonIsObject(TJson::object()));
  EXPECT_FALSE(JsonIsObject(TJson::array()));
}

// Integers are read as Unix seconds and fractional numbers as days counted from 1899-12-30. So
// 1614939630 is 10:20:30 on 5 March 2021, and 44260.5 is noon of that day. Text with an offset is
// brought to UTC: 13:20:30+03:00 gives 10:20:30.
TEST(FunctionsJson, DateTimes) {
  const TDateTime moment = EncodeDateTime(2021, 3, 5, 10, 20, 30, 0);
  const QString userText = DateTimeToStr(moment, UserFormatSettings());
  const struct {
    TJson Value;
    bool Converts;
    TDateTime Expected;
  } cases[] = {
      {1614939630, true, moment}, // Unix seconds, UTC
      {1614939630000, false, 0},  // milliseconds: beyond the year 9999
      {std::numeric_limits<int64_t>::max(), false, 0},
      {44260.5, true, EncodeDateTime(2021, 3, 5, 12, 0, 0, 0)},
      {0, false, 0},
      {-5, false, 0},
      {-44260.5, false, 0},
      {userText.toStdString(), true, moment},
      {"2021-03-05T10:20:30.000Z", true, moment},
      {"2021-03-05T13:20:30+03:00", true, moment},
      {"2021-03-05T10:20:30", true, moment},
      {"", false, 0},
      {"not a date", false, 0},
      {true, false, 0},
      {TJson(), false, 0},
      {TJson::object(), false, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 proves that a failed conversion sets the result to 0.
    TDateTime result = -1;
    EXPECT_EQ(TryJsonToDateTime(c.Value, result), c.Converts) << c.Value.dump();
    // The tolerance is in days: 1e-9 of a day is about 86 microseconds.
    EXPECT_NEAR(result, c.Expected, 1e-9) << c.Value.dump();
    EXPECT_NEAR(JsonAsDateTime(c.Value), c.Expected, 1e-9) << c.Value.dump();
  }
}

TEST(FunctionsJson, NumbersUseAPointWhateverTheLocale) {
  // The returned pointer may refer to storage that the next setlocale call overwrites, so the name
  // is copied into a string.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ||
              std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
      << "a locale with a decimal comma (package locales-all)";
  const TJson value = TJson::parse(R"({"sum": 1234.5})");
  const QString text = JsonGetStr(value, "sum");
  const double sum = JsonAsFloat(value.at("sum"));
  // The numeric locale belongs to the whole process. It is restored before the results are
  // compared, so neither the checks nor later tests run under the comma locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_DOUBLE_EQ(sum, 1234.5);
  EXPECT_EQ(text, QStringLiteral("1234.5"));
}

// The keys are deliberately out of alphabetical order: first and last follow the document, not a
// sorted map. Empty containers have no first or last element and raise, and so does asking about
// the wrong container kind.
TEST(FunctionsJson, PairsAndItemsKeepTheirOrder) {
  const TJson object = TJson::parse(R"({"z": 1, "a": 2, "m": 3})");
  EXPECT_EQ(JsonFirstPair(object).key(), "z");
  EXPECT_EQ(JsonLastPair(object).key(), "m");
  EXPECT_EQ(JsonLastPair(object).value(), 3);
  EXPECT_FALSE(JsonObjectIsEmpty(object));
  EXPECT_TRUE(JsonObjectIsEmpty(TJson::object()));
  EXPECT_THROW(JsonFirstPair(TJson::object()), EJSONException);
  EXPECT_THROW(JsonObjectIsEmpty(TJson::array()), EJSONException);

  const TJson array = TJson::parse("[10, 20, 30]");
  EXPECT_EQ(JsonFirstItem(array), 10);
  EXPECT_EQ(JsonLastItem(array), 30);
  EXPECT_TRUE(JsonArrayIsEmpty(TJson::array()));
  EXPECT_THROW(JsonLastItem(TJson::array()), EJSONException);
  EXPECT_THROW(JsonArrayIsEmpty(TJson::object()), EJSONException);
}

// A separator is added only once the result has text. So an empty object at the start leaves no
// trace, while a later one adds a bare comma: {}, x, {} gives "x,". A boolean counts as empty
// text, hence "a,,c".
TEST(FunctionsJson, ArrayJoin) {
  const struct {
    const char* Array;
    QString Expected;
  } cases[] = {
      {R"([{}, {"n": "x"}, {}])", "x,"},
      {R"([{"n": 1}, {"n": "two"}, {"n": 3}])", "1,two,3"},
      {R"([{}, {"n": "a"}, {"n": "b"}])", "a,b"},
      {R"([{"n": "a"}, {"n": true}, {"n": "c"}])", "a,,c"},
      {"[]", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JsonArrayJoin(TJson::parse(c.Array), "n", ","), c.Expected) << c.Array;
}

TEST(FunctionsJson, SetReplacesInPlaceOrAppends) {
  TJson object = TJson::parse(R"({"name": "Ann", "id": 1})");
  JsonSetStr(object, "name", QStringLiteral("Боб"));
  JsonSetValue(object, "extra", TJson::array({1}));
  // The replaced name keeps its first place and the new key goes to the end.
  EXPECT_EQ(object.dump(), R"({"name":"Боб","id":1,"extra":[1]})");
  TJson array = TJson::array();
  EXPECT_THROW(JsonSetStr(array, "x", "y"), EJSONException);
}

TEST(FunctionsJson, ObjectValuesToArray) {
  const TJson object = TJson::parse(R"({"b": {"i": 1}, "a": {"i": 2}})");
  // Values follow the order of the members, b before a, and the keys are dropped. A member that is
  // not an object makes the whole call raise.
  EXPECT_EQ(JsonObjectValuesToArray(object).dump(), R"([{"i":1},{"i":2}])");
  EXPECT_THROW(JsonObjectValuesToArray(TJson::parse(R"({"a": {}, "b": 5})")), EJSONException);
}

} // namespace
