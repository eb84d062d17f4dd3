// The board's cell hint.

#include "frmAnalyze.h"

#include "BoardHint.h"
#include "HintFrame.h"
#include "KanbanBoard.h"
#include "Project.h"

#include <QHeaderView>

void TFrameAnalyze::ShowBoardHint(TCluster* ASegment, const QRect& ACell) {
  if (!FProject || !ASegment)
    return;
  if (!FHint) {
    FHint = new THintFrame(this);
    FHint->setObjectName(QStringLiteral("FHint"));
  }
  const QTableView& grid = FBoard->Grid();
  const QWidget& viewport = *grid.viewport();
  // The board's viewport in the frame; the header stands above it.
  const QPoint origin = viewport.mapTo(this, QPoint(0, 0));
  const QPointF scroll(grid.horizontalHeader()->offset(), grid.verticalHeader()->offset());
  TBoardHintSituation situation;
  situation.Cell = QRectF(ACell).translated(scroll);
  situation.Scroll = scroll;
  situation.TabStripHeight = origin.y() - BoardLayout::HeaderHeight;
  THintContent content;
  if (!RunEngineOperation([&] { content = BoardCellHint(FProject->Fin(), *ASegment); }))
    return;
  situation.HintSize = FHint->SetContent(std::move(content));
  situation.FrameBottom = height();
  situation.VisibleRight = scroll.x() + viewport.width();
  situation.FirstColumn = FBoard->Controller().CellOf(ASegment).x() == 0;
  const TBoardHintPlacement placement = PlaceBoardHint(situation);
  FHint->ShowAt(mapToGlobal(placement.TopLeft.toPoint() + QPoint(origin.x(), 0)));
}

void TFrameAnalyze::HideBoardHint() {
  if (FHint)
    FHint->hide();
}
