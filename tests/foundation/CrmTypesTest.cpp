/*
 * Tests the basic CRM types: column labels parsed into table, field and kind, statuses ordered by
 * sort, report bundles with their titles and XML form, stage semantics read from JSON, and
 * translated field titles. Most tests run a table of inputs against expected results, with the
 * input printed on failure. Those that need translated texts install a translation as a local
 * object, and the calls made with translation switched off must ignore it.
 */
#include "CrmTypes.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {

struct TLabelCase {
  QString Label;
  TFieldType Type;
  QString Table;
  QString Field;
};

TCrmStatus Status(int64_t id, int32_t sort) {
  TCrmStatus status;
  status.Id = id;
  status.Sort = sort;
  return status;
}

} // namespace

TEST(CrmTypes, ColumnLabelsGiveTableFieldAndKind) {
  // The first # ends the name and the rest is the kind, trimmed and matched without regard to
  // case, so "a#b#ftMoney" has the unknown kind "b#ftMoney". The first colon ends the table, so
  // "Contacts:NAME:LAST" gives the field NAME:LAST. A colon with nothing after it does not split:
  // "Deals:" stays whole as the field, while ":ID" gives an empty table and the field ID.
  const TLabelCase cases[] = {
      {"Deals:TITLE #ftString", TFieldType::ftString, "Deals", "TITLE"},
      {"Amount #ftMoney", TFieldType::ftMoney, "", "Amount"},
      {"Amount #ftNoSuchKind", TFieldType::ftUnknown, "", "Amount"},
      {"Amount #", TFieldType::ftUnknown, "", "Amount"},
      {"Amount", TFieldType::ftUnknown, "", "Amount"},
      {" Deals:STAGE_ID  #ftstages ", TFieldType::ftStages, "Deals", "STAGE_ID"},
      {"Stage # ftFunnel", TFieldType::ftFunnel, "", "Stage"},
      {"a#b#ftMoney", TFieldType::ftUnknown, "", "a"},
      {"Contacts:NAME:LAST", TFieldType::ftUnknown, "Contacts", "NAME:LAST"},
      {"Deals:", TFieldType::ftUnknown, "", "Deals:"},
      {":ID #ftIndex", TFieldType::ftIndex, "", "ID"},
      {"Сделки:Сумма #ftMoney", TFieldType::ftMoney, "Сделки", "Сумма"},
      {"", TFieldType::ftUnknown, "", ""},
  };
  for (const TLabelCase& c : cases) {
    // The outputs start with wrong values, so a case passes only if the parser overwrites them,
    // even when the label has no table or kind.
    TFieldType type = TFieldType::ftBoolean;
    QString table = QStringLiteral("stale");
    QString field;
    ParseColumnLabel(c.Label, type, table, field);
    EXPECT_EQ(type, c.Type) << c.Label.toStdString();
    EXPECT_EQ(table, c.Table) << c.Label.toStdString();
    EXPECT_EQ(field, c.Field) << c.Label.toStdString();
  }
}

TEST(CrmTypes, NextBySortTakesTheSmallestGreaterSortAndTheSmallestIdOfTies) {
  TCrmStatusDictionary statuses;
  // Added out of order, with ids 7 and 3 sharing sort 20, so that neither insertion order nor id
  // order gives the right answer by chance.
  statuses.AddOrSetValue(Status(7, 20));
  statuses.AddOrSetValue(Status(9, 30));
  statuses.AddOrSetValue(Status(3, 20));
  statuses.AddOrSetValue(Status(5, 10));

  const TCrmStatus* status = nullptr;
  ASSERT_TRUE(statuses.NextBySort(0, status));
  EXPECT_EQ(status->Id, 5);
  ASSERT_TRUE(statuses.NextBySort(10, status));
  EXPECT_EQ(status->Id, 3);
  // The given sort need not belong to a status: after 15 comes 20, where id 3 beats id 7.
  ASSERT_TRUE(statuses.NextBySort(15, status));
  EXPECT_EQ(status->Id, 3);
  // Strictly greater is required, so stepping on from 20 goes to 30 and id 7, the other status
  // with sort 20, is never visited.
  ASSERT_TRUE(statuses.NextBySort(20, status));
  EXPECT_EQ(status->Id, 9);
  // Past the last status the call returns false and also resets the pointer, which still held id
  // 9.
  EXPECT_FALSE(statuses.NextBySort(30, status));
  EXPECT_EQ(status, nullptr);
  EXPECT_FALSE(TCrmStatusDictionary().NextBySort(-1, status));
}

