/*
 * Paints the ratio table: its value cells, its name cells and its header. Each painter collects a
 * plain state from the model and the engine, has a planning function turn it into drawing
 * operations, and runs those through PaintPlanOn. Where there is no ratio data to show, the cells
 * fall back to the standard Qt painting and the header to a plain caption. Value cells and header
 * sections draw nothing while the engine is loading or updating.
 */
#include "RatiosPainters.h"

#include "CellInfo.h"
#include "Cluster.h"
#include "CrmScoringDocument.h"
#include "EditorRatios.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "PlanPainter.h"
#include "Ratio.h"
#include "RatioCellPlan.h"
#include "RatiosNamePlan.h"
#include "RatiosTableModel.h"
#include "ovNoValue.h"

#include <QPainter>

namespace {

// Asked before paint and paintSection fetch any cell or total, so neither reads the engine's
// values in the middle of a load or an update.
bool IsPaintable(const TFinance& AFin) {
  return !AFin.IsLoading() && !AFin.IsUpdating();
}

constexpr TAlphaColor HeaderBackground = 0xff2b2b2b;
constexpr TAlphaColor TransposedHeaderText = 0xffc7c7c7;

} // namespace

TRatiosCellDelegate::TRatiosCellDelegate(const TFinance& AFin, const TRatiosTableModel& AModel,
                                         const TFontTextMeasure& AMeasure, QObject* AParent)
    : QStyledItemDelegate(AParent), FFin(AFin), FModel(AModel), FMeasure(AMeasure),
      FDraw(AMeasure) {}

void TRatiosCellDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const {
  if (!IsPaintable(FFin))
    return;
  const std::optional<TRatiosCell> cell = FModel.CellAt(AIndex.row(), AIndex.column());
  // The model may give a cell without a value or a ratio; both are dereferenced below, so such a
  // cell goes to the standard painting.
  if (!cell || !cell->Info || !cell->Ratio) {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    return;
  }
  const QString text = AIndex.data().toString();
  // This fills the part of the state that depends on the value; the lines below add place,
  // selection and font, which only the view knows.
  TRatioCellState state =
      ReadRatioCellState(TValueGrid::Ratios, *cell->Ratio, *cell->Info, text, FFin.IsComparePeriods());
  // The contents are inset by 3 on each side while ColumnWidth keeps the full width: a cell 100
  // wide has Bounds 94 wide and a ColumnWidth of 100.
  state.Bounds = QRectF(AOption.rect).adjusted(3, 0, -3, 0);
  state.Column = AIndex.column();
  state.Row = AIndex.row();
  state.ColumnWidth = AOption.rect.width();
  state.IsTotal = cell->IsTotal;
  // In a transposed table a total cell is not treated as lying in the last row.
  state.IsLastRow = cell->IsTotal && !FModel.Choice().Transposed;
  // A transposed table shows its texts without bars.
  state.HideBars = state.HideBars || FModel.Choice().Transposed || FModel.Choice().ClearValues;
  state.RowSelected = AOption.state & QStyle::State_Selected;
  state.Focused = AOption.state & QStyle::State_HasFocus;
  state.Family = FMeasure.Base().family();
  state.FontSize = 13;
  PaintPlanOn(*APainter, PlanRatioCell(state, FDraw), FMeasure);
}

TRatiosNameDelegate::TRatiosNameDelegate(const TRatiosTableModel& AModel,
                                         const TFontTextMeasure& AMeasure, QObject* AParent)
    : QStyledItemDelegate(AParent), FModel(AModel), FMeasure(AMeasure) {}

void TRatiosNameDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const {
  TRatiosNameCell cell;
  cell.Bounds = AOption.rect;
  cell.Text = AIndex.data().toString();
  cell.Row = AIndex.row();
  cell.IsWholeRow = AIndex.row() == FModel.WholeRow();
  // Rows without a segment, and models without a parameter, leave StageColour at its default. The
  // engine and its CRM document may each be missing too; the funnel is then passed as null.
  const TCluster* segment = FModel.SegmentOfFixedRow(AIndex.row());
  const TFinance* fin = FModel.Engine();
  const ICrmScoringDocument* document = fin ? fin->CrmDocument() : nullptr;
  if (segment && FModel.Parameter())
    cell.StageColour =
        RatiosStageColour(*FModel.Parameter(), FModel.Choice().Transposed,
                          document ? &document->StatusesFunnel() : nullptr, segment->Name());
  const TPaintPlan plan = PlanRatiosNameCell(cell);
  // An empty plan means the name cell needs nothing special, so the standard delegate draws it.
  if (plan.Ops.empty())
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
  else
    PaintPlanOn(*APainter, plan, FMeasure);
}

