/*
 * Builds the tabbed editor dialog and runs one editing session through it. FillFromKDX opens the
 * session and fills the tabs, Execute shows the dialog modally, and OkClick commits what the tab
 * handlers changed in the session. The result of the commit waits in FReplaced, because done()
 * destroys the session before exec() returns. FillFromKDX has to come before Execute, and the file
 * and engine given to it must outlive the editing, since only their addresses are kept.
 */
#include "fmFiltersRatiosPlan.h"

#include "Desktop.h"
#include "EditorEngine.h"
#include "EditorFilters.h"
#include "EditorStart.h"
#include "EditorWidgets.h"
#include "KDXKdxFile.h"
#include "frmEditAsText.h"
#include "frmIF.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TfmFiltersRatiosPlan::TfmFiltersRatiosPlan(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("fmFiltersRatiosPlan"));
  setWindowTitle(TranslateText(QStringLiteral("Filters, ratios")));
  CreateComponents();
  resize(1200, 600);
}

TfmFiltersRatiosPlan::~TfmFiltersRatiosPlan() = default;

void TfmFiltersRatiosPlan::CreateComponents() {
  TabControl = new QTabWidget;
  TabControl->setObjectName(QStringLiteral("TabControl"));
  tiFilters = CreateFiltersTab();
  tiRatios = CreateRatiosTab();
  tiPlans = CreatePlansTab();
  tbReports = CreateViewsTab();
  TabControl->addTab(tiFilters, TranslateText(QStringLiteral("Filters")));
  TabControl->addTab(tiRatios, TranslateText(QStringLiteral("Ratios")));
  TabControl->addTab(tiPlans, TranslateText(QStringLiteral("Plans")));
  TabControl->addTab(tbReports, TranslateText(QStringLiteral("Views")));
  // Connected after the pages are added, so the signal sent for the first page does not run it.
  // The segments panel is a child of the dialog, not of a page, and would otherwise stay on top of
  // the next tab.
  connect(TabControl, &QTabWidget::currentChanged, this, [this](int AIndex) {
    HideSegmentsPanel();
    if (AIndex == int(TEditorPage::Ratios))
      SelectRatioRow(0, 0);
  });

  bCancel = EditorButton(QStringLiteral("bCancel"), QStringLiteral("Cancel"));
  bHelp = EditorButton(QStringLiteral("bHelp"), QStringLiteral("Help"));
  bOK = EditorButton(QStringLiteral("bOK"), QStringLiteral("OK"));
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(bOK, &QPushButton::clicked, this, &TfmFiltersRatiosPlan::OkClick);
  connect(bHelp, &QPushButton::clicked, this, [] {
    Desktop()->OpenUrl(QUrl(QStringLiteral("https://") + GlobalStrings.HelpFiltersRatios));
  });
  auto* bar = new QHBoxLayout;
  bar->addWidget(bHelp);
  bar->addStretch();
  bar->addWidget(bCancel);
  bar->addWidget(bOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabControl, 1);
  layout->addLayout(bar);
  TabControl->setCurrentWidget(tiFilters);
}

void TfmFiltersRatiosPlan::FillFromKDX(TKDXKdxFile& AFile, TFinance& AFin) {
  // A result nobody fetched must not come back after this run is cancelled.
  FReplaced.reset();
  FKDXFile = &AFile;
  FFin = &AFin;
  FSession = std::make_unique<TEditorSession>(AFile, FormatSettings::ForLocale(QLocale()));
  FColumns = EditorColumns(AFin);
  FEngineRatios = EngineRatioNames(AFin);
  const TEditorStart start = StartEditing(*FSession, FColumns);
  FPlanParam = start.Plan;
  ApplyRatingLayout();
  FillFilterList();
  // SelectFilterItem blocks the list's signals, so selecting alone would not fill the grid; both
  // calls are needed.
  FillFromFilter(start.ShownFilter, false);
  SelectFilterItem(start.ShownFilter);
  FillRatiosGrid();
  FillPlanColumns();
  FillPlan();
  FillViews();
  HideSegmentsPanel();
}