TEST(CrmTypes, StatusesAreKeptByIdAndReplaced) {
  TCrmStatusDictionary statuses;
  statuses.AddOrSetValue(Status(4, 10)).Caption = QStringLiteral("Новая");
  // The second status with id 4 replaces the whole record rather than merging into it, so the
  // caption set through the returned reference is gone.
  statuses.AddOrSetValue(Status(4, 50));
  ASSERT_EQ(statuses.Count(), 1);
  EXPECT_EQ(statuses.Find(4)->Sort, 50);
  EXPECT_EQ(statuses.Find(4)->Caption, "");
  EXPECT_EQ(statuses.Find(5), nullptr);
  EXPECT_EQ(TCrmStatus::SafeGetSort(statuses.Find(4)), 50);
  // A missing status is passed on as a null pointer and counts as sort 0.
  EXPECT_EQ(TCrmStatus::SafeGetSort(statuses.Find(5)), 0);
}

TEST(CrmTypes, UnsupportedBundleNamesItsThreeValues) {
  // Create fills the omitted sub-entity with Void and the specification with Plain.
  const ENotSupported error(TovEntityBundle::Create(TovEntityType::Tasks));
  EXPECT_EQ(error.Message(), "TovEntityBundle is not supported : (Tasks, Void, Plain)");
  EXPECT_EQ(error.ClassName(), "ENotSupported");
}

TEST(CrmTypes, ReportTitlesLeaveOutVoidAndPlain) {
  using E = TovEntityType;
  using S = TovReportSpecification;
  // Void and Plain parts are dropped from the title, but a Void main entity empties all of it,
  // whatever the other two say.
  const std::pair<TovEntityBundle, QString> cases[] = {
      {{E::Deals, E::Void, S::Plain}, "Deals"},
      {{E::EventsAmoStyle, E::Deals, S::StatusesClosed}, "EventsAmoStyle Deals StatusesClosed"},
      {{E::Leads, E::Void, S::StatusesClosed}, "Leads StatusesClosed"},
      {{E::Void, E::Deals, S::StatusesClosed}, ""},
  };
  for (const auto& [bundle, title] : cases)
    EXPECT_EQ(bundle.GetReportTitle(false), title);

  const TScopedTranslation russian(QStringLiteral("Русский"),
                                   QStringLiteral("Deals=Сделки\nEventsAmoStyle=События\n"));
  // Each word of the title is translated on its own and the results are joined with a space.
  EXPECT_EQ(TovEntityBundle::Create(TovEntityType::EventsAmoStyle, TovEntityType::Deals)
                .GetReportTitle(true),
            "События Сделки");
  EXPECT_EQ(TovEntityBundle::Create(TovEntityType::Deals).GetReportTitle(false), "Deals");
  // The exception message keeps the enumerator names even while a translation is installed.
  EXPECT_EQ(ENotSupported(TovEntityBundle::Create(TovEntityType::Deals)).Message(),
            "TovEntityBundle is not supported : (Deals, Void, Plain)");
}

TEST(CrmTypes, BundleFromNodeAttributes) {
  QDomDocument document;
  ASSERT_TRUE(document.setContent(QStringLiteral(
      R"(<Reports><Report EntityType="EventsAmoStyle" SubEntityType="Deals" BundleSpecification="Closed"/>)"
      R"(<Report EntityType="leads" BundleSpecification="StatusesClosed"/><Report/></Reports>)")));
  const QDomElement first = document.documentElement().firstChildElement();
  const QDomElement second = first.nextSiblingElement();
  // "Closed" names no specification, so the bundle falls back to Plain.
  EXPECT_EQ(TovEntityBundle::FromNodeAttributes(first),
            TovEntityBundle::Create(TovEntityType::EventsAmoStyle, TovEntityType::Deals));
  // Entity names are read without regard to case: "leads" gives Leads, and the absent sub-entity
  // becomes Void.
  EXPECT_EQ(TovEntityBundle::FromNodeAttributes(second),
            TovEntityBundle::Create(TovEntityType::Leads, TovEntityType::Void,
                                    TovReportSpecification::StatusesClosed));
  // A node with no attributes gives the default bundle instead of raising.
  EXPECT_EQ(TovEntityBundle::FromNodeAttributes(second.nextSiblingElement()), TovEntityBundle());
}

