/*
 * Builds the text of a cell's hint from the segment's ratios and works out where the hint stands.
 * The two functions are independent: the placement needs only the measured size of the hint, not
 * its content.
 */
#include "BoardHint.h"

#include "BoardLayout.h"
#include "Cluster.h"
#include "KernelFin.h"
#include "Ratio.h"

THintContent BoardCellHint(const TFinance& AFin, TCluster& ASegment) {
  THintContent hint;
  hint.Header = ASegment.Name().left(BoardHintHeaderLength);
  for (const std::shared_ptr<TRatio>& ratio : AFin.Ratios()) {
    if (!ratio->IsShowInControl(TRatioControl::rcFullPivotHint))
      continue;
    // The reference is used only until the next row is added, since growing the list may move its
    // rows.
    THintData& line = hint.Rows.emplace_back(ratio->Name(), ASegment.CalculateRatio(*ratio, false));
    line.RateType = ratio->RatioType();
    line.PeriodType = ratio->RatioPeriod();
    line.Bold = ratio->IsShowInControl(TRatioControl::rcFullPivot);
  }
  return hint;
}

TBoardHintPlacement PlaceBoardHint(const TBoardHintSituation& ASituation) {
  const QRectF& cell = ASituation.Cell;
  TBoardHintPlacement placement;
  double x = cell.right() - ASituation.Scroll.x();
  double y = cell.top() + BoardLayout::HeaderHeight + ASituation.TabStripHeight -
             ASituation.Scroll.y();
  // A hint at y = 96 with height 100 and a frame bottom of 150 overflows by 46: it moves up to 50,
  // and the callout goes down by 46 to keep pointing at the cell.
  const double overflow = y + ASituation.HintSize.height() - ASituation.FrameBottom;
  if (overflow > 0) {
    placement.CalloutOffset = overflow;
    y -= overflow;
  }
  // Both sides are content coordinates, so no scroll offset is applied. A cell ending at 700 with
  // a hint 200 wide flips when the visible area ends at 800. The first column keeps its hint on
  // the right regardless.
  if (!ASituation.FirstColumn &&
      ASituation.VisibleRight < cell.right() + ASituation.HintSize.width()) {
    placement.PointsRight = true;
    x = cell.left() - ASituation.Scroll.x() - ASituation.HintSize.width();
  }
  placement.TopLeft = QPointF(x, y);
  return placement;
}
