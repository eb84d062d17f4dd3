/*
 * Finds and renames filter and ratio references by exact, case-sensitive name, and adapts the name
 * of a new ratio.
 */
#include "KDXRatio.h"

#include <algorithm>

// An empty name matches a ratio that has no filter.
bool TKDXCustomRatios::HasReferenceToFilter(const QString& filterName) const {
  return std::ranges::any_of(All(),
                             [&](const TKDXRatio& ratio) { return ratio.Filter == filterName; });
}

bool TKDXCustomRatios::HasReferenceToRatio(const QString& ratioName) const {
  return std::ranges::any_of(All(), [&](const TKDXRatio& ratio) {
    return ratio.Ratio1 == ratioName || ratio.Ratio2 == ratioName;
  });
}

void TKDXCustomRatios::RenameFilter(const QString& oldName, const QString& newName) {
  for (TKDXRatio& ratio : All()) {
    if (ratio.Filter == oldName)
      ratio.Filter = newName;
  }
}

QString CorrectRatioName(const QString& name) {
  QString result = name;
  result.replace(QChar(0x20BD), QChar(0x0440));
  // The emptiness test comes first because front() needs a character; "2nd" becomes "_2nd".
  if (!result.isEmpty() && result.front().isDigit())
    result.prepend(u'_');
  return result;
}
