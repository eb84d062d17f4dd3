// The analysis frame's ratio submenu: a board cell turned into a custom ratio, or a ratio of
// this project linked into another open project.

#include "frmAnalyze.h"

#include "Cluster.h"
#include "KDXKdxFile.h"
#include "KDXRatio.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "MenuRatio.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "RatioMenus.h"
#include "ovConstants.h"
#include "ovFunctions.h"

#include <QMenu>
#include <QTableView>

namespace {

// FillAddRatioMenu finds its submenu by this object name, so filling the same menu twice reuses
// the submenu and does not add a second.
const QString AddUserRatioName = QStringLiteral("AddUserRatio");

QString Quoted(const QString& AText) { return u'"' + AText + u'"'; }

} // namespace

// Gives the engine just while the frame still shows the one the menu was made for. The stored Fin
// is compared and never dereferenced, so an engine that has gone since does no harm here.
TFinance* TMenuRatio::Engine() const {
  if (!Frame || !Frame->Project() || &Frame->Project()->Fin() != Fin)
    return nullptr;
  return &Frame->Project()->Fin();
}

// Searches the whole window. Frames that share this project's engine are left out as well as this
// one, and without a project the list is empty.
std::vector<TFrameAnalyze*> TFrameAnalyze::OtherProjectFrames() const {
  std::vector<TFrameAnalyze*> frames;
  for (TFrameAnalyze* frame : window()->findChildren<TFrameAnalyze*>())
    if (frame != this && frame->Project() && FProject &&
        &frame->Project()->Fin() != &FProject->Fin())
      frames.push_back(frame);
  return frames;
}

// Offers one of two things: on the Ratios tab, linking a ratio into each other open project; on
// the board, making a ratio from the selected segment. In other situations the submenu stays
// hidden.
void TFrameAnalyze::FillAddRatioMenu(QMenu& AMenu) {
  auto* submenu = AMenu.findChild<QMenu*>(AddUserRatioName, Qt::FindDirectChildrenOnly);
  if (!submenu) {
    submenu = new QMenu(&AMenu);
    submenu->setObjectName(AddUserRatioName);
    AMenu.addMenu(submenu);
  }
  submenu->clear();
  // Hidden first, so that each early return below leaves it hidden; the two filled cases show it
  // again.
  submenu->menuAction()->setVisible(false);
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  // The Ratios table offers the ratio of the column under the mouse, else the chart's ratio.
  const std::shared_ptr<TRatio> underMouse =
      FState.ActiveTab == TAnalyzeTab::Ratios && !FState.ChangeColumsRows &&
              !FFastPivotRatioUnderMouse.isEmpty()
          ? fin.FindRatio(FFastPivotRatioUnderMouse)
          : nullptr;
  // underMouse stays in scope to the end of the function and so keeps the offered ratio alive
  // while its name is read.
  const TRatio* offered = underMouse ? underMouse.get() : FState.Ratio;
  if (FState.ActiveTab == TAnalyzeTab::Ratios && offered) {
    const QString ratio = offered->Name();
    submenu->setTitle(GlobalStrings.AddRatio + u' ' + Quoted(ratio) + u' ' + GlobalStrings.into);
    for (TFrameAnalyze* other : OtherProjectFrames()) {
      // The tag is copied into the action and identifies the ratio by name, not by pointer. If the
      // other project is rebuilt while the menu is open, the action looks everything up again.
      const TMenuRatio tag{other, &other->Project()->Fin(), {}, {}, ratio};
      connect(submenu->addAction(other->Project()->Fin().ProjectName()), &QAction::triggered,
              this, [this, tag] { AddSubRatioExecute(tag); });
    }
    submenu->menuAction()->setVisible(true);
    return;
  }
  const TCluster* segment = FState.Selection.SelectedCluster();
  if (FState.ActiveTab != TAnalyzeTab::Kanban || !segment || !CanAddSegmentRatio(fin, *segment))
    return;
  submenu->setTitle(GlobalStrings.AddRatio + u' ' + Quoted(segment->Name()));
  // The menu shows each ratio's own name, but the tag carries the English one, which
  // AddRatioExecute searches for among the hidden ratios.
  for (const TRatio* ratio : SegmentRatioChoices(fin)) {
    const TMenuRatio tag{this, &fin, segment->Parameter()->Name(), segment->Name(),
                         ratio->GetNameEnglish()};
    connect(submenu->addAction(ratio->Name()), &QAction::triggered, this,
            [this, tag] { AddRatioExecute(tag); });
  }
  submenu->menuAction()->setVisible(true);
}

