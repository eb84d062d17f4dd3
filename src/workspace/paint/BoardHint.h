#pragma once

// The hint of a board cell: the segment's name and one line per ratio shown in hints, and
// where the hint stands next to the cell.

#include "KdxTypes.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class TCluster;
class TFinance;

struct TBoardHintLine {
  QString Name;
  QString Value;
  TRatioType RateType = TRatioType::Count;
  TRatioPeriod PeriodType = TRatioPeriod::Current;
  bool Bold = false; // the ratio is on the board as well
};

struct TBoardHint {
  QString Header;
  std::vector<TBoardHintLine> Lines;
};

constexpr int BoardHintHeaderLength = 90;

TBoardHint BoardCellHint(const TFinance& AFin, TCluster& ASegment);
// The hint for the clipboard: the header, then a line per hint line with its name, a TAB and
// its value; every line ends with CR LF.
QString BoardHintText(const TBoardHint& AHint);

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
