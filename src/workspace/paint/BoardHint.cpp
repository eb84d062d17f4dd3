#include "BoardHint.h"

#include "BoardLayout.h"
#include "Cluster.h"
#include "KernelFin.h"
#include "Ratio.h"

TBoardHint BoardCellHint(const TFinance& AFin, TCluster& ASegment) {
  TBoardHint hint;
  hint.Header = ASegment.Name().left(BoardHintHeaderLength);
  for (const std::shared_ptr<TRatio>& ratio : AFin.Ratios()) {
    if (!ratio->IsShowInControl(TRatioControl::rcFullPivotHint))
      continue;
    hint.Lines.push_back(TBoardHintLine{
        .Name = ratio->Name(),
        .Value = ASegment.CalculateRatio(*ratio, false),
        .RateType = ratio->RatioType(),
        .PeriodType = ratio->RatioPeriod(),
        .Bold = ratio->IsShowInControl(TRatioControl::rcFullPivot)});
  }
  return hint;
}

QString BoardHintText(const TBoardHint& AHint) {
  QString text = AHint.Header + QStringLiteral("\r\n");
  for (const TBoardHintLine& line : AHint.Lines)
    text += line.Name + u'\t' + line.Value + QStringLiteral("\r\n");
  return text;
}

TBoardHintPlacement PlaceBoardHint(const TBoardHintSituation& ASituation) {
  const QRectF& cell = ASituation.Cell;
  TBoardHintPlacement placement;
  double x = cell.right() - ASituation.Scroll.x();
  double y = cell.top() + BoardLayout::HeaderHeight + ASituation.TabStripHeight -
             ASituation.Scroll.y();
  const double overflow = y + ASituation.HintSize.height() - ASituation.FrameBottom;
  if (overflow > 0) {
    placement.CalloutOffset = overflow;
    y -= overflow;
  }
  if (!ASituation.FirstColumn &&
      ASituation.VisibleRight < cell.right() + ASituation.HintSize.width()) {
    placement.PointsRight = true;
    x = cell.left() - ASituation.Scroll.x() - ASituation.HintSize.width();
  }
  placement.TopLeft = QPointF(x, y);
  return placement;
}
