#pragma once

// Data sources of a project: how to open them.

#include "KDXElement.h"
#include "KDXSecret.h"
#include "KdxTypes.h"

// A user (custom) field of a CRM source.
class TKDXUserField : public TxmlBaseNamed {
public:
  QString Title;
  bool IsSelected = false;
  QString TableName;
  QString FromTableName;
  QString TableTranslated;
  // The name of a TFieldType.
  QString FieldType;
  bool IsMultiple = false;

  // Copies everything but TableTranslated and IsMultiple.
  void Assign(const TKDXUserField& other);

  OV_CLASS(TKDXUserField, TxmlBaseNamed, OV_FIELD(Title), OV_FIELD(IsSelected), OV_FIELD(TableName),
           OV_FIELD(FromTableName), OV_FIELD(TableTranslated), OV_FIELD(FieldType),
           OV_FIELD(IsMultiple))
};

class TKDXUserFields : public TKDXList<TKDXUserField> {
public:
  OV_CLASS(TKDXUserFields, TxmlList)
};

// Connection parameters of a source.
class TKDXParams : public TxmlBaseNamed {
public:
  QString SQL;
  bool OSAuthent = false;
  bool IsUniversalLists = false;
  bool IsSmarts = false;
  QString Locale;
  // Time of the last incremental load; never stored.
  double LastUpdate = 0;
  QString ServerAddress;
  QString Port;
  QString PortalUrl;
  QString DriverID;
  QString FileName;
  QString DBName;
  QString DefineDB;
  QString UserName;
  TReportType ReportType = TReportType::rtStandart;
  bool IsClearCache = false;
  QString User;
  // The data file's path or the name under which the source kind is registered.
  QString DefinedName;
  bool IsOnlyDataBase = false;
  QString URL;
  bool Scoring = false;

  const std::shared_ptr<TKDXUserFields>& UserFields() const { return FUserFields; }
  void SetUserFields(std::shared_ptr<TKDXUserFields> value) { FUserFields = std::move(value); }

  // Secrets, in clear; stored protected.
  const QString& SessionId() const { return FSessionId; }
  void SetSessionId(const QString& value) { FSessionId = value; }
  const QString& Password() const { return FPassword; }
  void SetPassword(const QString& value) { FPassword = value; }
  const QString& ApiKey() const { return FApiKey; }
  void SetApiKey(const QString& value) { FApiKey = value; }

  OV_CLASS(TKDXParams, TxmlBaseNamed, OV_PROP(UserFields), OV_FIELD(SQL, AsNode("SQL")),
           OV_FIELD(OSAuthent), OV_FIELD(IsUniversalLists), OV_FIELD(IsSmarts),
           KDX_SECRET(SessionId), OV_FIELD(Locale), OV_FIELD(LastUpdate, TMemberKind::mkDateTime),
           OV_FIELD(ServerAddress), OV_FIELD(Port), OV_FIELD(PortalUrl), OV_FIELD(DriverID),
           OV_FIELD(FileName), OV_FIELD(DBName), OV_FIELD(DefineDB), OV_FIELD(UserName),
           KDX_SECRET(Password), OV_FIELD(ReportType), OV_FIELD(IsClearCache), OV_FIELD(User),
           KDX_SECRET(ApiKey), OV_FIELD(DefinedName), OV_FIELD(IsOnlyDataBase), OV_FIELD(URL),
           OV_FIELD(Scoring))

private:
  std::shared_ptr<TKDXUserFields> FUserFields = std::make_shared<TKDXUserFields>();
  QString FSessionId;
  QString FPassword;
  QString FApiKey;
};

// A data source of the project, named.
class TKDXSource : public TxmlBaseNamed {
public:
  const std::shared_ptr<TKDXParams>& Params() const { return FParams; }
  void SetParams(std::shared_ptr<TKDXParams> value) { FParams = std::move(value); }

  OV_CLASS(TKDXSource, TxmlBaseNamed, OV_PROP(Params))

private:
  std::shared_ptr<TKDXParams> FParams = std::make_shared<TKDXParams>();
};

class TKDXDataSources : public TKDXList<TKDXSource> {
public:
  OV_CLASS(TKDXDataSources, TxmlList)
};
