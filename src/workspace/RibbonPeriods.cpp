/*
 * Builds the period controls of the ribbon and keeps them in step with the frame that the
 * FCurrentFrame callback returns at the moment of use. A click or a committed date goes to a
 * handler, which passes the choice to the frame and then reads the frame's state back into the
 * controls, so the display follows the frame and not the click. FillPeriodControls is the full
 * refresh; the two Check methods refresh the cluster and chart menus alone. While the refresh
 * writes dates, FUpdated is false, which keeps the editors' handler from applying them again.
 */
#include "RibbonPeriods.h"

#include "KernelFin.h"
#include "NullableDateEdit.h"
#include "Project.h"
#include "frmAnalyze.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovException.h"
#include "ovTranslate.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The order is row * 2 + column of the editors' grid: current from, current to, base from, base
// to. CreateEditors, EditorDates and FillPeriodControls index FEditors the same way, so a change
// of order has to be made in each of them.
const std::array<QString, 4> EditorNames{QStringLiteral("deCurPeriodFrom"),
                                         QStringLiteral("deCurPeriodTo"),
                                         QStringLiteral("deBasePeriodFrom"),
                                         QStringLiteral("deBasePeriodTo")};

// The label has no parent yet; it gets one when CreateEditors adds it to the grid. It starts
// hidden and is shown by ShowErrors.
QLabel* ErrorMark(const QString& AName) {
  auto* mark = new QLabel(QStringLiteral("!"));
  mark->setObjectName(AName);
  mark->setAlignment(Qt::AlignCenter);
  mark->setFixedWidth(16);
  mark->setStyleSheet(QStringLiteral("background: #e03030; color: white; font-weight: bold; "
                                     "border-radius: 3px;"));
  mark->hide();
  return mark;
}

} // namespace

// The order matters: the menus must exist before the actions are put on them, and the editors and
// error marks before the closing FillPeriodControls, which dereferences them.
TRibbonPeriods::TRibbonPeriods(TCurrentFrame ACurrentFrame, TOpenFrames AOpenFrames,
                               QWidget* AParent)
    : QWidget(AParent), FCurrentFrame(std::move(ACurrentFrame)),
      FOpenFrames(std::move(AOpenFrames)) {
  setObjectName(QStringLiteral("layPeriods"));
  pbPeriod = MenuButton(QStringLiteral("pbPeriod"), GlobalStrings.Period);
  pbComparePeriods = MenuButton(QStringLiteral("pbComparePeriods"), GlobalStrings.CustomPeriods);
  pbPeriodClusters = MenuButton(QStringLiteral("pbPeriodClusters"), TranslateText(QStringLiteral("Periods")));
  pbChartPeriods = MenuButton(QStringLiteral("pbChartPeriods"), TranslateText(QStringLiteral("Automatic")));

  acCompareRibbon = new QAction(TranslateText(QStringLiteral("Compare")), this);
  acCompareRibbon->setObjectName(QStringLiteral("acCompareRibbon"));
  acCompareRibbon->setCheckable(true);
  // The signal is triggered, not toggled: setChecked in FillPeriodControls emits only toggled, so
  // showing the state can't switch the comparison again.
  connect(acCompareRibbon, &QAction::triggered, this, [this] { acCompareRibbonExecute(); });
  UISpeedButtonCompare = new QToolButton;
  UISpeedButtonCompare->setObjectName(QStringLiteral("UISpeedButtonCompare"));
  UISpeedButtonCompare->setDefaultAction(acCompareRibbon);
  UISpeedButtonCompare->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // Every action of the table, on the menu of its button.
  for (const TPeriodAction& period : PeriodActions()) {
    auto* action = new QAction(TranslateText(period.Caption), this);
    action->setObjectName(period.Name);
    action->setData(period.Value);
    // A quick period has no check to keep: choosing it only changes the caption of pbPeriod.
    const bool checkable = period.Kind != TPeriodActionKind::QuickPeriod;
    action->setCheckable(checkable);
    // The table entry is captured by value, so the handler doesn't depend on the loop's reference
    // after the constructor ends.
    connect(action, &QAction::triggered, this, [this, period] { PeriodActionTriggered(period); });
    FActions.emplace_back(period, action);
    switch (period.Kind) {
    case TPeriodActionKind::FastPeriod:
    case TPeriodActionKind::QuickPeriod:
      pbPeriod->menu()->addAction(action);
      break;
    case TPeriodActionKind::Compare:
      pbComparePeriods->menu()->addAction(action);
      break;
    case TPeriodActionKind::Clusters:
      pbPeriodClusters->menu()->addAction(action);
      break;
    case TPeriodActionKind::ChartPeriod:
      pbChartPeriods->menu()->addAction(action);
      break;
    }
    if (period.Kind == TPeriodActionKind::FastPeriod && period.Value == uint8_t(TPeriodFast::Planned))
      pbPeriod->menu()->addSeparator();
  }
  acCompare = new QAction(TranslateText(QStringLiteral("Customize periods")), this);
  acCompare->setObjectName(QStringLiteral("acCompare"));
  connect(acCompare, &QAction::triggered, this, [this] { pbComparePeriods->showMenu(); });
  pbComparePeriods->menu()->addSeparator();
  auto* editors = new QWidgetAction(this);
  // The widget action takes ownership of the panel. CreateEditors also fills FEditors and the two
  // error marks.
  editors->setDefaultWidget(CreateEditors());
  pbComparePeriods->menu()->addAction(editors);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  for (QToolButton* button :
       {pbPeriod, UISpeedButtonCompare, pbComparePeriods, pbPeriodClusters, pbChartPeriods})
    layout->addWidget(button);
  // Gives the controls their first state, or disables the whole widget when there is no project
  // yet.
  FillPeriodControls();
}

