/*
 * Tests a user-field column, which turns a record's raw value into display text, and the
 * dictionary that owns such columns by key. The column holds raw values by record id and display
 * texts by raw value, so a lookup goes from id to value to text. The dictionary enumerates its
 * columns in the order their keys were added.
 */
#include "ColumnsDictionary.h"

#include <gtest/gtest.h>

TEST(ColumnsDictionary, DisplayValuesOfRecords) {
  TUserFieldColumn column(QStringLiteral("ufCrm5"), QStringLiteral("UF_CRM_5"));
  column.Values.insert(10, QStringLiteral("44"));
  column.Values.insert(11, QStringLiteral("45"));
  // No display texts are loaded yet, so the raw value itself comes back; record 12 has no value
  // and gives an empty text.
  EXPECT_EQ(column.GetDisplayValue(10), "44");
  EXPECT_EQ(column.GetDisplayValue(12), "");
  column.JsonToDisplayValues(TJson::parse(R"({"44": "Москва", "46": 3})"));
  EXPECT_EQ(column.GetDisplayValue(10), "Москва");
  EXPECT_EQ(column.GetDisplayValue(11), "") << "a value without display text";
  EXPECT_EQ(column.DisplayValues.value(QStringLiteral("46")), "3");
  EXPECT_EQ(column.Path(), "UF_CRM_5");
  column.Table = QStringLiteral("DealUserFields");
  EXPECT_EQ(column.Path(), "DealUserFields:UF_CRM_5");
}

TEST(ColumnsDictionary, DisplayValuesOnlyFromObjectsAndNeverTwice) {
  TUserFieldColumn column;
  column.JsonToDisplayValues(TJson::parse(R"(["44", "45"])"));
  column.JsonToDisplayValues(TJson());
  EXPECT_TRUE(column.DisplayValues.isEmpty());
  column.JsonToDisplayValues(TJson::parse(R"({"1": "One"})"));
  // Key 1 is already present, so the call raises, and the size of 1 below shows that key 2 of the
  // same object was not kept either.
  EXPECT_THROW(column.JsonToDisplayValues(TJson::parse(R"({"2": "Two", "1": "Again"})")),
               Exception);
  EXPECT_EQ(column.DisplayValues.size(), 1);
  EXPECT_EQ(column.DisplayValues.value(QStringLiteral("1")), "One");
}

TEST(ColumnsDictionary, KeysEnumerateInTheOrderAdded) {
  TColumnsDictionary columns;
  for (const char* key : {"zeta", "alpha", "mid"})
    columns.Add(QString::fromLatin1(key),
                std::make_unique<TUserFieldColumn>(QString(), QString::fromLatin1(key).toUpper()));
  // Replacing a column keeps its key's place: alpha stays second, now with NEW.
  columns.AddOrSetValue(QStringLiteral("alpha"),
                        std::make_unique<TUserFieldColumn>(QString(), QStringLiteral("NEW")));
  EXPECT_THROW(columns.Add(QStringLiteral("mid"), std::make_unique<TUserFieldColumn>()), Exception);
  QStringList order;
  for (const auto& item : columns)
    order << item.Key + u'=' + item.Column->Name;
  EXPECT_EQ(order, QStringList({"zeta=ZETA", "alpha=NEW", "mid=MID"}));
  EXPECT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns.Find(QStringLiteral("mid"))->Name, "MID");
  EXPECT_EQ(columns.Find(QStringLiteral("MID")), nullptr);
  columns.Clear();
  EXPECT_FALSE(columns.ContainsKey(QStringLiteral("zeta")));
}
