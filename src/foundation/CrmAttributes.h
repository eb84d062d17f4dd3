#pragma once

// Class attributes of CRM entity models. A model names its cache table, REST resource, user
// fields and incremental filter among the class attributes of its member table:
//
//   class TB24Deal : public TCrmModel {
//   public:
//     OV_CLASS(TB24Deal, TCrmModel, TableAttribute("Deals", false),
//              CrmResourceAttribute("crm.deal.list", "result", true),
//              UserFieldsAttribute(&TB24DealUserField::StaticMetaClass, "ID", "DealUserFields"),
//              OV_FIELD(ID), OV_FIELD(TITLE))
//     ...
//   };
//
// GetModelDescription collects them into one TDescriptionModel.

#include "ovMeta.h"

#include <QString>
#include <cstdint>

// The cache table of the model. A table with Recreate is rebuilt when it is loaded; cold data
// changes slowly. Either flag makes the Bitrix24 client reload the table at most once a day.
struct TableAttribute {
  TableAttribute(QString ATableName, bool ARecreate, bool AIsColdData = false)
      : TableName(std::move(ATableName)), Recreate(ARecreate), IsColdData(AIsColdData) {}

  QString TableName;
  bool Recreate;
  bool IsColdData;
};

// The REST method of the model, its extra query parameters, the path of the rows in the reply,
// and whether the method is a paged list.
struct CrmResourceAttribute {
  CrmResourceAttribute(QString AApiMethod, QString AJsonPath, bool AIsGetList)
      : CrmResourceAttribute(std::move(AApiMethod), std::move(AJsonPath), QString(), AIsGetList) {}
  CrmResourceAttribute(QString AApiMethod, QString AJsonPath, QString AUrlParams, bool AIsGetList)
      : ApiMethod(std::move(AApiMethod)), UrlParams(std::move(AUrlParams)),
        JsonPath(std::move(AJsonPath)), IsGetList(AIsGetList) {}

  QString ApiMethod;
  QString UrlParams;
  QString JsonPath;
  bool IsGetList;
};

// The user fields of the model: the id member, the user-field table and its model class, and
// the main table.
struct UserFieldsAttribute {
  using TMetaClassOf = const TMetaClass& (*)();

  UserFieldsAttribute(TMetaClassOf AModelClass, QString AID_Name, QString AUserTableName,
                      QString AMainTableName = {})
      : ID_Name(std::move(AID_Name)), UserTableName(std::move(AUserTableName)),
        ModelClassOf(AModelClass), MainTableName(std::move(AMainTableName)) {}

  // Resolved when asked, so a model may name a class whose table is not built yet.
  const TMetaClass* ModelClass() const { return ModelClassOf ? &ModelClassOf() : nullptr; }

  QString ID_Name;
  QString UserTableName;
  TMetaClassOf ModelClassOf;
  QString MainTableName;
};

// The progress text shown while the model loads.
struct StatusTextAttribute {
  explicit StatusTextAttribute(QString AStatusText) : StatusText(std::move(AStatusText)) {}

  QString StatusText;
};

// The query parameters of an incremental load ("%s" stands for its start moment) and the
// change-time column.
struct UpdateFilterAttribute {
  UpdateFilterAttribute(QString AFormatParams, QString AFieldName)
      : FormatParams(std::move(AFormatParams)), FieldName(std::move(AFieldName)) {}

  QString FormatParams;
  QString FieldName;
};

// Where the field titles of the model come from.
struct CrmTitleResourceAttribute {
  CrmTitleResourceAttribute(QString AApiMethod, QString AJsonPath)
      : ApiMethod(std::move(AApiMethod)), JsonPath(std::move(AJsonPath)) {}

  QString ApiMethod;
  QString JsonPath;
};

// The first index of a generated select list.
struct GenerateSelectAttribute {
  explicit GenerateSelectAttribute(int32_t AStartIndex) : StartIndex(AStartIndex) {}

  int32_t StartIndex;
};

// The attributes of a model class in one record.
struct TDescriptionModel {
  QString FApiMethod;
  QString FFilterFieldName;
  QString FFormatParams;
  QString FJsonPath;
  QString FTableName;
  bool FTableRecreate = false;
  QString FUF_ID_Name;
  QString FUF_TableName;
  const TMetaClass* FUF_ModelClass = nullptr;
  bool FIsGetList = false;
  QString FStatusText;
  QString FUrlParams;
  QString FUF_MainTableName;
  QString FTitleApiMethod;
  QString FTitleJsonPath;
  int32_t FGenerateSelectStartIndex = -1;
  bool FIsColdData = false;

  bool IsUserFields() const {
    return !FUF_ID_Name.isEmpty() || !FUF_TableName.isEmpty() || FUF_ModelClass;
  }
};

// The attributes of the class itself (not those of its bases); of two attributes of one kind
// the later one counts.
TDescriptionModel GetModelDescription(const TMetaClass& AModelClass);

// The base of the connectors' entity models.
class TCrmModel : public TMetaObject {
public:
  virtual void ExecuteLoad() = 0;

  OV_CLASS(TCrmModel, TMetaObject)
};