// InstantPopup opens the menu on a press anywhere on the button, so the button has no action of
// its own. The menu is a child of the button and goes with it.
QToolButton* TRibbonPeriods::MenuButton(const QString& AName, const QString& ACaption) {
  auto* button = new QToolButton;
  button->setObjectName(AName);
  button->setText(ACaption);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMenu(new QMenu(button));
  // Room for the menu arrow beside the caption.
  button->setStyleSheet(QStringLiteral("QToolButton { padding-right: 14px; }"));
  return button;
}

QWidget* TRibbonPeriods::CreateEditors() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("layPeriodEditors"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 4, 8, 4);
  recCurError = ErrorMark(QStringLiteral("recCurError"));
  recBaseError = ErrorMark(QStringLiteral("recBaseError"));
  const std::array<QString, 2> rows{TranslateText(QStringLiteral("Current period")),
                                    GlobalStrings.BasePeriod};
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(new QLabel(rows[std::size_t(row)]), row, 0);
    for (int column = 0; column < 2; ++column) {
      // Row 1, column 0 gives index 2, the start of the base period.
      const int index = row * 2 + column;
      auto* editor = new TNullableDateEdit;
      editor->setObjectName(EditorNames[std::size_t(index)]);
      connect(editor, &TNullableDateEdit::DateCommitted, this,
              [this, editor] { acCompareExecute(*editor); });
      FEditors[std::size_t(index)] = editor;
      // The editors take grid columns 1 and 3; column 0 holds the row's label, 2 the dash and 4
      // the error mark.
      grid->addWidget(editor, row, 1 + column * 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("-")), row, 2);
    grid->addWidget(row == 0 ? recCurError : recBaseError, row, 4);
  }
  return panel;
}

QAction* TRibbonPeriods::Action(const QString& AName) const {
  for (const auto& [period, action] : FActions)
    if (period.Name == AName)
      return action;
  return nullptr;
}

// For handlers of a user's choice, which can't go on without a project: it throws instead of
// returning nothing. Code that runs on refresh or on leaving an editor tests the frame itself and
// returns quietly.
TFrameAnalyze& TRibbonPeriods::Frame() const {
  TFrameAnalyze* frame = FCurrentFrame();
  if (!frame || !frame->Project())
    throw Exception(QStringLiteral("Не выбран документ!"));
  return *frame;
}

// Cases that break end in the full refresh, since the fast period and the comparison mode affect
// dates and captions; cases that return update only their own controls. A refresh is needed even
// when the same entry is chosen again: Qt has already toggled the checkable action by then, so the
// check has to be set from the frame's state once more.
void TRibbonPeriods::PeriodActionTriggered(const TPeriodAction& AAction) {
  TFrameAnalyze& frame = Frame();
  switch (AAction.Kind) {
  case TPeriodActionKind::FastPeriod:
    frame.SetFastPeriod(TPeriodFast(AAction.Value), FOpenFrames());
    break;
  case TPeriodActionKind::QuickPeriod:
    frame.SetQuickPeriod(TPeriodFast(AAction.Value));
    // This path skips FillPeriodControls, so the caption is set here; the next full refresh
    // replaces it with the one computed from the project's periods.
    pbPeriod->setText(TranslateText(AAction.Caption));
    return;
  case TPeriodActionKind::Compare:
    frame.SetCompareMode(TComparePeriod(AAction.Value), FOpenFrames());
    break;
  case TPeriodActionKind::Clusters:
    frame.SetPeriodClusters(TPeriodClustersType(AAction.Value));
    CheckClusterActions();
    return;
  case TPeriodActionKind::ChartPeriod:
    frame.SetChartPeriodType(TBarType(AAction.Value));
    CheckClusterActions();
    CheckChartPeriodAction();
    return;
  }
  FillPeriodControls();
}

void TRibbonPeriods::acCompareRibbonExecute() {
  TFrameAnalyze& frame = Frame();
  frame.SwitchComparison(FOpenFrames());
  FillPeriodControls();
  if (frame.Project()->Fin().IsComparePeriods()) {
    const TPeriodEditorDates dates = EditorDates();
    // Runs after the refresh and overrides the base mark it left: with the comparison on, the mark
    // shows exactly when one of the base dates is empty.
    recBaseError->setVisible(!dates.BaseFrom || !dates.BaseTo);
  }
}

