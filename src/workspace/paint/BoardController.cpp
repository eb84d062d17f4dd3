/*
 * Translates board gestures into changes of the engine and of the frame's selection, both of which
 * it refers to without owning, so they must outlive it. ChooseCell only classifies a click and
 * leaves acting on the answer to its caller. Columns and rows are positions in the engine's
 * current parameter and segment lists, so hiding a column or toggling the weekdays can make
 * positions taken earlier out of date. Before a parameter leaves the list, the selection is told
 * to forget it.
 */
#include "BoardController.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"

#include <algorithm>
#include <cmath>

namespace BoardOthers {

// Only the vertical position is tested, and one row height is kept free below the cell. With a
// viewport at top 100 and height 400 and rows of 20, the cell's bottom may reach 480; a cell from
// 200 to 220 puts the panel at y = 122.
std::optional<QRectF> PanelGeometry(const QRectF& ALastCellInContent, const QRectF& AViewport,
                                    double ARowHeight) {
  const QRectF& r = ALastCellInContent;
  if (AViewport.top() > r.top() || r.bottom() > AViewport.top() + AViewport.height() - ARowHeight)
    return std::nullopt;
  return QRectF(r.left() - AViewport.left(), r.bottom() + 2 - AViewport.top(), r.width() + 2,
                r.height());
}

std::optional<int> DragDelta(double AY, double APanelHeight) {
  if (APanelHeight <= 0 || (AY >= 0 && AY <= APanelHeight))
    return std::nullopt;
  // With a height of 20, y = 45 gives 2 and y = -5 gives 0 - 1 = -1. The extra step upwards keeps
  // the result from being 0, which ChangeVisibleSegments takes as the request for the default set.
  const int steps = int(std::trunc(AY / APanelHeight));
  return AY > APanelHeight ? steps : steps - 1;
}

} // namespace BoardOthers

TParameter* TBoardController::ParameterAt(int AColumn) const {
  const auto& parameters = FFin->Parameters();
  return AColumn >= 0 && std::size_t(AColumn) < parameters.size()
             ? parameters[std::size_t(AColumn)]
             : nullptr;
}

TCluster* TBoardController::SegmentAt(int AColumn, int ARow) const {
  const TParameter* parameter = ParameterAt(AColumn);
  if (!parameter || ARow < 0 || std::size_t(ARow) >= parameter->Clusters().size())
    return nullptr;
  return parameter->Clusters()[std::size_t(ARow)];
}

// Finds the column through the segment's parameter and then the row, both by address. A segment
// whose parameter was taken off the board gives (-1, -1).
QPoint TBoardController::CellOf(const TCluster* ASegment) const {
  if (!ASegment)
    return {-1, -1};
  const auto& parameters = FFin->Parameters();
  const auto column = std::find(parameters.begin(), parameters.end(), ASegment->Parameter());
  if (column == parameters.end())
    return {-1, -1};
  const auto& segments = (*column)->Clusters();
  const auto row = std::find(segments.begin(), segments.end(), ASegment);
  if (row == segments.end())
    return {-1, -1};
  return {int(column - parameters.begin()), int(row - segments.begin())};
}

TBoardCellChoice TBoardController::ChooseCell(int AColumn, int ARow, const QString& ACellText,
                                              const QString& ACustomizeCaption) const {
  const TParameter* parameter = ParameterAt(AColumn);
  if (!parameter)
    return TBoardCellChoice::Ignored;
  TCluster* segment = SegmentAt(AColumn, ARow);
  if (!segment)
    return TBoardCellChoice::ActivateColumn;
  // While a column is active, choosing the segment already held by the selection still counts as a
  // choice, so that the selection can go back from the column to the segment.
  if (!FSelection->IsColActive() && FSelection->SelectedCluster() == segment)
    return TBoardCellChoice::Unchanged;
  // The cell text is trimmed because BoardColumnTexts pads names with blanks.
  if (parameter == FFin->ParameterTime() && !ACustomizeCaption.isEmpty() &&
      ACellText.trimmed() == ACustomizeCaption)
    return TBoardCellChoice::ChoosePeriod;
  return TBoardCellChoice::SelectSegment;
}

void TBoardController::SelectSegment(TCluster& ASegment) {
  FSelection->SetColActive(false);
  FSelection->Select(&ASegment);
  if (FIsBars)
    CalcAllConv(ASegment);
}

// Only the percentage is kept; the text is discarded. The value is part of the figure cache's
// stamp, so a change of it makes the cache start afresh.
void TBoardController::CalcAllConv(TCluster& ASegment) {
  QString text;
  double allConv = 0;
  FFin->All().CalcBar(&ASegment, text, nullptr, allConv);
  FSelection->SetAllConv(allConv);
}