TEST(CrmTypes, EnumerationTexts) {
  EXPECT_EQ(EnumToString(TovEntityType::StatusesBitrix, false), "StatusesBitrix");
  // Values cast from 10 and 2 give an empty text rather than an error, with translation on or off.
  EXPECT_EQ(EnumToString(TovEntityType(10), false), "");
  EXPECT_EQ(EnumToString(TovReportSpecification(2), true), "");
  EXPECT_EQ(EnumName(TB24Semantics::apology), "apology");
}

TEST(CrmTypes, StatSemanticsFromExtra) {
  // Only a known word under EXTRA.SEMANTICS counts. An unknown word, a null, an EXTRA that is not
  // an object, or a root that is an array or null falls back to process.
  const std::pair<const char*, TB24Semantics> cases[] = {
      {R"({"EXTRA": {"SEMANTICS": "success"}})", TB24Semantics::success},
      {R"({"EXTRA": {"SEMANTICS": "failure", "COLOR": "#FF0000"}})", TB24Semantics::failure},
      {R"({"EXTRA": {"SEMANTICS": "other"}})", TB24Semantics::process},
      {R"({"EXTRA": {"SEMANTICS": null}})", TB24Semantics::process},
      {R"({"EXTRA": "success"})", TB24Semantics::process},
      {R"({"SEMANTICS": "success"})", TB24Semantics::process},
      {R"(["success"])", TB24Semantics::process},
      {"null", TB24Semantics::process},
  };
  for (const auto& [json, semantics] : cases) {
    const TCrmStat stat = TCrmStat::Create(QStringLiteral("#39A8EF"), 40, TJson::parse(json),
                                           QStringLiteral("В работе"));
    EXPECT_EQ(stat.Semantics, semantics) << json;
    EXPECT_EQ(stat.Sort, 40);
    EXPECT_EQ(stat.Color, "#39A8EF");
    EXPECT_EQ(stat.Title, "В работе");
  }

  TCrmStatus status = Status(1, 70);
  status.Color = QStringLiteral("#00FF00");
  status.Completeness = TCrmStatusPhase::Won;
  const TCrmStat fromStatus = TCrmStat::FromCrmStatus(status);
  EXPECT_EQ(fromStatus.Sort, 70);
  EXPECT_EQ(fromStatus.Color, "#00FF00");
  // The status is Won, yet its phase is not turned into success: semantics made from a status stay
  // at process.
  EXPECT_EQ(fromStatus.Semantics, TB24Semantics::process);
  EXPECT_EQ(fromStatus.Title, "");
}

TEST(CrmTypes, FieldTitlesTranslatedWholeOrSplitIntoWords) {
  // With no translation to find, the name is split before its inner capital.
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("DealStage"), true), "Deal Stage");
  const TScopedTranslation russian(
      QStringLiteral("Русский"),
      QStringLiteral("Deal Stage=Стадия сделки\nAmount=Сумма\nOPPORTUNITY=Сумма сделки\n"));
  // The split form is the key that matches here, since the translation lists "Deal Stage" and not
  // "DealStage".
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("DealStage"), true), "Стадия сделки");
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("DealStage"), false), "DealStage");
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("Amount"), true), "Сумма");
  // A name in capitals is looked up whole, as it stands in the translation.
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("OPPORTUNITY"), true), "Сумма сделки");
  // No entry exists in either form, so the split words are shown untranslated.
  EXPECT_EQ(TranslateFieldTitle(QStringLiteral("ClosedDate"), true), "Closed Date");
}
