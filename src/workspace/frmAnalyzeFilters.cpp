// The analysis frame's filter list and search box.

#include "frmAnalyze.h"

#include "Cluster.h"
#include "FilterChecksModel.h"
#include "FilterList.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "PopupComboBox.h"
#include "Project.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>

// Turns filter choices, searches and drill-downs into engine filter changes, and lets Back undo
// them. FFilterList holds the items and the selection, and cbFilters mirrors it index by index, so
// the combo is refilled from it and not edited on its own. Engine calls go through
// RunEngineOperation, whose false result stops the redraw after a choice, a search or a
// drill-down. Searches and drill-downs end in ShowDrillData, which stores the former tab and
// filter index in the FBack fields for bBackClick. ConnectFilterList is meant to run once, since
// each call makes another checks model and grid.
void TFrameAnalyze::ConnectFilterList(TPopupComboBox* AList) {
  connect(AList, &TPopupComboBox::PopupOpening, this, [this] {
    FFilterList.Opened();
    // Opening the popup may change the first item's text, so that text alone is copied over. The
    // list needs at least one item here, because front() is called on it.
    cbFilters->setItemText(0, FFilterList.Items().front().Text);
  });
  connect(AList, &QComboBox::currentIndexChanged, this, &TFrameAnalyze::cbFiltersChange);
  connect(edSearch, &QLineEdit::textEdited, this, [this] { SetSearchStruckOut(false); });
  connect(edSearch, &QLineEdit::returnPressed, this, &TFrameAnalyze::SearchText);
  connect(bBack, &QPushButton::clicked, this, &TFrameAnalyze::bBackClick);
  connect(bFilters, &QPushButton::clicked, this, &TFrameAnalyze::bFiltersClick);
  FFilterChecks = new TFilterChecksModel(this);
  grFilterChecks = new QTableView;
  grFilterChecks->setObjectName(QStringLiteral("grFilterChecks"));
  grFilterChecks->setModel(FFilterChecks);
  tbFilters->layout()->addWidget(grFilterChecks);
}

void TFrameAnalyze::bFiltersClick() {
  // With the scoring ratio cleared, AddToScoring refuses until one is chosen again.
  FState.RatioScoring = nullptr;
  OpenFiltersRatios();
}

bool TFrameAnalyze::CheckFilterCandidate(TCluster* ASegment) {
  return FProject && FFilterCandidate.Check(ASegment, FProject->Fin().Filters());
}

void TFrameAnalyze::FillFilterList() {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  FFilterList.Fill(fin.UserFilters(), fin.Filter().get());
  ShowFilterList();
}

void TFrameAnalyze::ShowFilterList() {
  // Clearing and refilling the combo would emit currentIndexChanged, and cbFiltersChange would
  // then apply a filter nobody chose.
  const QSignalBlocker blocker(cbFilters);
  cbFilters->clear();
  for (const TFilterListItem& item : FFilterList.Items())
    cbFilters->addItem(item.Text);
  cbFilters->setCurrentIndex(FFilterList.Selected());
}

void TFrameAnalyze::ShowTemporaryFilterInList() {
  if (!FProject)
    return;
  FFilterList.ShowTemporaryFilter(FProject->Fin().FilterTemp());
  ShowFilterList();
}

void TFrameAnalyze::cbFiltersChange(int AIndex) {
  if (!FProject || AIndex < 0)
    return;
  TFinance& fin = FProject->Fin();
  // The combo has already moved to AIndex when this runs. During an update the choice is turned
  // down, and refilling puts the combo back on FFilterList's own selection.
  if (fin.IsUpdating()) {
    ShowFilterList();
    return;
  }
  FFilterList.Select(AIndex);
  const std::shared_ptr<TFilter> filter = FFilterList.SelectedFilter();
  // A filter chosen after a drill-down makes the remembered table stale, so Back will take the
  // path that shows its tab anew.
  FBackChanged = true;
  if (RunEngineOperation([&fin, &filter] { ApplyChosenFilter(fin, filter); }))
    RefreshAll();
}

void TFrameAnalyze::SetSearchStruckOut(bool AStruckOut) {
  QFont font = edSearch->font();
  font.setStrikeOut(AStruckOut);
  edSearch->setFont(font);
}

