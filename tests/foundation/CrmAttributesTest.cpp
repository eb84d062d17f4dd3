/*
 * Checks how the attributes attached to a model class are folded into one flat description of its
 * table, API method, user fields and filters. The small models here carry their attributes in
 * OV_CLASS, and GetModelDescription reads them from the class's metadata, so no model object is
 * created and nothing is loaded. Between them the models cover a full set of attributes, the
 * shorter constructors, and classes with none of their own.
 */
#include "CrmAttributes.h"

#include <gtest/gtest.h>

namespace {

class TTestUserField : public TCrmModel {
public:
  void ExecuteLoad() override {}
  OV_CLASS(TTestUserField, TCrmModel)
};

class TTestDeal : public TCrmModel {
public:
  QString ID;
  void ExecuteLoad() override {}
  // Two TableAttribute entries are given on purpose: the later one wins, so the description must
  // say Deals with recreate and cold data set, not Draft. Attributes and the OV_FIELD member share
  // this one list.
  OV_CLASS(TTestDeal, TCrmModel, TableAttribute(QStringLiteral("Draft"), false),
           StatusTextAttribute(QStringLiteral("Getting deal list")),
           TableAttribute(QStringLiteral("Deals"), true, true),
           CrmResourceAttribute(QStringLiteral("crm.deal.list"), QStringLiteral("result"),
                                QStringLiteral("order[ID]=ASC"), true),
           UserFieldsAttribute(&TTestUserField::StaticMetaClass, QStringLiteral("ID"),
                               QStringLiteral("DealUserFields"), QStringLiteral("Deals")),
           UpdateFilterAttribute(QStringLiteral("filter[>DATE_MODIFY]=%s"),
                                 QStringLiteral("DATE_MODIFY")),
           CrmTitleResourceAttribute(QStringLiteral("crm.deal.fields"), QStringLiteral("result")),
           GenerateSelectAttribute(3), OV_FIELD(ID))
};

// Derives the attributes of no base.
class TTestWonDeal : public TTestDeal {
public:
  OV_CLASS(TTestWonDeal, TTestDeal)
};

class TTestLead : public TCrmModel {
public:
  void ExecuteLoad() override {}
  // Uses the shorter constructors: the resource has no URL parameters, and its last argument is
  // the get-list flag. The user fields name a model class but neither an id field nor tables.
  OV_CLASS(TTestLead, TCrmModel,
           CrmResourceAttribute(QStringLiteral("crm.lead.list"), QStringLiteral("result"), false),
           UserFieldsAttribute(&TTestUserField::StaticMetaClass, QString(), QString()))
};

} // namespace

TEST(CrmAttributes, DescriptionCollectsEveryAttributeAndTheLaterOfAKind) {
  const TDescriptionModel d = GetModelDescription(TTestDeal::StaticMetaClass());
  EXPECT_EQ(d.FTableName, "Deals");
  EXPECT_TRUE(d.FTableRecreate);
  EXPECT_TRUE(d.FIsColdData);
  EXPECT_EQ(d.FApiMethod, "crm.deal.list");
  EXPECT_EQ(d.FJsonPath, "result");
  EXPECT_EQ(d.FUrlParams, "order[ID]=ASC");
  EXPECT_TRUE(d.FIsGetList);
  EXPECT_EQ(d.FUF_ID_Name, "ID");
  EXPECT_EQ(d.FUF_TableName, "DealUserFields");
  // Compares addresses, so StaticMetaClass must return the same object on each call.
  EXPECT_EQ(d.FUF_ModelClass, &TTestUserField::StaticMetaClass());
  EXPECT_EQ(d.FUF_MainTableName, "Deals");
  EXPECT_EQ(d.FStatusText, "Getting deal list");
  EXPECT_EQ(d.FFormatParams, "filter[>DATE_MODIFY]=%s");
  EXPECT_EQ(d.FFilterFieldName, "DATE_MODIFY");
  EXPECT_EQ(d.FTitleApiMethod, "crm.deal.fields");
  EXPECT_EQ(d.FTitleJsonPath, "result");
  EXPECT_EQ(d.FGenerateSelectStartIndex, 3);
  EXPECT_TRUE(d.IsUserFields());
  // Only the OV_FIELD entry counts as a member; the attributes beside it do not.
  EXPECT_EQ(TTestDeal::StaticMetaClass().Members().size(), 1u);
}

TEST(CrmAttributes, ClassWithoutAttributesHasAnEmptyDescription) {
  // TTestWonDeal has a fully described base, yet its own description must come out as empty as
  // that of a class which never had attributes.
  for (const TMetaClass* cls :
       {&TTestUserField::StaticMetaClass(), &TTestWonDeal::StaticMetaClass()}) {
    const TDescriptionModel d = GetModelDescription(*cls);
    EXPECT_EQ(d.FTableName, "");
    EXPECT_FALSE(d.FTableRecreate);
    EXPECT_FALSE(d.FIsColdData);
    EXPECT_EQ(d.FApiMethod, "");
    EXPECT_FALSE(d.FIsGetList);
    EXPECT_EQ(d.FUF_ModelClass, nullptr);
    // The start index is -1, not 0, when no GenerateSelectAttribute is given.
    EXPECT_EQ(d.FGenerateSelectStartIndex, -1);
    EXPECT_FALSE(d.IsUserFields()) << cls->Name().toStdString();
  }
}

TEST(CrmAttributes, ShortConstructorsAndAModelClassAloneMeanUserFields) {
  const TDescriptionModel d = GetModelDescription(TTestLead::StaticMetaClass());
  EXPECT_EQ(d.FApiMethod, "crm.lead.list");
  EXPECT_EQ(d.FUrlParams, "");
  EXPECT_FALSE(d.FIsGetList);
  EXPECT_EQ(d.FUF_ID_Name, "");
  EXPECT_EQ(d.FUF_MainTableName, "");
  // The model class alone is enough here, since both names are empty.
  EXPECT_TRUE(d.IsUserFields());
  EXPECT_FALSE(TableAttribute(QStringLiteral("Leads"), false).IsColdData);
}
