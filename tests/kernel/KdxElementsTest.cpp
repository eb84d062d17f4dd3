/*
 * Checks the elements of the project model in memory: names built from their members, lookup in
 * lists, references between elements, copying and translation. Some tests build elements by hand,
 * while others take them from the rich.kdx fixture. Copies are judged by Stored, which turns an
 * element into canonical XML text, so two elements count as equal when the file would hold the
 * same for both. The translation tests change the global strings, and their fixture puts these
 * back after each test.
 */
#include "KDXKdxFile.h"
#include "KDXTranslate.h"
#include "KdxTestSupport.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <gtest/gtest.h>

namespace {

// The XML an element is stored as.
std::string Stored(const TxmlBase& element) {
  // Each call saves into a fresh document, so nothing from an earlier element can slip into the
  // compared text.
  QDomDocument document = KdxNewDocument(QStringLiteral("XMLFile"));
  XmlSave(element, document.documentElement());
  return CanonicalTree(document.documentElement());
}

// The expected name is a fixed prefix, the rating type and the entity type: SCORING with DEAL
// gives CORVEXSCORINGDEAL, and the details name adds DETAILS to it. A rating type of None is
// spelled out inside the name, but an entity type of None makes both names empty whatever the
// rating type is.
TEST(KdxRatingTest, NameRating) {
  struct TCase {
    TEntityType Entity;
    TRatingType Rating;
    const char* Name;
    const char* Details;
  };
  const TCase cases[] = {
      {TEntityType::DEAL, TRatingType::SCORING, "CORVEXSCORINGDEAL", "CORVEXSCORINGDEALDETAILS"},
      {TEntityType::LEAD, TRatingType::QUALITY, "CORVEXQUALITYLEAD", "CORVEXQUALITYLEADDETAILS"},
      {TEntityType::COMPANY, TRatingType::ABC, "CORVEXABCCOMPANY", "CORVEXABCCOMPANYDETAILS"},
      {TEntityType::CONTACT, TRatingType::None, "CORVEXNoneCONTACT", "CORVEXNoneCONTACTDETAILS"},
      {TEntityType::None, TRatingType::SCORING, "", ""},
      {TEntityType::None, TRatingType::None, "", ""},
  };
  for (const TCase& c : cases) {
    TKDXRating rating;
    rating.EntityType = c.Entity;
    rating.RatingType = c.Rating;
    EXPECT_EQ(rating.NameRating(), c.Name);
    EXPECT_EQ(rating.NameRatingDetails(), c.Details);
  }
}

// Two corrections are covered. Each ₽ becomes the letter р, and a name that starts with a digit
// gets a leading underscore, so "1 ₽ per ₽" turns into "_1 р per р". A digit further on, as in
// "Average 2", changes nothing, and "_9" stays as it is, so correcting a corrected name does not
// add a second underscore.
TEST(KdxRatioTest, CorrectRatioName) {
  const std::pair<QString, QString> cases[] = {
      {"", ""},    {"Sum", "Sum"}, {"Sum, ₽", "Sum, р"},     {"1 ₽ per ₽", "_1 р per р"},
      {"9", "_9"}, {"_9", "_9"},   {"Average 2", "Average 2"},
  };
  for (const auto& [name, corrected] : cases)
    EXPECT_EQ(CorrectRatioName(name), corrected) << name.toStdString();
}

TEST(KdxRatioTest, ReferencesToFiltersAndRatios) {
  TKDXCustomRatios ratios;
  // A and B name filters that differ only in case. B refers to a ratio through Ratio1 and C
  // through Ratio2, so both members have to be searched for the reference to Count to be found.
  for (const auto& [name, filter, ratio1, ratio2] :
       {std::tuple{"A", "Big deals", "", ""}, std::tuple{"B", "big deals", "Sum", ""},
        std::tuple{"C", "", "", "Count"}}) {
    auto ratio = std::make_shared<TKDXRatio>();
    ratio->Name = name;
    ratio->Filter = filter;
    ratio->Ratio1 = ratio1;
    ratio->Ratio2 = ratio2;
    ratios.Add(ratio);
  }

  EXPECT_TRUE(ratios.HasReferenceToFilter("Big deals"));
  // Filter names are compared with their case: neither "Big deals" nor "big deals" matches this
  // spelling.
  EXPECT_FALSE(ratios.HasReferenceToFilter("BIG DEALS"));
  EXPECT_TRUE(ratios.HasReferenceToRatio("Sum"));
  EXPECT_TRUE(ratios.HasReferenceToRatio("Count"));
  // A is the name of a ratio in the list, but no ratio refers to it, and a ratio's own name is not
  // a reference.
  EXPECT_FALSE(ratios.HasReferenceToRatio("A"));

  // Renaming follows the same exact comparison, so the first ratio changes and the second keeps
  // "big deals".
  ratios.RenameFilter("Big deals", "Large deals");
  EXPECT_EQ(ratios.Elements(0)->Filter, "Large deals");
  EXPECT_EQ(ratios.Elements(1)->Filter, "big deals");
  EXPECT_FALSE(ratios.HasReferenceToFilter("Big deals"));
}

TEST(KdxFilterTest, DeleteEmptyParametersKeepsTheConditionsThatSaySomething) {
  TKDXFilter filter;
  // Sets the name and then applies one change, so a parameter differs from a new one only in what
  // its lambda touches.
  const auto add = [&](const char* name, auto&& change) {
    auto parameter = std::make_shared<TKDXParameter>();
    parameter->Name = name;
    change(*parameter);
    filter.Parameters()->Add(parameter);
  };
  add("empty", [](TKDXParameter&) {});
  add("condition", [](TKDXParameter& p) { p.Condition = TCondition::Equals; });
  // Values, the OR flag and a value date do not keep a parameter by themselves: without a
  // condition it is deleted like the untouched ones.
  add("value only", [](TKDXParameter& p) {
    p.Value = 5;
    p.ValueStr = "x";
    p.ORCondition = true;
    p.ValueDate = TValueDate::Now;
  });
  add("date range", [](TKDXParameter& p) { p.DateRange = TDateRange::Today; });
  add("segments", [](TKDXParameter& p) { p.Segments()->FromStringList({"A"}); });
  add("exclude", [](TKDXParameter& p) { p.Exclude = true; });
  add("empty include", [](TKDXParameter& p) { p.EmptyInclude = true; });
  // Empty parameters stand at both ends of the list, so the deletion has to handle the first and
  // last positions and leave the others in their order.
  add("empty too", [](TKDXParameter&) {});

  filter.DeleteEmptyParameters();
  EXPECT_EQ(Names(*filter.Parameters()),
            (QStringList{"condition", "date range", "segments", "exclude", "empty include"}));
}

TEST(KdxCloneTest, ClonesAreDeepCopiesOfWhatTheFileKeeps) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));

  const TKDXFilter& filter = *model.Filters()->GetByName("Big deals");
  const auto filterCopy = KdxClone(filter);
  EXPECT_EQ(Stored(*filterCopy), Stored(filter));
  // Changing the copy's segment list must not reach the original, which still has its two
  // segments. Equal XML alone would not show this, since a shared list would also be stored alike.
  filterCopy->Parameters()->Elements(1)->Segments()->Delete(0);
  EXPECT_EQ(filter.Parameters()->Elements(1)->Segments()->Count(), 2);
  // This compares pointers, not contents: the copy needs a scoring object of its own.
  EXPECT_NE(filterCopy->Scoring(), filter.Scoring());

  const TKDXParameter& parameter = *filter.Parameters()->Elements(1);
  EXPECT_EQ(Stored(*std::static_pointer_cast<TKDXParameter>(parameter.Clone())), Stored(parameter));

  const TKDXRatio& ratio = *model.Code()->CustomRatios()->Elements(2);
  const auto ratioCopy = std::static_pointer_cast<TKDXRatio>(ratio.Clone());
  EXPECT_EQ(Stored(*ratioCopy), Stored(ratio));
  EXPECT_EQ(ratioCopy->CaseIF()->Count(), 3);
  // The no-value marker has to survive the copy as the marker and not turn into 0, which is an
  // ordinary value.
  EXPECT_EQ(ratioCopy->Value1, NoValueFloat);

  const TKDXTrigger& trigger = *model.Views()->GetByName("Sales")->Trigger();
  EXPECT_EQ(Stored(*std::static_pointer_cast<TKDXTrigger>(trigger.Clone())), Stored(trigger));
}

