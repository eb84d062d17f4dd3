#pragma once

// The cache tables of a CRM connector, and those that a report query needs.

#include "CrmTableBase.h"
#include "CrmUserFields.h"

class TKDXUserFields;

class TSQLtoTables {
public:
  using TUserFieldTables = std::vector<std::shared_ptr<TUserFields>>;

  // Every table of the connector, in registration order; the field definitions come first.
  const TTableBase::TTables& RegisteredTables() const { return FRegisteredTables; }
  void Register(std::shared_ptr<TTableBase> ATable);
  // The tables the last query needs, in load order.
  const TTableBase::TTables& TablesToLoad() const { return FTablesToLoad; }
  // The user-field tables the queries name, each once.
  const TUserFieldTables& UserFieldTables() const { return FUserFieldTables; }

  void Clear();
  // Lists the tables the query names (a table also when it names one of its linked tables),
  // creating the tables of constant rows at once. When a listed table has user fields, the
  // field definitions are loaded first, and its user-field table is listed when the query names
  // it.
  void SQLToTables(const QString& ASQL);
  // Sets Visible and Title of the field columns of the user-field tables from the project's user fields of the same
  // names.
  void LoadFromKDX(const TKDXUserFields& AUserFields);
  // Replaces the project's user fields with the field columns of the user-field tables.
  void SaveToKDX(TKDXUserFields& AUserFields) const;

private:
  TTableBase::TTables FRegisteredTables;
  TTableBase::TTables FTablesToLoad;
  TUserFieldTables FUserFieldTables;
};
