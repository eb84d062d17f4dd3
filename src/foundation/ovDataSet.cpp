/*
 * Keeps a table as one flat list of values, record after record, beside the list of its fields.
 * Append and SetCell pass values through Converted, so a stored value is null or of its field's
 * type, and cell access goes through Offset, which checks the bounds. Creating columns comes
 * first, as it drops the records.
 */
#include "ovDataSet.h"

#include "ovException.h"

void TovDataSet::CreateColumns(int ACount, QMetaType::Type AFieldType, int ASize) {
  // The values go with the old fields: RowCount divides their number by the field count, so
  // leftovers would be read as records of the new shape.
  FValues.clear();
  FFields.clear();
  for (int i = 0; i < ACount; ++i)
    FFields.push_back({QStringLiteral("Col%1").arg(i), AFieldType, ASize});
}

void TovDataSet::CreateColumns(const QStringList& AColumNames, int ASize) {
  FValues.clear();
  FFields.clear();
  for (const QString& name : AColumNames)
    FFields.push_back({name, QMetaType::QString, ASize});
}

void TovDataSet::Append(std::span<const QVariant> AValues) {
  if (AValues.size() > FFields.size())
    throw Exception(QStringLiteral("A record of %1 values for %2 fields")
                        .arg(AValues.size())
                        .arg(FFields.size()));
  // Filled apart from the table, so a value that raises leaves the records as they were. Slots
  // past the given values stay null.
  std::vector<QVariant> record(FFields.size());
  for (std::size_t i = 0; i < AValues.size(); ++i)
    record[i] = Converted(int(i), AValues[i]);
  FValues.insert(FValues.end(), std::make_move_iterator(record.begin()),
                 std::make_move_iterator(record.end()));
}

void TovDataSet::SetCell(int ARow, int ACol, const QVariant& AValue) {
  const std::size_t offset = Offset(ARow, ACol);
  FValues[offset] = Converted(ACol, AValue);
}

QVariant TovDataSet::GetCell(int ARow, int ACol) const {
  return FValues[Offset(ARow, ACol)];
}

void TovDataSet::ForEach(
    const std::function<void(int ARow, int ACol, const QVariant& AValue)>& AProc) const {
  for (int row = 0; row < RowCount(); ++row)
    for (int col = 0; col < ColCount(); ++col)
      AProc(row, col, FValues[Offset(row, col)]);
}

QVariant TovDataSet::Converted(int ACol, const QVariant& AValue) const {
  const TField& field = FFields[std::size_t(ACol)];
  if (AValue.isNull())
    return {};
  QVariant value = AValue;
  if (!value.convert(QMetaType(field.DataType)))
    throw Exception(QStringLiteral("The value %1 does not fit the field %2")
                        .arg(AValue.toString(), field.Name));
  return value;
}

std::size_t TovDataSet::Offset(int ARow, int ACol) const {
  if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= ColCount())
    throw Exception(QStringLiteral("Cell (%1, %2) is outside the data set of %3 records and %4 "
                                   "fields")
                        .arg(ARow)
                        .arg(ACol)
                        .arg(RowCount())
                        .arg(ColCount()));
  // With 3 fields, field 1 of record 2 is at 2 * 3 + 1 = 7.
  return std::size_t(ARow) * FFields.size() + std::size_t(ACol);
}