TEST(KdxCloneTest, ACloneHasTheDefaultsOfTheReader) {
  TKDXScoring scoring;
  scoring.Points = 4;
  TKDXFilter filter;
  // The filter gets its own scoring object, copied from the local one, and the clone must carry
  // over the 4 points set there.
  filter.SetScoring(std::make_shared<TKDXScoring>(scoring));
  const auto copy = KdxClone(filter);
  EXPECT_EQ(copy->Scoring()->Points, 4);

  // A float holding the no-value marker is not written and reads back as the marker; an
  // unset Value stays 0 since 0 is written.
  const auto ratio = KdxClone(TKDXRatio());
  EXPECT_EQ(ratio->Value1, NoValueFloat);
  EXPECT_EQ(ratio->Width, 0);
}

TEST(KdxUserFieldTest, AssignCopiesAllButTheTranslatedTableAndTheMultipleFlag) {
  TKDXUserField source;
  source.Name = "UF_CRM_1";
  source.Title = "Region";
  source.IsSelected = true;
  source.TableName = "DEALS";
  source.FromTableName = "crm_deal";
  source.FieldType = "ftString";
  source.TableTranslated = "Deals";
  source.IsMultiple = true;
  source.Comment = "kept apart";

  TKDXUserField target;
  target.Assign(source);
  EXPECT_EQ(target.Name, "UF_CRM_1");
  EXPECT_EQ(target.Title, "Region");
  EXPECT_TRUE(target.IsSelected);
  EXPECT_EQ(target.TableName, "DEALS");
  EXPECT_EQ(target.FromTableName, "crm_deal");
  EXPECT_EQ(target.FieldType, "ftString");
  // The source sets all three of these, yet the target keeps its initial values. Comment is left
  // out of the assignment along with the two members in the test's name.
  EXPECT_EQ(target.TableTranslated, "");
  EXPECT_FALSE(target.IsMultiple);
  EXPECT_EQ(target.Comment, "");
}

