// The analysis frame's Ratios tab parameter: chosen in the tab's list or in the ribbon's
// parameter menu; and the segment chosen in the table's fixed column.

#include "frmAnalyze.h"

#include "Cluster.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "MenuClear.h"
#include "Parameter.h"
#include "Project.h"
#include "RatiosTableModel.h"
#include "ovConstants.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// Longer names are cut rather than refused: a name of 130 characters shows its first 100 in the
// combo, the menu and the button alike.
constexpr int ParameterCaptionLength = 100;
// The radio group of the parameter menu's items, one per fill.
const QString FastMenuGroupName = QStringLiteral("FastMenuParameters");

QString ParameterCaption(const TParameter& AParameter) {
  return AParameter.Name().left(ParameterCaptionLength);
}

// Null until FillFastMenu has put a group under this menu, so callers test the result.
QActionGroup* FastMenuGroup(const QMenu& AMenu) {
  return AMenu.findChild<QActionGroup*>(FastMenuGroupName, Qt::FindDirectChildrenOnly);
}

} // namespace

// The former button's menu is cleared before its pointer is lost. Null detaches the button without
// a refill; passing the same button again just fills its menu anew.
void TFrameAnalyze::SetFastPivotButton(QToolButton* AButton) {
  if (FFastPivotButton && FFastPivotButton != AButton && FFastPivotButton->menu())
    ClearMenu(*FFastPivotButton->menu());
  FFastPivotButton = AButton;
  if (AButton)
    FillFastMenu();
}

// Rebuilds the combo and the menu from the engine's parameter list, both in list order. A
// parameter's position in that list is therefore also its combo index and its action index, which
// SyncRatiosTabParameter relies on.
void TFrameAnalyze::FillFastMenu() {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  RatiosParameter();
  {
    // Clearing and filling move the combo's current index; the flag marks those changes as not the
    // user's. The rollback puts back the earlier value, so a caller that had already raised it
    // keeps it raised.
    const QScopedValueRollback restore(FIsComboUpdating, true);
    cbParametersOfRatiosTab->clear();
    for (const TParameter* parameter : fin.Parameters())
      cbParametersOfRatiosTab->addItem(ParameterCaption(*parameter));
  }
  if (QMenu* menu = FFastPivotButton ? FFastPivotButton->menu() : nullptr) {
    ClearMenu(*menu);
    auto* group = new QActionGroup(menu);
    group->setObjectName(FastMenuGroupName);
    for (TParameter* parameter : fin.Parameters()) {
      // An action created with the group as parent joins it, and the group is exclusive by
      // default: checking one item unchecks the former.
      auto* item = new QAction(ParameterCaption(*parameter), group);
      item->setCheckable(true);
      menu->addAction(item);
      // The item names its parameter only while this engine still has it.
      connect(item, &QAction::triggered, this, [this, engine = &fin, parameter] {
        // The order of the tests matters: the engine is dereferenced only after its address
        // matched the current project's, and the parameter is merely compared as a pointer until
        // found in the list.
        if (!FProject || &FProject->Fin() != engine ||
            std::ranges::find(engine->Parameters(), parameter) == engine->Parameters().end())
          return;
        miFastPivotClick(*parameter);
      });
    }
  }
  // The rebuilt items are all unchecked and the combo has lost its choice, so the stored parameter
  // is shown again last.
  SyncRatiosTabParameter();
}

// Needs an open project; the menu's handler has tested that before calling.
void TFrameAnalyze::miFastPivotClick(TParameter& AParameter) {
  if (FFastPivotButton)
    FFastPivotButton->setText(ParameterCaption(AParameter));
  FState.RatiosParam = &AParameter;
  // The board column is the parameter's position in the engine's list: the third parameter
  // activates column 2. A parameter outside the list leaves the board's column alone.
  const std::vector<TParameter*>& columns = FProject->Fin().Parameters();
  if (const auto column = std::ranges::find(columns, &AParameter);
      FBoard && column != columns.end())
    FBoard->ActivateColumn(int(column - columns.begin()));
  ShowRatiosTabAnew();
}

// Brings combo, button caption and menu check in line with the stored parameter without changing
// the state. A stored parameter requires an open project here.
void TFrameAnalyze::SyncRatiosTabParameter() {
  const TParameter* chosen = FState.RatiosParam;
  if (!chosen)
    return;
  const std::vector<TParameter*>& parameters = FProject->Fin().Parameters();
  // A parameter that is not found gives the list's size: with five parameters the index is 5, so
  // the combo gets -1, no choice, and a menu of five items gets no new check.
  const int index = int(std::ranges::find(parameters, chosen) - parameters.begin());
  {
    const QScopedValueRollback restore(FIsComboUpdating, true);
    cbParametersOfRatiosTab->setCurrentIndex(index < int(parameters.size()) ? index : -1);
  }
  if (!FFastPivotButton)
    return;
  FFastPivotButton->setText(ParameterCaption(*chosen));
  // Checking an item from code emits toggled, not triggered, so miFastPivotClick does not run
  // again from here.
  if (const QActionGroup* group =
          FFastPivotButton->menu() ? FastMenuGroup(*FFastPivotButton->menu()) : nullptr)
    if (index < int(group->actions().size()))
      group->actions()[index]->setChecked(true);
}

void TFrameAnalyze::SelectCluster(TCluster* ASegment) {
  FState.DrawChartStyle = FState.DiagramClusterType;
  FState.Selection.Select(ASegment);
  SetChartStyle(FState.DrawChartStyle);
  DrawChart(ASegment);
  FillInfoTable();
}

// Finds the segment by its exact name in the parameter the active tab works with; an unknown name
// leaves the selection as it was.
void TFrameAnalyze::SelectClusterByName(const QString& AName) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  // "Total" is the whole of the periods, never a segment of that name.
  if (AName == GlobalStrings.Total) {
    if (TCluster* whole = WholeOfPeriods(fin))
      SelectCluster(whole);
    return;
  }
  // The Ratios tab has a parameter of its own, which may differ from the one selected elsewhere.
  const TParameter* parameter =
      FState.ActiveTab == TAnalyzeTab::Ratios ? RatiosParameter() : SelectedParam();
  if (TCluster* segment = parameter ? parameter->FindExactCluster(AName) : nullptr)
    SelectCluster(segment);
}

// A negative row or a transposed table selects nothing.
void TFrameAnalyze::sgFastPivotFixedSelectCell(int ARow) {
  if (!FProject || ARow < 0 || FRatiosModel->Choice().Transposed)
    return;
  if (ARow == FRatiosModel->WholeRow()) {
    SelectClusterByName(GlobalStrings.Total);
  } else if (TCluster* segment = FRatiosModel->SegmentOfFixedRow(ARow)) {
    SelectCluster(segment);
  } else {
    return;
  }
  // The value grid keeps its column on the chosen row.
  const QScopedValueRollback restore(FIsComboUpdating, true);
  // Column 0 holds the names, and no current cell gives -1; both become column 1, while a current
  // column 4 stays 4.
  const int column = std::max(sgFastPivot->currentIndex().column(), 1);
  sgFastPivot->setCurrentIndex(FRatiosModel->index(ARow, column));
  sgFastPivot->scrollTo(sgFastPivot->currentIndex());
}
