#pragma once

// A query result as the database documents read it.

#include "ovSQLiteFDefs.h"
#include "ovTypes.h"

#include <QString>

// One column of a query result.
struct TQueryField {
  QString Name;
  // The title to show; empty when the field has none of its own.
  QString DisplayLabel;
  TDataFieldType DataType = TDataFieldType::dfUnknown;
  // The kind the source gives the column; ftUnknown leaves it to the table's rules.
  TFieldType Kind = TFieldType::ftUnknown;
};

// An open query result, read forward once.
class IQueryCursor {
public:
  virtual ~IQueryCursor() = default;
  virtual int FieldCount() const = 0;
  virtual const TQueryField& Field(int AIndex) const = 0;
  virtual void SetDisplayLabel(int AIndex, const QString& ALabel) = 0;
  // Moves to the next record (the first on the first call); False after the last.
  virtual bool Next() = 0;
  // The current record's value of a field as text; NULL gives an empty text.
  virtual QString Text(int AIndex) const = 0;
};