TEST(KdxListTest, AccessByIndexAndByName) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  const TKDXColumnsList& columns = *model.ColumnsList();

  EXPECT_EQ(columns.Elements(2)->Name, "Date");
  // The fixture has three columns, so valid indexes run from 0 to 2. An index on either side of
  // that range throws.
  EXPECT_THROW(columns.Elements(3), Exception);
  EXPECT_THROW(columns.Elements(-1), Exception);
  // Lookup by name returns the very element held in the list, not a copy. It respects case, and a
  // name that is not found gives null instead of an exception, so callers have to check the
  // result.
  EXPECT_EQ(columns.ElementsByName("Amount"), columns.Elements(1));
  EXPECT_EQ(columns.ElementsByName("amount"), nullptr);
  EXPECT_EQ(model.Views()->GetByName("sales"), nullptr);
}

TEST(KdxViewTest, TheAutomaticViewIsMadeOnceAtTheFront) {
  TKDXKdxFile model;
  auto sales = std::make_shared<TKDXView>();
  sales->Name = "Sales";
  model.Views()->Add(sales);

  // The first call to View() creates the view and puts it ahead of "Sales", which was added
  // earlier. The second call finds it and returns the same object, so the list grows by one only.
  const std::shared_ptr<TKDXView> automatic = model.View();
  EXPECT_EQ(automatic->Name, "Automatic");
  EXPECT_EQ(model.View(), automatic);
  EXPECT_EQ(Names(*model.Views()), (QStringList{"Automatic", "Sales"}));
}

