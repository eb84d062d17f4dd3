#pragma once

// What a cell of the Ratios table's fixed column of names shows apart from the plain grid: the
// whole row filled dark with bold light text, and a stage's row filled with the colour its
// status has in the document's funnel.

#include "PaintPlan.h"

#include <QRectF>
#include <QString>
#include <map>
#include <optional>

class TParameter;

struct TRatiosNameCell {
  QRectF Bounds;
  QString Text;
  int Row = 0;
  // The last row, the whole, of a table that is not transposed.
  bool IsWholeRow = false;
  // The colour of the row's stage in the funnel; none for a row of no coloured stage.
  std::optional<TAlphaColor> StageColour;
};

// The colour of a segment's row: a stage column's (not transposed) segment whose status in the
// funnel has a colour other than 0 and 255.
std::optional<TAlphaColor> RatiosStageColour(const TParameter& AParameter, bool ATransposed,
                                             const std::map<QString, TStatusInfo>* AFunnel,
                                             const QString& ASegmentName);

// The cell's plan; empty for a cell the grid paints as it paints every cell.
TPaintPlan PlanRatiosNameCell(const TRatiosNameCell& ACell);
