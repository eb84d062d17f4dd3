/*
 * Prepares the text and width of a board column from its segments' names. The overload for a
 * parameter collects the names and display names in segment order and passes them to the one that
 * measures and pads.
 */
#include "BoardColumns.h"

#include "BoardLayout.h"
#include "Parameter.h"

#include <algorithm>
#include <cmath>

// ADisplayNames needs at least as many entries as ANames, because both are read by the same index.
TBoardColumnTexts BoardColumnTexts(const std::vector<QString>& ANames,
                                   const std::vector<QString>& ADisplayNames,
                                   const ITextMeasure& AMeasure) {
  TBoardColumnTexts result;
  qsizetype longest = 0;
  for (std::size_t i = 0; i < ANames.size(); ++i) {
    const qsizetype length = std::min<qsizetype>(ADisplayNames[i].size(), BoardLayout::NameCutLength);
    // The comparison is strict, so the first of several equally long names is measured. If no
    // display name has a character, TagFloat stays 0.
    if (length > longest) {
      longest = length;
      result.TagFloat =
          AMeasure.TextWidth(BoardSegmentName(ANames[i]), BoardLayout::NameMeasureSize);
    }
  }
  result.Cells.reserve(ANames.size());
  for (const QString& name : ANames) {
    const QString cut = BoardSegmentName(name);
    // Each cell ends up at least longest + 3 characters long. With a longest display name of 5, a
    // name of 3 characters is padded to 8, while one of 8 or more stays as cut.
    result.Cells.push_back(cut.size() > longest + 2 ? cut : cut.leftJustified(longest + 3, u' '));
  }
  return result;
}

TBoardColumnTexts BoardColumnTexts(const TParameter& AParameter, const ITextMeasure& AMeasure) {
  std::vector<QString> names;
  std::vector<QString> displayNames;
  names.reserve(AParameter.Clusters().size());
  displayNames.reserve(AParameter.Clusters().size());
  for (const TCluster* cluster : AParameter.Clusters()) {
    names.push_back(cluster->Name());
    displayNames.push_back(cluster->NameExt());
  }
  return BoardColumnTexts(names, displayNames, AMeasure);
}

// A kept width wins whatever its value. Otherwise a stored 120.6 gives 121, and a stored 0 or less
// gives the default 350.
int BoardColumnWidth(std::optional<int> AKeptWidth, double AStoredWidth) {
  if (AKeptWidth)
    return *AKeptWidth;
  if (AStoredWidth > 0)
    return int(std::lround(AStoredWidth));
  return BoardLayout::ColumnWidth;
}