TEST(KdxSettersTest, AReplacedElementLivesWhileItIsHeld) {
  TKDXKdxFile model;
  const std::shared_ptr<TKDXKernel> old = model.Kernel();
  old->Money = "Amount";
  // The setter drops only the model's share of the old kernel. The local pointer keeps that object
  // and its contents alive, while the model now answers from the new one.
  model.SetKernel(std::make_shared<TKDXKernel>());
  EXPECT_EQ(old->Money, "Amount");
  EXPECT_EQ(model.Kernel()->Money, "");
}

class KdxTranslateTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The strings are saved before the first change, because TearDown restores whole strings from
    // this copy and later tests in the process read the same global.
    FSaved = GlobalStrings;
    GlobalStrings.Deals = "Abschlüsse";
    GlobalStrings.Leads = "Interessenten";
    GlobalStrings.StatusGroup = "Statusgruppe";
  }
  void TearDown() override { GlobalStrings = FSaved; }

  // As a member it is built before SetUp runs and destroyed after TearDown. Each line of the text
  // pairs a source name with its translation.
  TScopedTranslation FTranslation{"Deutsch", "Amount=Betrag\nManager=Verkäufer\nSum=Summe\n"
                                             "Big deals=Große Abschlüsse\n"
                                             "Deals by manager=Nach Verkäufer\nCity=Stadt\n"};
  TGlobalStrings FSaved;
};

TEST_F(KdxTranslateTest, NamesOfTheWholeTreeAreTranslated) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  model.Kernel()->Money = "DEALS:ID";
  model.Kernel()->Time = "leads:status group";
  model.Kernel()->AutoFilter = "Tasks:ID";
  TranslateKdxElement(model);

  // The prefix before the colon is matched without regard to case and written back with a space
  // after it: "leads:status group" becomes "Interessenten: Statusgruppe". "Tasks:ID" comes back
  // exactly as it was, without the added space.
  EXPECT_EQ(model.Kernel()->Money, "Abschlüsse: ID");
  EXPECT_EQ(model.Kernel()->Time, "Interessenten: Statusgruppe");
  EXPECT_EQ(model.Kernel()->AutoFilter, "Tasks:ID");
  EXPECT_EQ(model.Report()->Name, "Nach Verkäufer");
  EXPECT_EQ(model.Filters()->Elements(0)->Name, "Große Abschlüsse");
  EXPECT_EQ(model.Filters()->Elements(0)->Parameters()->Elements(1)->Name, "Verkäufer");
  // References are translated together with the names they point to. Filter references are matched
  // exactly, so a ratio that kept "Big deals" would no longer find its filter.
  EXPECT_EQ(model.Code()->CustomRatios()->Elements(0)->Filter, "Große Abschlüsse");
  EXPECT_EQ(model.Code()->CustomRatios()->Elements(1)->Ratio2, "Summe");
  EXPECT_EQ(model.Code()->Plan()->Parameter, "Verkäufer");
  EXPECT_EQ(model.ColumnsList()->Elements(0)->Name, "Verkäufer");

  // The view can still be found as "Sales" because the translation text has no entry for that
  // name.
  const TKDXView& sales = *model.Views()->GetByName("Sales");
  EXPECT_EQ(sales.SelectedColumn, "Verkäufer");
  EXPECT_EQ(sales.CrossTable()->Rows, "Verkäufer");
  EXPECT_EQ(sales.CrossTable()->Columns, "Stadt");
  EXPECT_EQ(sales.CrossTable()->Ratios, "Summe");
  EXPECT_EQ(sales.ChartRatios()->Elements(0)->Name, "Summe");
  // Members outside the translated names keep their texts.
  EXPECT_EQ(sales.ChartRatio, "Sum");
  EXPECT_EQ(sales.Trigger()->Ratio, "Sum");
  EXPECT_EQ(model.Kernel()->ScoringRatio, "Big deal count");
}

} // namespace