TRatiosHeaderView::TRatiosHeaderView(const TFinance& AFin, const TRatiosTableModel& AModel,
                                     const TFontTextMeasure& AMeasure, QWidget* AParent)
    : QHeaderView(Qt::Horizontal, AParent), FFin(AFin), FModel(AModel), FMeasure(AMeasure),
      FDraw(AMeasure) {
  // QHeaderView starts with both switches off; without them a click on a section emits no
  // sectionClicked and the columns cannot be dragged.
  setSectionsClickable(true);
  setSectionsMovable(true);
}

// The base class still decides the width. Only the height is replaced, with a different one while
// periods are compared.
QSize TRatiosHeaderView::sectionSizeFromContents(int ALogicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(ALogicalIndex);
  size.setHeight(FFin.IsComparePeriods() ? HeightComparing : Height);
  return size;
}

// The index is the logical one, which stays with its column when the user drags sections about, so
// the ratio, the total and the sort mark all move along with it.
void TRatiosHeaderView::paintSection(QPainter* APainter, const QRect& ARect,
                                     int ALogicalIndex) const {
  if (!IsPaintable(FFin))
    return;
  const TRatio* ratio = FModel.RatioOfColumn(ALogicalIndex);
  const TClusterRatios* total = FModel.Table().Total();
  // The total's values are numbered from 0 without the leading column, so section 3 reads value 2.
  // The ratio is tested first, so a section without one never computes an index.
  const TCellInfo* totalCell = total && ratio ? total->Value(ALogicalIndex - 1) : nullptr;
  TPaintPlan plan;
  // The background goes into the plan first, so that the caption or the header operations added
  // later lie over it.
  plan.Add(TPlanFill{QRectF(ARect), HeaderBackground});
  if (!ratio || !totalCell) {
    plan.Add(TPlanText{QRectF(ARect).adjusted(4, 0, -4, 0),
                       FModel.headerData(ALogicalIndex, Qt::Horizontal).toString(),
                       TransposedHeaderText, 12, true, Qt::AlignCenter});
    PaintPlanOn(*APainter, plan, FMeasure);
    return;
  }
  TRatioHeaderState state;
  state.Bounds = ARect;
  state.Name = ratio->Name();
  // A text ratio has no total to print, so its ValueText stays empty.
  if (ratio->RatioType() != TRatioType::Text)
    state.ValueText = RatioHeaderValueText(*ratio, *totalCell);
  // A ratio without a stored record, or with a colour that cannot be read, keeps the default
  // background. The top byte is forced to ff to make the colour opaque: 0x00336699 becomes
  // 0xff336699.
  if (const std::shared_ptr<TKDXRatio> stored = ratio->KDX())
    if (const std::optional<uint32_t> colour = ReadColorText(stored->Color))
      state.Background = *colour | 0xff000000u;
  state.ComparePeriods = FFin.IsComparePeriods();
  state.ChangeText = totalCell->AsSmartChange();
  // NoValueFloat marks a missing change and is no real number, so it is passed on as 0, neither a
  // rise nor a fall.
  state.Change = totalCell->Change() == NoValueFloat ? 0 : totalCell->Change();
  state.IsSortColumn = FModel.SortColumn() == ALogicalIndex;
  state.SortReverse = FModel.SortReverse();
  state.Family = FMeasure.Base().family();
  const TPaintPlan header = PlanRatioHeader(state, FDraw);
  plan.Ops.insert(plan.Ops.end(), header.Ops.begin(), header.Ops.end());
  PaintPlanOn(*APainter, plan, FMeasure);
}
