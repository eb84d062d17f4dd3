#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>
#include <vector>

// A small in-memory table of typed fields and records. Records and fields are counted from 0.
class TovDataSet {
public:
  struct TField {
    QString Name;
    QMetaType::Type DataType = QMetaType::QString;
    // The declared size of a string field (values are kept whole).
    int Size = 0;
  };

  int RowCount() const { return FFields.empty() ? 0 : int(FValues.size() / FFields.size()); }
  int ColCount() const { return int(FFields.size()); }
  const std::vector<TField>& Fields() const { return FFields; }

  // Drops every record and makes ACount fields "Col0", "Col1", ... of that type and size.
  void CreateColumns(int ACount, QMetaType::Type AFieldType, int ASize);
  // Drops every record and makes one string field of that size per name.
  void CreateColumns(const QStringList& AColumNames, int ASize);

  // Appends a record; missing values are null, each value is converted to its field's type.
  // Raises when there are more values than fields or a value does not convert.
  void Append(std::span<const QVariant> AValues);
  void Append(std::initializer_list<QVariant> AValues) {
    Append(std::span<const QVariant>(AValues.begin(), AValues.size()));
  }
  // Raises outside the table or when the value does not convert.
  void SetCell(int ARow, int ACol, const QVariant& AValue);
  // Raises outside the table.
  QVariant GetCell(int ARow, int ACol) const;

  // Calls AProc(record, field, value) for every field of every record, in order.
  void ForEach(const std::function<void(int ARow, int ACol, const QVariant& AValue)>& AProc) const;

private:
  QVariant Converted(int ACol, const QVariant& AValue) const;
  std::size_t Offset(int ARow, int ACol) const;

  std::vector<TField> FFields;
  // Row-major values.
  std::vector<QVariant> FValues;
};
