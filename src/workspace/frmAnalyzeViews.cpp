// The analysis frame's views: its state written into a view of the project file and read back.

#include "frmAnalyze.h"

#include "BoardController.h"
#include "Cluster.h"
#include "KDXKdxFile.h"
#include "KanbanBoard.h"
#include "KDXKernel.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Project.h"
#include "RatiosTableModel.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <array>

namespace {

// The record's texts of the cross table's lists cbRows, cbColumns and cbRatios, in that order.
constexpr std::array CrossTableTexts{&TViewRecord::CrossRows, &TViewRecord::CrossColumns,
                                     &TViewRecord::CrossRatios};

} // namespace

void TFrameAnalyze::SaveView(TKDXView* AView) {
  if (!FProject)
    return;
  TKDXKdxFile& kdxFile = *FProject->KdxFile();
  TKDXView& view = AView ? *AView : *kdxFile.View();
  TViewRecord record = ReadViewRecord(view);
  FState.SaveView(*FProject, record);
  SaveCrossTableChoice(record);
  WriteViewRecord(record, view);
  StoreDataColumns(*kdxFile.DataColumns(), ShownDataColumns());
}

void TFrameAnalyze::LoadView(const TKDXView* AView) {
  FSetTotal = false;
  if (!FProject || FState.ViewName.isEmpty())
    return;
  TKDXKdxFile& kdxFile = *FProject->KdxFile();
  TKDXViews& views = *kdxFile.Views();
  const TKDXView* view = AView ? AView : views.GetByName(FState.ViewName);
  if (!view)
    return;
  if (view->Name != GlobalStringsEnglish.Automatic) {
    const std::shared_ptr<TKDXView> working = kdxFile.View();
    working->SetTrigger(KdxClone(*view->Trigger()));
    QStringList chartRatios;
    view->ChartRatios()->FillStringList(chartRatios);
    working->ChartRatios()->FromStringList(chartRatios);
  }
  const TViewRecord record = ReadViewRecord(*view);
  views.ActiveView = view->Name;
  FState.LoadView(*FProject, record);
  {
    // Loading a view is no change of the user: the tab is set without its change running.
    const QScopedValueRollback restore(FIsTabChangingWithoutEvents, true);
    TabControl1->setCurrentIndex(int(FState.ActiveTab));
  }
  TFinance& fin = FProject->Fin();
  FillFilterList();
  FFilterList.SelectByName(record.Filter);
  const std::shared_ptr<TFilter> filter = FFilterList.SelectedFilter();
  RunEngineOperation([&fin, &filter] { ApplyChosenFilter(fin, filter); });
  ShowFilterList();
  if (const std::shared_ptr<TKDXKernel>& kernel = kdxFile.Kernel())
    if (kernel->Rating() && kernel->Rating()->RatingType != TRatingType::None)
      RunEngineOperation([this, &fin] { fin.CalcScoring(FState.RatioScoring); });
  ShowActiveTab(false);
  ShowSelectionOnBoard();
  LoadCrossTableChoice(record);
  // In bar mode every bar cell is compared with the selected segment.
  if (TCluster* segment = FState.Selection.SelectedCluster(); segment && FBoard &&
      FProject->GetIsBars())
    RunEngineOperation([this, segment] { FBoard->Controller().CalcAllConv(*segment); });
  // The whole of the periods shown on the Ratios tab is its whole row.
  const TCluster* whole = WholeOfPeriods(fin);
  FSetTotal = FState.ActiveTab == TAnalyzeTab::Ratios && whole &&
              FState.Selection.SelectedCluster() == whole;
  RefreshAll();
  emit Updated();
  views.ActiveView = GlobalStringsEnglish.Automatic;
}

void TFrameAnalyze::ShowSelectionOnBoard() {
  if (!FBoard)
    return;
  // The board paints the frame's selection; a segment also becomes its current cell.
  if (FState.Selection.SelectedCluster())
    FBoard->ActivateCell();
  FBoard->Grid().viewport()->update();
}

void TFrameAnalyze::SaveCrossTableChoice(TViewRecord& ARecord) const {
  const std::array lists{cbRows, cbColumns, cbRatios};
  for (std::size_t i = 0; i < lists.size(); ++i)
    if (lists[i]->currentIndex() >= 0)
      ARecord.*CrossTableTexts[i] = lists[i]->currentText();
}

void TFrameAnalyze::LoadCrossTableChoice(const TViewRecord& ARecord) {
  const std::array lists{cbRows, cbColumns, cbRatios};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const QString& text = ARecord.*CrossTableTexts[i];
    if (const int index = text.isEmpty() ? -1 : lists[i]->findText(text); index >= 0)
      lists[i]->setCurrentIndex(index);
  }
}

void TFrameAnalyze::ViewChanged(const std::shared_ptr<TKDXView>& AView) {
  if (!FProject || !AView)
    return;
  FState.ViewName = AView->Name;
  LoadView(AView.get());
}

bool TFrameAnalyze::DeleteViewFromXml(const QString& AName) {
  if (!FProject || AName == GlobalStringsEnglish.Automatic)
    return false;
  return FProject->KdxFile()->Views()->DeleteByName(AName);
}
