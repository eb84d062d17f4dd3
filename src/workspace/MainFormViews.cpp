// The main window's views: the "View" group, the chart ratio menu and the view selector.

#include "MainForm.h"

#include "ChartRatioMenu.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Project.h"
#include "Ratio.h"
#include "TabItemClose.h"
#include "frmAnalyze.h"
#include "frmSelectView.h"
#include "ovConstants.h"
#include "ovFunctions.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The selector stands this far below the top of its button.
constexpr int SelectViewOffset = 24;

// The action must already have its object name, since the button's name derives from it:
// acSaveView gives tbacSaveView. The default action supplies the text and the enabled state, and a
// click triggers it.
QToolButton* ActionButton(QAction* AAction) {
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("tb") + AAction->objectName());
  button->setDefaultAction(AAction);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

} // namespace

// Creates the view selector as well, because it shares these actions. The selector is a child of
// the window and not of the group, so it can float above the tabs.
QWidget* TMainForm::CreateViewGroup() {
  auto* group = new QWidget;
  group->setObjectName(QStringLiteral("grViews"));
  acNewView = new QAction(QStringLiteral("Save layout as new report"), this);
  acNewView->setObjectName(QStringLiteral("acNewView"));
  acSaveView = new QAction(QStringLiteral("Save to:"), this);
  acSaveView->setObjectName(QStringLiteral("acSaveView"));
  acDeleteView = new QAction(QStringLiteral("Delete current view"), this);
  acDeleteView->setObjectName(QStringLiteral("acDeleteView"));
  acOptionsViews = new QAction(QStringLiteral("Options"), this);
  acOptionsViews->setObjectName(QStringLiteral("acOptionsViews"));
  connect(acNewView, &QAction::triggered, this, &TMainForm::acNewViewExecute);
  connect(acSaveView, &QAction::triggered, this, &TMainForm::acSaveViewExecute);
  connect(acDeleteView, &QAction::triggered, this, &TMainForm::acDeleteViewExecute);
  connect(acOptionsViews, &QAction::triggered, this, &TMainForm::acOptionsViewsExecute);

  cbeViews = new QComboBox;
  cbeViews->setObjectName(QStringLiteral("cbeViews"));
  cbeViews->setMinimumContentsLength(16);
  // The activated signal comes only from a choice by the user. Code that sets the index, such as
  // FillViewCombos, therefore does not load a view again.
  connect(cbeViews, &QComboBox::activated, this, &TMainForm::cbeViewsChange);
  cbeViewSaveTo = new QComboBox;
  cbeViewSaveTo->setObjectName(QStringLiteral("cbeViewSaveTo"));
  cbeViewSaveTo->setMinimumContentsLength(16);

  pmRates = new QMenu(this);
  pmRates->setObjectName(QStringLiteral("pmRates"));
  pbRates = new QToolButton;
  pbRates->setObjectName(QStringLiteral("pbRates"));
  pbRates->setText(QStringLiteral("Ratios"));
  pbRates->setMenu(pmRates);
  // The engine may have made its ratios anew since the last fill.
  connect(pmRates, &QMenu::aboutToShow, this, &TMainForm::UpdateUserRatiosForChart);
  pbRates->setPopupMode(QToolButton::InstantPopup);

  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(GlobalStrings.View));
  layout->addWidget(cbeViews);
  layout->addWidget(ActionButton(acNewView));
  layout->addWidget(ActionButton(acSaveView));
  layout->addWidget(cbeViewSaveTo);
  layout->addWidget(ActionButton(acDeleteView));
  layout->addSpacing(12);
  layout->addWidget(pbRates);
  layout->addStretch();

  FSelectView = new TSelectView(this);
  FSelectView->hide();
  FSelectView->SetActions(acNewView, acSaveView, acOptionsViews);
  connect(FSelectView, &TSelectView::ViewChosen, this, &TMainForm::SelectViewChosen);
  // acSaveViewExecute reads its target from cbeViewSaveTo alone, so a choice in the selector's own
  // list has to be copied there.
  connect(FSelectView, &TSelectView::SaveToChanged, this,
          [this](int AIndex) { cbeViewSaveTo->setCurrentIndex(AIndex); });
  return group;
}

