#pragma once

// The display titles of CRM cache fields, by field path: the table name, ".", the field name.

#include <QString>
#include <map>

class TFieldTitles {
public:
  void SetTitle(const QString& AFieldPath, const QString& ATitle) {
    FTitles.insert_or_assign(AFieldPath, ATitle);
  }
  // The title of the path; empty when it has none.
  QString Title(const QString& AFieldPath) const;
  // The first path (by path) whose title is ATitle and that begins with ATable; letter case
  // matters. False and an empty name when there is none.
  bool TryNameByTitle(const QString& ATable, const QString& ATitle, QString& AName) const;
  bool IsEmpty() const { return FTitles.empty(); }

private:
  std::map<QString, QString> FTitles;
};