bool TBoardController::ActivateColumn(int AColumn, bool ANewColumn) {
  TParameter* parameter = ParameterAt(AColumn);
  // An empty column is refused before the selection is touched, which also guarantees that front()
  // below has an element.
  if (!parameter || parameter->Clusters().empty())
    return false;
  FSelection->SetColActive(true);
  // This has to precede the selections below, since the last Select call settles what is selected.
  if (ANewColumn)
    FSelection->Select(parameter->Clusters().front());
  if (parameter->ParameterType() == TParameterType::ptDate)
    FSelection->Select(&FFin->All());
  else
    FSelection->Select(parameter);
  return true;
}

// The position matters only when no segment is selected, and then only row 0 counts. The column is
// marked active even when the answer is null.
TCluster* TBoardController::DrillDown(int AColumn, int ARow) {
  FSelection->SetColActive(true);
  TCluster* segment = FSelection->SelectedCluster();
  if (!segment && ARow == 0)
    segment = SegmentAt(AColumn, 0);
  if (!segment)
    return nullptr;
  if (!IsWholeTableSegment(*FFin, *segment))
    FFin->AddFilterTemp(segment, nullptr, nullptr, false);
  return segment;
}

bool TBoardController::HasOthersPanel(int AColumn) const {
  const TParameter* parameter = ParameterAt(AColumn);
  if (!parameter || parameter == FFin->ParameterTime() || parameter->Clusters().empty())
    return false;
  // The selected parameter is tested, not the column's own, because ChangeVisibleSegments acts on
  // the selected one first. A period or stage parameter as the selection therefore removes the
  // panel from every column.
  const TParameter* selected = FSelection->SelectedParam();
  return !selected || (selected->PeriodClustersType() == TPeriodClustersType::None &&
                       !selected->IsStages());
}

void TBoardController::ChangeVisibleSegments(int ADelta, int APanelColumn) {
  TParameter* parameter = FSelection->SelectedParam();
  if (!parameter)
    parameter = ParameterAt(APanelColumn);
  if (!parameter)
    return;
  // The default must be handled before the arithmetic, where a change of 0 would fix the present
  // count instead of restoring the default set.
  if (ADelta == BoardOthers::Default) {
    parameter->SetVisibleParams(-1, {});
    return;
  }
  // The count the engine takes leaves out the Others segment.
  const auto& clusters = parameter->Clusters();
  // Six segments including Others count as 5, so a change of -2 asks for 3. BoardOthers::Min takes
  // the sum far below zero, and the clamp makes it 0.
  const int shown = int(clusters.size()) -
                    int(std::count(clusters.begin(), clusters.end(), &parameter->Others()));
  parameter->SetClustersNumCurrent(std::max(0, shown + ADelta));
}

bool TBoardController::IsCanHideColumn(int AColumn) const {
  const TParameter* parameter = ParameterAt(AColumn);
  return parameter && parameter != FFin->ParameterTime() && parameter != FFin->ParameterMoney();
}

bool TBoardController::HideColumn(int AColumn) {
  if (!IsCanHideColumn(AColumn))
    return false;
  TParameter* parameter = ParameterAt(AColumn);
  // The selection must let go of the parameter while it is still on the list. The erase then moves
  // all later columns one position to the left.
  Forget(*parameter);
  auto& parameters = FFin->Parameters();
  parameters.erase(parameters.begin() + AColumn);
  return true;
}

bool TBoardController::ToggleWeekDays() {
  auto& parameters = FFin->Parameters();
  const auto weekDays = std::find_if(parameters.begin(), parameters.end(), [](const TParameter* AParameter) {
    return AParameter->PeriodClustersType() == TPeriodClustersType::WeekDays;
  });
  if (weekDays == parameters.end()) {
    FFin->AddWeekParam();
    return false;
  }
  // Forget comes first, as the erase below makes the iterator unusable.
  Forget(**weekDays);
  parameters.erase(weekDays);
  return true;
}

// The end day comes before the start day here, the reverse of SetDayPeriod; both have the same
// type, so a swap would compile. Equal days are accepted.
TCustomizePeriodResult TBoardController::CustomizePeriod(bool ATryLast, TDateTime AToDay,
                                                         TDateTime AFromDay) {
  if (!FFin->IsTimeUsed() || FFin->Parameters().empty())
    return TCustomizePeriodResult::Nothing;
  if (AToDay < AFromDay)
    return ATryLast ? TCustomizePeriodResult::Nothing : TCustomizePeriodResult::Impossible;
  // The proposed days change only once the period has been accepted; a refused one leaves the
  // earlier days in place.
  FDayPeriodFrom = AFromDay;
  FDayPeriodTo = AToDay;
  FFin->Parameters().front()->AddUserPeriod(AFromDay, AToDay, ATryLast);
  return TCustomizePeriodResult::Added;
}

void TBoardController::Forget(const TParameter& AParameter) {
  FSelection->Forget(AParameter);
}
