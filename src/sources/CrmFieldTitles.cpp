/*
 * Answers title lookups by exact path, and the reverse by scanning titles within a path prefix.
 */
#include "CrmFieldTitles.h"

QString TFieldTitles::Title(const QString& AFieldPath) const {
  const auto found = FTitles.find(AFieldPath);
  return found == FTitles.end() ? QString() : found->second;
}

bool TFieldTitles::TryNameByTitle(const QString& ATable, const QString& ATitle,
                                  QString& AName) const {
  // The map iterates in path order, so duplicate titles resolve to the lowest path.
  for (const auto& [path, title] : FTitles)
    if (title == ATitle && path.startsWith(ATable)) {
      AName = path;
      return true;
    }
  AName.clear();
  return false;
}