void TRibbonPeriods::acCompareExecute(const TNullableDateEdit& ASender) {
  // SetDate during a refresh may come back here; the dates then are only half written and must not
  // be applied.
  if (!FUpdated)
    return;
  TFrameAnalyze* frame = FCurrentFrame();
  if (!frame || !frame->Project())
    return;
  // The sender is recognised by its address: editors 0 and 1 are the current period, the others
  // the base period.
  const bool current = &ASender == FEditors[0] || &ASender == FEditors[1];
  const TPeriodEditorDates dates = EditorDates();
  // Dates with an error stay in the editors with their mark showing, and the frame keeps its old
  // periods.
  if (ShowErrors(ValidatePeriodEditors(dates, frame->Project()->Fin().IsComparePeriods())))
    return;
  frame->ApplyEditorPeriods(dates, current, FOpenFrames());
  FillPeriodControls();
}

TPeriodEditorDates TRibbonPeriods::EditorDates() const {
  return {FEditors[0]->Date(), FEditors[1]->Date(), FEditors[2]->Date(), FEditors[3]->Date()};
}

bool TRibbonPeriods::ShowErrors(const TPeriodErrors& AErrors) {
  recCurError->setVisible(AErrors.Current);
  recBaseError->setVisible(AErrors.Base);
  return AErrors.Any();
}

// Collects the frame's periods, lets the free function of the same name work out what to show, and
// writes that to the controls. Without a project the widget is only disabled and keeps its last
// texts and dates.
void TRibbonPeriods::FillPeriodControls() {
  TFrameAnalyze* frame = FCurrentFrame ? FCurrentFrame() : nullptr;
  const bool hasProject = frame && frame->Project();
  setEnabled(hasProject);
  if (!hasProject)
    return;
  const TProjectPeriods periods = frame->ProjectPeriods();
  // The leading :: is needed: without it the name would find this member, which takes no
  // arguments.
  const TPeriodControlsFill fill = ::FillPeriodControls(periods, UserFormatSettings());
  pbPeriod->setText(fill.PeriodCaption);
  acCompareRibbon->setChecked(fill.CompareChecked);
  acCompareRibbon->setProperty("ImageIndex", fill.CompareImage);
  for (int index : {2, 3})
    FEditors[std::size_t(index)]->setEnabled(fill.BaseEditorsEnabled);
  // With no caption given, the button keeps the text it has.
  if (fill.ComparePeriodsCaption)
    pbComparePeriods->setText(*fill.ComparePeriodsCaption);
  // The optional is tested before it is read, so an empty one unchecks the whole group. Clusters
  // and chart periods are handled by the Check methods below.
  for (const auto& [period, action] : FActions) {
    if (period.Kind == TPeriodActionKind::Compare)
      action->setChecked(fill.CheckedCompare && uint8_t(*fill.CheckedCompare) == period.Value);
    if (period.Kind == TPeriodActionKind::FastPeriod)
      action->setChecked(fill.CheckedPeriod && uint8_t(*fill.CheckedPeriod) == period.Value);
  }
  {
    // The rollback sets FUpdated back at the end of this block, also when something in it throws.
    // Without that the editors would stay deaf to the user.
    const QScopedValueRollback updated(FUpdated, false);
    recCurError->hide();
    recBaseError->hide();
    const std::array<std::optional<TDateTime>, 4> dates{fill.Editors.CurFrom, fill.Editors.CurTo,
                                                        fill.Editors.BaseFrom, fill.Editors.BaseTo};
    for (std::size_t index = 0; index < FEditors.size(); ++index)
      FEditors[index]->SetDate(dates[index]);
    // The signal goes out only when the text differs from the last one, so repeated refreshes
    // don't disturb its receivers.
    if (FDatesText != fill.DatesText) {
      FDatesText = fill.DatesText;
      emit DatesTextChanged(FDatesText);
    }
  }
  // Validates what the editors now hold, after the marks were hidden above, so no mark of earlier
  // dates survives.
  ShowErrors(ValidatePeriodEditors(EditorDates(), periods.IsCompare));
  CheckClusterActions();
  CheckChartPeriodAction();
}

// Clusters are a set, so several actions can be checked at once, unlike the chart's single period
// type.
void TRibbonPeriods::CheckClusterActions() {
  TFrameAnalyze* frame = FCurrentFrame();
  if (!frame || !frame->Project())
    return;
  const TEnumSet<TPeriodClustersType>& clusters = frame->Project()->Fin().PeriodClusters();
  for (const auto& [period, action] : FActions)
    if (period.Kind == TPeriodActionKind::Clusters)
      action->setChecked(clusters.Contains(TPeriodClustersType(period.Value)));
}

void TRibbonPeriods::CheckChartPeriodAction() {
  TFrameAnalyze* frame = FCurrentFrame();
  // The bar type belongs to the frame's state, so a project isn't required here.
  if (!frame)
    return;
  const uint8_t barType = uint8_t(frame->State().BarType);
  for (const auto& [period, action] : FActions)
    if (period.Kind == TPeriodActionKind::ChartPeriod) {
      action->setChecked(period.Value == barType);
      // The button shows the chosen type as its caption; if no action matches, the earlier text
      // stays.
      if (period.Value == barType)
        pbChartPeriods->setText(action->text());
    }
}