// Null both when no document is active and when the active frame is of another kind, so callers
// need just one test.
TFrameAnalyze* TMainForm::CurAnalyzeFrame() const {
  return dynamic_cast<TFrameAnalyze*>(FCurFrame);
}

std::vector<TFrameAnalyze*> TMainForm::SubProjectUsers() const {
  std::vector<TFrameAnalyze*> frames;
  for (TTabItemClose* tab : DocumentTabs())
    if (auto* frame = dynamic_cast<TFrameAnalyze*>(FLinkTabs.value(tab));
        frame && frame != FCurFrame && frame->Project() &&
        !frame->Project()->Fin().SubFins().empty())
      frames.push_back(frame);
  return frames;
}

// The list of frames is made anew and not kept from SaveSubsBeforeReload, so a tab that closed in
// between is not touched.
void TMainForm::UpdateSubsAfterReload() {
  for (TFrameAnalyze* frame : SubProjectUsers())
    frame->ReloadUserRatios();
}

void TMainForm::SaveSubsBeforeReload() {
  for (TFrameAnalyze* frame : SubProjectUsers())
    frame->SaveView();
}

// The three lists show FViewItems in the same order, so an index in one of them is an index into
// FViewItems. Whatever adds, removes or renames views has to call this afterwards. Without a
// project the lists become empty.
void TMainForm::FillViewCombos() {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  FViewItems = frame && frame->Project() ? ViewItems(*frame->Project()->KdxFile())
                                         : std::vector<TViewItem>();
  const int selected = frame ? ViewItemOf(FViewItems, frame->LastViewName()) : -1;
  for (QComboBox* list : {cbeViews, cbeViewSaveTo, &FSelectView->SaveToBox()}) {
    // Clearing a combo box and adding its first item both change the current index. The blocker
    // keeps these passing states from reaching the connected slots.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const TViewItem& item : FViewItems)
      list->addItem(item.Caption);
    list->setCurrentIndex(selected);
  }
}

// Loads the chosen view and makes it the save target in both lists, so that "Save to:" writes back
// to the view on screen unless the user picks another.
void TMainForm::cbeViewsChange(int AIndex) {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame || AIndex < 0 || std::size_t(AIndex) >= FViewItems.size())
    return;
  frame->ViewChanged(FViewItems[std::size_t(AIndex)].View);
  cbeViewSaveTo->setCurrentIndex(AIndex);
  FSelectView->SaveToBox().setCurrentIndex(AIndex);
}

void TMainForm::acNewViewExecute() {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame || !frame->Project())
    return;
  // The proposal depends on the number of views listed: with three views, ProposedViewName gets 3.
  QString name = ProposedViewName(cbeViews->count());
  if (!InputText(GlobalStrings.InputViewName, GlobalStrings.InputViewName, name))
    return;
  const std::shared_ptr<TKDXView> view = AddNewView(*frame->Project()->KdxFile()->Views(), name);
  // The name is read back from the view and not from the input, so it matches what AddNewView
  // stored. FillViewCombos selects by this name, so it has to be set before the lists are filled.
  frame->SetLastViewName(view->Name);
  frame->SaveView(view.get());
  frame->SetNeedSave(true);
  FillViewCombos();
  FSelectView->hide();
}

// Writes what the frame shows into the view chosen in cbeViewSaveTo, which need not be the one on
// screen, and then saves the project.
void TMainForm::acSaveViewExecute() {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame)
    return;
  const int index = cbeViewSaveTo->currentIndex();
  if (index < 0 || std::size_t(index) >= FViewItems.size()) {
    ShowWarning(GlobalStrings.NoViewsToSave);
    return;
  }
  frame->SaveView(FViewItems[std::size_t(index)].View.get());
  // The save tells why it failed; the project keeps its changes to be saved.
  if (!frame->Save())
    frame->SetNeedSave(true);
}

