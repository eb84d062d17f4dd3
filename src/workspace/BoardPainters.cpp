/*
 * Draws the board one cell or header section at a time: it gathers a state, turns it into a plan
 * and lets PaintPlanOn carry the plan out. The context, the model and the text measure are held by
 * reference, so they must outlive both classes. The delegate also remembers value widths from one
 * cell of a column to the next, which ties its result to the order in which rows are painted.
 */
#include "BoardPainters.h"

#include "BoardModel.h"
#include "KernelFin.h"
#include "PlanPainter.h"

#include <QPainter>

bool IsBoardPaintable(const TBoardContext& AContext) {
  // The engine is tested first because the next two checks go through it. An unset IsReLoading
  // counts as no reload.
  return AContext.Fin && !AContext.Fin->IsLoading() && !AContext.Fin->IsUpdating() &&
         !(AContext.IsReLoading && AContext.IsReLoading());
}

TBoardDelegate::TBoardDelegate(const TBoardContext& AContext, const TBoardModel& AModel,
                               const TFontTextMeasure& AMeasure, QObject* AParent)
    : QStyledItemDelegate(AParent), FContext(AContext), FModel(AModel), FMeasure(AMeasure),
      FDraw(AMeasure) {}

void TBoardDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                           const QModelIndex& AIndex) const {
  if (!IsBoardPaintable(FContext))
    return;
  const int column = AIndex.column();
  std::vector<int>& widths = FWidths[column];
  // Row 0 starts a new pass over the column, so widths from the last pass must not mix with it. A
  // repaint that leaves row 0 out goes on with the widths it finds.
  if (AIndex.row() == 0)
    widths.clear();
  constexpr int m = BoardLayout::CellMargin;
  const TBoardCellFlags flags{.Selected = bool(AOption.state & QStyle::State_Selected),
                              .Focused = bool(AOption.state & QStyle::State_HasFocus),
                              .RowSelected = false};
  const auto state =
      ReadBoardCellState(FContext, column, AIndex.row(),
                         QRectF(AOption.rect).adjusted(m, m, -m, -m), flags, FModel.TagFloat(column));
  if (!state)
    return;
  PaintPlanOn(*APainter, PlanBoardCell(*state, FDraw, widths), FMeasure);
}

TBoardHeaderView::TBoardHeaderView(const TBoardContext& AContext, const TBoardModel& AModel,
                                   const TFontTextMeasure& AMeasure, QWidget* AParent)
    : QHeaderView(Qt::Horizontal, AParent), FContext(AContext), FModel(AModel),
      FMeasure(AMeasure), FDraw(AMeasure) {}

void TBoardHeaderView::paintSection(QPainter* APainter, const QRect& ARect,
                                    int ALogicalIndex) const {
  const TParameter* parameter = FModel.Parameter(ALogicalIndex);
  if (!parameter || !IsBoardPaintable(FContext))
    return;
  const TFrameSelection* selection = FContext.Selection;
  TBoardHeaderState header;
  header.Bounds = ARect;
  header.Text = FModel.HeaderText(ALogicalIndex);
  header.IsPeriodColumn = IsBoardPeriodColumn(ALogicalIndex, header.Text);
  // Column 0 is never marked as selected. The other columns compare addresses, so two parameters
  // with equal names stay distinct.
  header.IsSelectedParameter = ALogicalIndex > 0 && selection &&
                               selection->SelectedType() == TSelectedType::Parameter &&
                               selection->SelectedParam() == parameter;
  header.Settings = TTextSettings{.Family = FMeasure.Base().family(), .Size = 13, .Bold = true,
                                  .Align = Qt::AlignCenter};
  header.Background = BoardColours::HeaderBackground;
  PaintPlanOn(*APainter, PlanBoardHeader(header, FDraw), FMeasure);
}
