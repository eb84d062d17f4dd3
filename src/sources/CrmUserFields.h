#pragma once

// The user (custom) field values of one CRM entity: a cache table whose columns come at run time
// from the field definitions in the table CustomFields, one column "UF_<id>" per field after the
// record id.

#include "CrmTableBase.h"

#include <span>

class TUserFields : public TTableBase {
public:
  TUserFields() = default;
  explicit TUserFields(QString ATypeName) : FTypeName(std::move(ATypeName)) {}

  // The entity type of the fields in CustomFields.
  const QString& TypeName() const { return FTypeName; }
  void SetTypeName(QString AName) { FTypeName = std::move(AName); }

  // The columns of the fields: all but the record id.
  std::span<const std::unique_ptr<TcColumn>> FieldColumns() const {
    return Columns().empty() ? std::span<const std::unique_ptr<TcColumn>>()
                             : std::span(Columns()).subspan(1);
  }

  // The record id column "id", then one column per field of the type: by its "field_type",
  // 2 real, 3 Boolean, 5 multiple text, 6 and 19 date-time, any other text.
  void Init() override;
  // Creates the table; on an existing table adds the columns it lacks.
  void CreateTable() override;

protected:
  // A row for a record that has an id and user-field values under "custom_fields": a field the
  // record lacks is an empty text, several values are cleaned and joined by "|".
  std::optional<std::vector<TSQLiteValue>> RowValues(const TJson& ARecord) const override;

private:
  QString FTypeName;
};