// Deletes the view selected in cbeViews. A project keeps at least one view: with fewer than two
// nothing happens, so front() below always has an element.
void TMainForm::acDeleteViewExecute() {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  const int index = cbeViews->currentIndex();
  if (!frame || FViewItems.size() < 2 || index < 0 || std::size_t(index) >= FViewItems.size())
    return;
  // When the frame refuses the deletion, the list and the shown view stay as they were.
  if (!frame->DeleteViewFromXml(FViewItems[std::size_t(index)].View->Name))
    return;
  // The deleted item leaves the list first, so that front() is a remaining view: deleting index 0
  // of two shows the former second one. Its name is set before LoadView, which is not told the
  // view.
  FViewItems.erase(FViewItems.begin() + index);
  frame->SetLastViewName(FViewItems.front().View->Name);
  frame->LoadView();
  frame->SetNeedSave(true);
  FillViewCombos();
}

void TMainForm::acOptionsViewsExecute() {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame)
    return;
  // FillViewCombos below renews the selector's save list but not its list of views, which
  // UISelectViewClick fills when it opens the selector.
  FSelectView->hide();
  frame->OpenFiltersRatios(true);
  // The editor may have renamed, added or removed views and ratios.
  FillViewCombos();
  UpdateUserRatiosForChart();
}

// The menu is cleared before the tests, so without a project it stays empty instead of offering
// ratios of an earlier frame. The items pass on a ratio's name and not a pointer, which would
// dangle once the engine made its ratios anew.
void TMainForm::UpdateUserRatiosForChart() {
  pmRates->clear();
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame || !frame->Project())
    return;
  const TRatio* shown = frame->State().Ratio;
  FillChartRatioMenu(*pmRates, frame->Project()->Fin(), shown,
                     [this](const QString& AName) { acRatioExecute(AName); });
  // Without a shown ratio the button keeps its previous text.
  if (shown)
    pbRates->setText(shown->Name());
}

void TMainForm::acRatioExecute(const QString& AName) {
  TFrameAnalyze* frame = CurAnalyzeFrame();
  if (!frame)
    return;
  frame->SetRatio(AName);
  pbRates->setText(AName);
  // Moves the check mark to the item whose data is AName and clears it on the others, without
  // refilling the menu whose item is being triggered.
  for (QAction* item : pmRates->actions())
    item->setChecked(item->data().toString() == AName);
}

// A second click closes the selector. On opening, its views are collected from all the tabs that
// have a project, while the save lists hold the current project's views only.
void TMainForm::UISelectViewClick() {
  if (FSelectView->isVisible()) {
    FSelectView->hide();
    return;
  }
  FSelectView->Clear();
  for (TTabItemClose* tab : DocumentTabs())
    if (auto* frame = dynamic_cast<TFrameAnalyze*>(FLinkTabs.value(tab)); frame && frame->Project())
      FSelectView->FillViews(frame->Project(), tab);
  FillViewCombos();
  const QPoint below = UISelectView->mapTo(this, QPoint(0, SelectViewOffset));
  // Keeps the selector within the window's width: in a window 700 wide, a selector 300 wide under
  // a button at 500 moves to 400. One wider than the window starts at 0, so its left edge stays
  // visible.
  FSelectView->move(std::max(0, std::min(below.x(), width() - FSelectView->width())), below.y());
  FSelectView->show();
  // The selector is a child widget of the window, so it must be raised to lie above its siblings.
  FSelectView->raise();
  FSelectView->findChild<QWidget*>(QStringLiteral("lbViews"))->setFocus();
}

// The selector can ask to stay open through IsDontHide; a click on its button closes it
// regardless.
void TMainForm::HideViewSelector() {
  if (FSelectView && FSelectView->isVisible() && !FSelectView->IsDontHide())
    FSelectView->hide();
}

// The tab switches first, because CurAnalyzeFrame has to answer for the project that owns AView.
// The shared pointer keeps the view alive, so it can be looked up even after the project has
// dropped it.
void TMainForm::SelectViewChosen(QWidget* ATab, const std::shared_ptr<TKDXView>& AView) {
  tbcAnalyze->setCurrentWidget(ATab);
  TFrameAnalyze* frame = CurAnalyzeFrame();
  // The view is loaded only while the project of the tab still holds it.
  if (frame && frame->Project() && AView &&
      frame->Project()->KdxFile()->Views()->IndexOf(AView.get()) >= 0) {
    frame->ViewChanged(AView);
    FillViewCombos();
  }
  FSelectView->hide();
}