void TFrameAnalyze::SearchText() {
  if (!FProject)
    return;
  // The search may change what the current board column holds.
  const auto placeOthers = qScopeGuard([this] {
    if (FBoard)
      FBoard->UpdateCellOthersPanel(-1);
  });
  const QString text = edSearch->text();
  // An empty search just removes the strike-out. The scope guard still refreshes the board's
  // Others panel on this return, as on the ones below.
  if (text.isEmpty()) {
    SetSearchStruckOut(false);
    return;
  }
  TFinance& fin = FProject->Fin();
  TCluster* found = nullptr;
  if (!RunEngineOperation([&] { found = fin.SetSearchCluster(text, nullptr); }))
    return;
  // A cluster may come back and still hold no rows; that counts as no match and strikes the text
  // out.
  const bool matched = found && found->GetCount() > 0;
  SetSearchStruckOut(!matched);
  if (!matched)
    return;
  ShowDrillData();
  edSearch->setFocus();
}

// Runs on the frame that owns the segment, while AFrom is the frame where the user clicked. A
// segment of another engine is ignored, since its pointer means nothing to this project's filters.
void TFrameAnalyze::DrillDownFrom(TFrameAnalyze& AFrom, TCluster* ASegment,
                                  const std::shared_ptr<TRatio>& ARatio) {
  if (!FProject || !ASegment || &ASegment->Fin() != &FProject->Fin())
    return;
  TFinance& fin = FProject->Fin();
  if (!RunEngineOperation([&] { fin.AddFilterTemp(ASegment, ARatio, nullptr, false); }))
    return;
  emit ProjectTabRequested(DocumentFullName());
  ShowDrillData();
  // This has to follow ShowDrillData, which clears FBackProj; set earlier, the way back to the
  // other project would be lost.
  FBackProj = &AFrom;
}

// Engines are matched by address among the other open frames, so this frame's own engine and one
// with no open frame both give null.
TFrameAnalyze* TFrameAnalyze::FrameOfEngine(const TFinance& AFin) const {
  for (TFrameAnalyze* frame : OtherProjectFrames())
    if (&frame->Project()->Fin() == &AFin)
      return frame;
  return nullptr;
}

// Expects the temporary filter to be in the engine already: the data is filled from it and the
// list then shows it.
void TFrameAnalyze::ShowDrillData() {
  FBackProj.clear();
  FBackChanged = false;
  // Tab and filter index are read before the calls below change them; read later, Back would lead
  // to the Data tab and the temporary filter.
  FBackTab = FState.ActiveTab;
  FBackFilterIndex = FFilterList.Selected();
  SetActiveTab(TAnalyzeTab::Data);
  FillData();
  ShowTemporaryFilterInList();
  bBack->show();
}

void TFrameAnalyze::bBackClick() {
  if (!FProject)
    return;
  if (FBackProj) {
    // The rows came from another project's table: its tab comes back.
    const QString fileName = FBackProj->DocumentFullName();
    FBackProj.clear();
    emit ProjectTabRequested(fileName);
    return;
  }
  TFinance& fin = FProject->Fin();
  const bool keepsRows = FBackTab == TAnalyzeTab::Ratios || FBackTab == TAnalyzeTab::CrossTable;
  if (keepsRows && !FBackChanged) {
    // An unchanged table is shown as it was, rows and scroll position kept; only the
    // temporary filter goes.
    {
      // The flag is up just while the tab is activated, and the rollback restores its former value
      // even if that throws. The inner block ends before the engine operation starts.
      const QScopedValueRollback restore(FBackInProcess, true);
      SetActiveTab(FBackTab);
    }
    // The filter chosen before the drill-down is in force again, the list back on it.
    const std::vector<TFilterListItem>& items = FFilterList.Items();
    std::shared_ptr<TFilter> former = fin.Filter();
    // The list may have been refilled since the drill-down, so the index is checked first: index 5
    // with 4 items keeps the engine's current filter. A second drill-down can remember the
    // temporary filter itself, which must not be restored.
    if (FBackFilterIndex >= 0 && std::size_t(FBackFilterIndex) < items.size() &&
        items[std::size_t(FBackFilterIndex)].Filter != fin.FilterTemp())
      former = items[std::size_t(FBackFilterIndex)].Filter;
    RunEngineOperation([&fin, &former] {
      fin.RemoveFilterTemp();
      // Compared after the removal, against the filter the engine has by then. If former is
      // already in force, recalculating the periods is enough.
      if (former != fin.Filter())
        fin.SetFilter(former);
      else
        fin.RecalculatePeriods(false);
    });
    FillFilterList();
    bBack->hide();
    return;
  }
  if (FBackTab != TAnalyzeTab::Data) {
    // Leaving the Data tab drops the temporary filter and hides Back.
    SetActiveTab(FBackTab);
    return;
  }
  // The drill-down began on the Data tab itself, so no tab change will drop the temporary filter;
  // it is removed here and the rows are filled again.
  RunEngineOperation([&fin] {
    fin.RemoveFilterTemp();
    fin.RecalculatePeriods(false);
  });
  FillFilterList();
  FillData();
  bBack->hide();
}
