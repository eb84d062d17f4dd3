/*
 * Overwrites an existing user field with the description held by another.
 */
#include "KDXDataSource.h"

void TKDXUserField::Assign(const TKDXUserField& other) {
  IsSelected = other.IsSelected;
  Title = other.Title;
  FieldType = other.FieldType;
  TableName = other.TableName;
  Name = other.Name;
  FromTableName = other.FromTableName;
}
