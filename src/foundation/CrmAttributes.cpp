/*
 * Flattens the attributes declared on a model class into one plain record. Each kind is looked up
 * separately and copied only when found, so an absent one leaves the record's defaults, such as a
 * start index of -1 or a null user-field class.
 */
#include "CrmAttributes.h"

TDescriptionModel GetModelDescription(const TMetaClass& AModelClass) {
  TDescriptionModel d;
  const TMetaAttributes& attributes = AModelClass.Attributes();
  if (const auto* a = attributes.Find<TableAttribute>()) {
    d.FTableName = a->TableName;
    d.FTableRecreate = a->Recreate;
    d.FIsColdData = a->IsColdData;
  }
  if (const auto* a = attributes.Find<CrmResourceAttribute>()) {
    d.FApiMethod = a->ApiMethod;
    d.FUrlParams = a->UrlParams;
    d.FJsonPath = a->JsonPath;
    d.FIsGetList = a->IsGetList;
  }
  if (const auto* a = attributes.Find<UserFieldsAttribute>()) {
    d.FUF_ID_Name = a->ID_Name;
    d.FUF_TableName = a->UserTableName;
    // Calls the stored function now, so the user-field class is resolved here; a null function
    // gives nullptr.
    d.FUF_ModelClass = a->ModelClass();
    d.FUF_MainTableName = a->MainTableName;
  }
  if (const auto* a = attributes.Find<StatusTextAttribute>())
    d.FStatusText = a->StatusText;
  if (const auto* a = attributes.Find<UpdateFilterAttribute>()) {
    d.FFormatParams = a->FormatParams;
    d.FFilterFieldName = a->FieldName;
  }
  if (const auto* a = attributes.Find<CrmTitleResourceAttribute>()) {
    d.FTitleApiMethod = a->ApiMethod;
    d.FTitleJsonPath = a->JsonPath;
  }
  if (const auto* a = attributes.Find<GenerateSelectAttribute>())
    d.FGenerateSelectStartIndex = a->StartIndex;
  return d;
}