void TfmFiltersRatiosPlan::ShowPage(TEditorPage APage) {
  TabControl->setCurrentIndex(int(APage));
}

std::optional<TEditorReplaced> TfmFiltersRatiosPlan::Execute(const TKDXRatio* AColorIFsOpen) {
  FColorIFsOpen = AColorIFsOpen;
  // exec() blocks, so the request is queued and runs once the dialog's event loop has started.
  if (FColorIFsOpen)
    QTimer::singleShot(0, this, &TfmFiltersRatiosPlan::OpenColorIFs);
  exec();
  return TakeReplaced();
}

// An optional that is only moved from stays engaged; exchanging it for nullopt makes a second call
// return nothing.
std::optional<TEditorReplaced> TfmFiltersRatiosPlan::TakeReplaced() {
  return std::exchange(FReplaced, std::nullopt);
}

void TfmFiltersRatiosPlan::OpenColorIFs() {
  // Cleared before any early return, so a later run cannot reopen an element that is out of date.
  const TKDXRatio* element = std::exchange(FColorIFsOpen, nullptr);
  if (!FSession || !FKDXFile)
    return;
  const int row = IFTableRowOf(*FKDXFile, element);
  if (row < 0)
    return;
  ShowPage(TEditorPage::Ratios);
  SelectRatioRow(row, int(TRatioColumn::IF));
  OpenIFTable(row);
}

void TfmFiltersRatiosPlan::OkClick() {
  if (!FSession)
    return;
  // Ticks in an open panel are not in the condition yet; OK applies them before the commit.
  if (pnlSegments->isVisible())
    ApplySegmentsPanel();
  FinishFilters(*FSession, FFilterIndex);
  // Must precede accept(), which leads to done() and the end of the session.
  FReplaced = FSession->Commit();
  accept();
}

// OK, Cancel and the close box all end here. Afterwards FSession is null, which the handlers test
// before they act.
void TfmFiltersRatiosPlan::done(int AResult) {
  HideSegmentsPanel();
  // Without "OK" the session goes with every edit made in it.
  FSession.reset();
  QDialog::done(AResult);
}

bool TfmFiltersRatiosPlan::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // The mouse over the filter list hides the segments panel.
  if (AEvent->type() == QEvent::MouseMove && AWatched == lbFilters->viewport()) {
    HideSegmentsPanel();
    // The list still needs the event for its own tracking.
    return false;
  }
  if (AEvent->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(AWatched))
    return QDialog::eventFilter(AWatched, AEvent);
  const QString text = static_cast<QKeyEvent*>(AEvent)->text();
  // Arrows give no text and Backspace a control character, so editing keys pass.
  if (text.isEmpty() || !text.front().isPrint())
    return false;
  const bool allowed =
      AWatched == edPoints ? IsPointsBoxChar(text.front()) : IsNumberBoxChar(text.front());
  if (allowed)
    return false;
  Desktop()->ShowMessage(TMessageKind::mkWarning,
                         TranslateText(QStringLiteral("Invalid Key:")) + text.front());
  // Swallows the key, so the box never receives it.
  return true;
}

TfrmIF& TfmFiltersRatiosPlan::IFWindow() {
  if (!FIFWindow)
    FIFWindow = new TfrmIF(parentWidget() ? parentWidget() : this);
  return *FIFWindow;
}

TfrmEditAsText& TfmFiltersRatiosPlan::TextWindow() {
  if (!FTextWindow)
    FTextWindow = new TfrmEditAsText(parentWidget() ? parentWidget() : this);
  return *FTextWindow;
}

TfmFiltersRatiosPlan& FiltersRatiosPlanEditor(QWidget* AMainWindow) {
  // Becomes null when the parent window deletes the editor, so the next call builds a new one
  // instead of using a dangling pointer.
  static QPointer<TfmFiltersRatiosPlan> editor;
  if (!editor)
    editor = new TfmFiltersRatiosPlan(AMainWindow);
  return *editor;
}
