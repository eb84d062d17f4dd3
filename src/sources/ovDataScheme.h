#pragma once

// Column kinds by field path. CRM query columns carry a path, the CRM table and the field joined
// by ":" ("Deals:ID") or the field alone; well-known paths give the column its kind, and the
// identifier kinds (ftIndexDeals ...) name the CRM table they point to.

#include "ovTypes.h"

#include <QHash>
#include <QString>

// Paths to kinds; keys are compared upper-cased.
class TTypeByPath {
public:
  // Raises when the path is there already.
  void Add(const QString& APathAlias, TFieldType AType);
  // ftUnknown for a path that is not there.
  TFieldType Find(const QString& APath) const;

private:
  QHash<QString, TFieldType> FItems;
};

// The paths of the process: the fixed entries, then "<table>:ID" for every identifier kind.
const TTypeByPath& TypeByPath();

// The kind of a path; ftUnknown when it has none.
TFieldType FieldPathToFieldType(const QString& APath);

class TOvDataScheme {
public:
  TOvDataScheme() = delete;

  // A bare "id" (any case): AType := ftIndex and False, as it names no table. A path whose field
  // is ID (any case) and whose table, written with one capital, names an identifier kind: True
  // and that kind ("deals:id" gives ftIndexDeals). Anything else: False, AType unchanged.
  static bool TryFieldPathToFieldTypeIndex(const QString& APath, TFieldType& AType);
  // The table an identifier kind points to: its name without "ftIndex" (empty for ftIndex).
  // Raises "TOvDataScheme.FieldTypeIndexToEntityTableName TFieldType.<kind> is not supported"
  // for another kind.
  static QString FieldTypeIndexToEntityTableName(TFieldType AType);
  // The path of a record's page on a Bitrix24 portal for an identifier kind ("crm/deal/show");
  // False for a kind without pages.
  static bool MatchFieldTypeUrlPath(TFieldType AType, QString& APath);
};
