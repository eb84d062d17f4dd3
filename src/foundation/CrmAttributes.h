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
class TableAttribute {
public:
  TableAttribute(QString ATableName, bool ARecreate, bool AIsColdData = false)
      : FTableName(std::move(ATableName)), FRecreate(ARecreate), FIsColdData(AIsColdData) {}

  const QString& TableName() const { return FTableName; }
  bool Recreate() const { return FRecreate; }
  bool IsColdData() const { return FIsColdData; }

private:
  QString FTableName;
  bool FRecreate;
  bool FIsColdData;
};

// The REST method of the model, its extra query parameters, the path of the rows in the reply,
// and whether the method is a paged list.
class CrmResourceAttribute {
public:
  CrmResourceAttribute(QString AApiMethod, QString AJsonPath, bool AIsGetList)
      : CrmResourceAttribute(std::move(AApiMethod), std::move(AJsonPath), QString(), AIsGetList) {}
  CrmResourceAttribute(QString AApiMethod, QString AJsonPath, QString AUrlParams, bool AIsGetList)
      : FApiMethod(std::move(AApiMethod)), FUrlParams(std::move(AUrlParams)),
        FJsonPath(std::move(AJsonPath)), FIsGetList(AIsGetList) {}

  const QString& ApiMethod() const { return FApiMethod; }
  const QString& UrlParams() const { return FUrlParams; }
  const QString& JsonPath() const { return FJsonPath; }
  bool IsGetList() const { return FIsGetList; }

private:
  QString FApiMethod;
  QString FUrlParams;
  QString FJsonPath;
  bool FIsGetList;
};

// The user fields of the model: the id member, the user-field table and its model class, and
// the main table.
class UserFieldsAttribute {
public:
  using TMetaClassOf = const TMetaClass& (*)();

  UserFieldsAttribute(TMetaClassOf AModelClass, QString AID_Name, QString AUserTableName,
                      QString AMainTableName = {})
      : FID_Name(std::move(AID_Name)), FUserTableName(std::move(AUserTableName)),
        FModelClass(AModelClass), FMainTableName(std::move(AMainTableName)) {}

  const QString& ID_Name() const { return FID_Name; }
  const QString& UserTableName() const { return FUserTableName; }
  // Resolved when asked, so a model may name a class whose table is not built yet.
  const TMetaClass* ModelClass() const { return FModelClass ? &FModelClass() : nullptr; }
  const QString& MainTableName() const { return FMainTableName; }

private:
  QString FID_Name;
  QString FUserTableName;
  TMetaClassOf FModelClass;
  QString FMainTableName;
};

// The progress text shown while the model loads.
class StatusTextAttribute {
public:
  explicit StatusTextAttribute(QString AStatusText) : FStatusText(std::move(AStatusText)) {}
  const QString& StatusText() const { return FStatusText; }

private:
  QString FStatusText;
};

// The query parameters of an incremental load ("%s" stands for its start moment) and the
// change-time column.
class UpdateFilterAttribute {
public:
  UpdateFilterAttribute(QString AFormatParams, QString AFieldName)
      : FFormatParams(std::move(AFormatParams)), FFieldName(std::move(AFieldName)) {}
  const QString& FormatParams() const { return FFormatParams; }
  const QString& FieldName() const { return FFieldName; }

private:
  QString FFormatParams;
  QString FFieldName;
};

// Where the field titles of the model come from.
class CrmTitleResourceAttribute {
public:
  CrmTitleResourceAttribute(QString AApiMethod, QString AJsonPath)
      : FApiMethod(std::move(AApiMethod)), FJsonPath(std::move(AJsonPath)) {}
  const QString& ApiMethod() const { return FApiMethod; }
  const QString& JsonPath() const { return FJsonPath; }

private:
  QString FApiMethod;
  QString FJsonPath;
};

// The first index of a generated select list.
class GenerateSelectAttribute {
public:
  explicit GenerateSelectAttribute(int32_t AStartIndex) : FStartIndex(AStartIndex) {}
  int32_t StartIndex() const { return FStartIndex; }

private:
  int32_t FStartIndex;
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
