#pragma once

// How the board fills a column from a parameter: the cell texts, the measured width of the
// longest name, the column's width.

#include "TextMeasure.h"

#include <QString>
#include <optional>
#include <vector>

class TParameter;

struct TBoardColumnTexts {
  std::vector<QString> Cells; // one per segment: the cut name padded with blanks
  double TagFloat = 0; // width at size 16 of the longest display name's cut segment name
};

// ANames are the segments' names, ADisplayNames their display names, in the same order.
TBoardColumnTexts BoardColumnTexts(const std::vector<QString>& ANames,
                                   const std::vector<QString>& ADisplayNames,
                                   const ITextMeasure& AMeasure);
TBoardColumnTexts BoardColumnTexts(const TParameter& AParameter, const ITextMeasure& AMeasure);

// A width the user set survives a refill; a new column takes the parameter's stored width
// when there is one, else the default.
int BoardColumnWidth(std::optional<int> AKeptWidth, double AStoredWidth);
