// The hint window of the board's cells and the chart's points.

#include "frmAnalyze.h"

#include "BoardHint.h"
#include "HintFrame.h"
#include "KanbanBoard.h"
#include "Project.h"

#include <QHeaderView>

// Places and fills one hint window shared by the board's cells and the chart's points, made on
// first use and owned by the frame. For a board cell the engine supplies the content,
// PlaceBoardHint works out a position from the cell, scroll and frame sizes, and the result is
// mapped to the screen. A chart hint comes with its content and a global position ready.
THintFrame& TFrameAnalyze::Hint() {
  if (!FHint) {
    FHint = new THintFrame(this);
    FHint->setObjectName(QStringLiteral("FHint"));
  }
  return *FHint;
}

void TFrameAnalyze::ShowBoardHint(TCluster* ASegment, const QRect& ACell) {
  if (!FProject || !ASegment)
    return;
  THintFrame& hint = Hint();
  const QTableView& grid = FBoard->Grid();
  const QWidget& viewport = *grid.viewport();
  // The board's viewport in the frame; the header stands above it.
  const QPoint origin = viewport.mapTo(this, QPoint(0, 0));
  const QPointF scroll(grid.horizontalHeader()->offset(), grid.verticalHeader()->offset());
  TBoardHintSituation situation;
  situation.Cell = QRectF(ACell).translated(scroll);
  situation.Scroll = scroll;
  // The placement works down from the frame's top, so the board header is taken off the viewport's
  // offset.
  situation.TabStripHeight = origin.y() - BoardLayout::HeaderHeight;
  THintContent content;
  if (!RunEngineOperation([&] { content = BoardCellHint(FProject->Fin(), *ASegment); }))
    return;
  situation.HintSize = hint.SetContent(std::move(content));
  situation.FrameBottom = height();
  // Right edge in the same scrolled coordinates as Cell: scrolled by 200 in a viewport 800 wide,
  // it is 1000.
  situation.VisibleRight = scroll.x() + viewport.width();
  situation.FirstColumn = FBoard->Controller().CellOf(ASegment).x() == 0;
  const TBoardHintPlacement placement = PlaceBoardHint(situation);
  // Just x is shifted by the viewport's offset; the vertical one already went into the placement
  // through TabStripHeight.
  hint.ShowAt(mapToGlobal(placement.TopLeft.toPoint() + QPoint(origin.x(), 0)));
}

void TFrameAnalyze::ShowChartHint(const TChartHint& AHint, const QPoint& AGlobalPos,
                                  int ACalloutLength) {
  // The hint stands beside the point, past its callout.
  Hint().ShowContent({AHint.Header, AHint.Rows}, AGlobalPos + QPoint(ACalloutLength, 0));
}

void TFrameAnalyze::HideHint() {
  if (FHint)
    FHint->hide();
}