void TFrameAnalyze::SetRatio(const QString& AName) {
  if (!FProject)
    return;
  if (const std::shared_ptr<TRatio> ratio = FProject->Fin().FindRatio(AName))
    SetRatio(ratio.get());
}

void TFrameAnalyze::ShowGridMenu(const QPoint& AGlobalPos) {
  QMenu menu(this);
  FillAddRatioMenu(menu);
  // A hidden submenu still counts as an action, so isEmpty alone would let a menu with nothing
  // visible open.
  if (!menu.isEmpty() && menu.actions().front()->isVisible())
    menu.exec(AGlobalPos);
}

// Turns the board segment in the tag into a custom ratio. Column, segment and hidden ratio are
// found again by name, and if one of them is gone since the menu was filled, nothing is changed.
void TFrameAnalyze::AddRatioExecute(const TMenuRatio& ATag) {
  TFinance* fin = ATag.Engine();
  const std::shared_ptr<TKDXCode> code = FProject ? FProject->KdxFile()->Code() : nullptr;
  if (ATag.Frame != this || !fin || !code)
    return;
  const TParameter* column = fin->FindParameterFromParameters(ATag.Parameter);
  const TCluster* segment = column ? column->FindCluster(ATag.Segment) : nullptr;
  const auto hidden = std::ranges::find(fin->RatiosHidden(), ATag.Ratio, &TRatio::GetNameEnglish);
  if (!segment || hidden == fin->RatiosHidden().end())
    return;
  // The record goes into the project's code first, and the engine then builds its ratio from that
  // same record.
  const std::shared_ptr<TKDXRatio> element = AddSegmentRatio(*code, *segment, **hidden);
  RunEngineOperation([fin, &element] { fin->AddRatioFromFullPivot(element); });
  FillFilterList();
  RefreshAll();
  SetNeedSave(true);
  emit RatiosChanged();
}

// Runs on the project that owns the ratio, while the link is written by the target frame into its
// own project. This project must still have a ratio of that name.
void TFrameAnalyze::AddSubRatioExecute(const TMenuRatio& ATag) {
  TFrameAnalyze* target = ATag.Frame;
  if (!FProject || !ATag.Engine() || !FProject->Fin().FindRatio(ATag.Ratio))
    return;
  const QString projectName = FProject->Fin().ProjectName();
  if (!IsLinkableProjectName(projectName))
    ShowWarning(GlobalStrings.SaveSub);
  target->LinkRatio(DocumentName(), projectName, ATag.Ratio);
}

void TFrameAnalyze::LinkRatio(const QString& ADocumentName, const QString& ASubProject,
                              const QString& ARatioName) {
  const std::shared_ptr<TKDXCode> code = FProject ? FProject->KdxFile()->Code() : nullptr;
  if (!code)
    return;
  AddLinkedRatio(*code, ADocumentName, ASubProject, ARatioName);
  TFinance& fin = FProject->Fin();
  if (!RebuildRatios([&fin] { fin.UpdateCode(); }))
    return;
  // RebuildRatios has just restored the former ratio. It gives way here to the first one of the
  // rebuilt list, or to none if the list is empty.
  FState.Ratio = fin.Ratios().empty() ? nullptr : fin.Ratios().front().get();
  RefreshAll();
  SetNeedSave(true);
  emit RatiosChanged();
}

// Runs an operation that may replace the engine's ratios, carrying the chart's and the scoring
// ratio across it by name. They are looked up again even if the operation failed, and one that no
// longer exists becomes null. FProject must be set.
bool TFrameAnalyze::RebuildRatios(const std::function<void()>& AOperation) {
  TFinance& fin = FProject->Fin();
  const auto nameOf = [](const TRatio* ARatio) { return ARatio ? ARatio->Name() : QString(); };
  const QString ratio = nameOf(FState.Ratio);
  const QString scoring = nameOf(FState.RatioScoring);
  // Cleared before the operation, so that nothing it triggers can reach a ratio already destroyed.
  FState.Ratio = FState.RatioScoring = nullptr;
  const bool done = RunEngineOperation(AOperation);
  const auto find = [&fin](const QString& AName) {
    const std::shared_ptr<TRatio> found = AName.isEmpty() ? nullptr : fin.FindRatio(AName);
    return found.get();
  };
  FState.Ratio = find(ratio);
  FState.RatioScoring = find(scoring);
  return done;
}

void TFrameAnalyze::ReloadUserRatios() {
  if (!FProject)
    return;
  // The view is saved before the ratios are read and loaded after, so the layout is applied to the
  // new ones.
  SaveView();
  TFinance& fin = FProject->Fin();
  RebuildRatios([&fin] { fin.ReadUserRatios(); });
  LoadView();
  emit RatiosChanged();
}
