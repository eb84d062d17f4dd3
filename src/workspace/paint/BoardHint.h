#pragma once

// The hint of a board cell: the segment's name and one line per ratio shown in hints, and
// where the hint stands next to the cell.

#include "HintPlan.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class TCluster;
class TFinance;

constexpr int BoardHintHeaderLength = 90;

// A row is bold when its ratio is on the board as well.
THintContent BoardCellHint(const TFinance& AFin, TCluster& ASegment);

struct TBoardHintPlacement {
  QPointF TopLeft;
  double CalloutOffset = 1; // how far the callout moves down when the hint moved up
  bool PointsRight = false;
};

struct TBoardHintSituation {
  QRectF Cell; // in content coordinates
  QPointF Scroll; // the content's scroll offsets
  double TabStripHeight = 0;
  QSizeF HintSize;
  double FrameBottom = 0;
  double VisibleRight = 0; // the right edge of the visible area, in content coordinates
  bool FirstColumn = false;
};

// Right of the cell with the callout pointing left, or left of it pointing right when a later
// column's hint would pass the visible area; moved up to stay inside the frame.
TBoardHintPlacement PlaceBoardHint(const TBoardHintSituation& ASituation);
