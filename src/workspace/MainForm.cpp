/*
 * Main window of the program: it builds the ribbon and the document tabs, keeps the window's state
 * between runs, and opens, switches and closes documents. OpenFile hands a name to
 * FQueueLoadDocuments, whose callbacks load it through FOpener and lead by ShowDocument to
 * DocumentLoaded, which adds the tab. FLinkTabs maps each document tab to its frame, and FCurFrame
 * is the frame of the current tab, or null on the "+" page. tbcAnalyzeChange sets FCurFrame and
 * then refreshes title, ribbon and period controls, so a change of tabs has to end there.
 */
#include "MainForm.h"

#include "AtomicFile.h"
#include "DocumentFrame.h"
#include "GridText.h"
#include "OvApplication.h"
#include "RibbonPeriods.h"
#include "StartDocuments.h"
#include "SystemThreadingAsynAwait.h"
#include "TabItemClose.h"
#include "frmAnalyze.h"
#include "ovCommands.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovExceptions.h"
#include "ovFunctions.h"
#include "ovSettings.h"
#include "ovTranslate.h"
#include "ovTranslateUI.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CommonSection = QStringLiteral("Common");

constexpr int ExpandedRibbonHeight = 120;
constexpr int MaximizedTabsMargin = 5;
// Room of a tab header beside its caption.
constexpr int TabHeaderPadding = 32;

// Window states as stored.
enum TStoredWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// Joins section and key in the form QSettings uses for groups: u"State" gives "Common/State".
QString CommonKey(const char16_t* AKey) {
  return CommonSection + u'/' + QString::fromUtf16(AKey);
}

QMessageBox::StandardButton AskSaveChanges(const QString& AText) {
  return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                               AText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Cancel);
}

QWidget* RibbonPage(const QString& AName) {
  auto* page = new QWidget;
  page->setObjectName(AName);
  return page;
}

QPushButton* Button(const QString& AName, const QString& AText) {
  auto* button = new QPushButton(AText);
  button->setObjectName(AName);
  return button;
}

QStringList LocalFiles(const QMimeData* AData) {
  QStringList files;
  if (AData)
    for (const QUrl& url : AData->urls())
      if (url.isLocalFile())
        files.append(url.toLocalFile());
  return files;
}

// One acceptable file among several is enough to take the drag; null data or no local files
// answers false.
bool OffersDrop(const QMimeData* AData) {
  const QStringList files = LocalFiles(AData);
  return std::any_of(files.begin(), files.end(), &CanDropFile);
}

} // namespace

TMainForm::TMainForm(TSettings& ASettings, std::unique_ptr<IDocumentOpener> AOpener,
                     QWidget* AParent)
    : QMainWindow(AParent), FSettings(ASettings), FOpener(std::move(AOpener)),
      FAskSaveChanges(&AskSaveChanges),
      FQueueLoadDocuments(
          {[this](const QString& AFileName) { return ActiveTabByFileName(AFileName); },
           [this](const TOpenParams& AParams) { return FOpener->LoadDocument(AParams); },
           [this](std::unique_ptr<IPendingDocument> ADocument, bool NoUser) {
             ShowDocument(std::move(ADocument), NoUser);
           },
           &ShowError,
           [](const std::exception& AError) {
             TOvApplication::HandleException(QStringLiteral("TMainForm"), AError);
           }}) {
  setObjectName(QStringLiteral("MainForm"));
  ApplyConstraints(*this);
  setAcceptDrops(true);
  // Must come before FormCreate: restoring the window there changes its state, and changeEvent
  // then reaches for tbcAnalyze.
  CreateComponents();
  FormCreate();
}

TMainForm::~TMainForm() {
  QSettings& ini = FSettings.Ini();
  // Minimised is asked first because a window minimised from the maximised state carries both
  // flags.
  ini.setValue(CommonKey(u"State"), isMinimized()   ? wsMinimized
                                    : isMaximized() ? wsMaximized
                                                    : wsNormal);
  ini.setValue(CommonKey(u"MissedTutorsShownCount"), MissedTutorsShownCount());
  ini.setValue(CommonKey(u"ExtRep"), int(FExtRep));
  ini.setValue(CommonKey(u"DrillCutShown"), DrillCutShown());
  ini.setValue(CommonKey(u"HideMenu"), int(FHideMenu));
  // Stores the last bounds of the normal state, not the present ones, so a window closed while
  // maximised still has a size to return to.
  FSettings.SaveRect(CommonSection, FSaveWindowRect);
}

void TMainForm::CreateComponents() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateRibbon());

  tbcAnalyze = new QTabWidget;
  tbcAnalyze->setObjectName(QStringLiteral("tbcAnalyze"));
  // With the "+" page alone the tab bar is hidden; it appears with the first document.
  tbcAnalyze->setTabBarAutoHide(true);
  tbcAnalyze->setDocumentMode(true);
  tbStarter = RibbonPage(QStringLiteral("tbStarter"));
  tbcAnalyze->addTab(tbStarter, QStringLiteral("+"));
  tbcAnalyze->installEventFilter(this);
  // Connected after the first page was added, so that page's own currentChanged does not run the
  // handler during construction.
  connect(tbcAnalyze, &QTabWidget::currentChanged, this, &TMainForm::tbcAnalyzeChange);
  layout->addWidget(tbcAnalyze, 1);
  setCentralWidget(central);
}

QWidget* TMainForm::CreateRibbon() {
  layMenu = new QWidget;
  layMenu->setObjectName(QStringLiteral("layMenu"));
  auto* layout = new QVBoxLayout(layMenu);
  layout->setContentsMargins(0, 0, 0, 0);

  tbcMenu = new QTabWidget;
  tbcMenu->setObjectName(QStringLiteral("tbcMenu"));
  tbMain = RibbonPage(QStringLiteral("tbMain"));
  sbMainRibbon = new QScrollArea;
  sbMainRibbon->setObjectName(QStringLiteral("sbMainRibbon"));
  sbMainRibbon->setFrameShape(QFrame::NoFrame);
  (new QVBoxLayout(tbMain))->addWidget(sbMainRibbon);
  // The period controls get functions instead of pointers, so each call sees the tabs as they are
  // then. A current document that is no analysis frame comes out as null, and the second function
  // leaves such documents out.
  FRibbonPeriods = new TRibbonPeriods(
      [this] { return dynamic_cast<TFrameAnalyze*>(FCurFrame); },
      [this] {
        std::vector<TFrameAnalyze*> frames;
        for (TDocumentFrame* frame : std::as_const(FLinkTabs))
          if (auto* analyze = dynamic_cast<TFrameAnalyze*>(frame))
            frames.push_back(analyze);
        return frames;
      });
  sbMainRibbon->setWidget(FRibbonPeriods);
  tbMain->layout()->setContentsMargins(0, 0, 0, 0);
  tbChart = RibbonPage(QStringLiteral("tbChart"));
  tbScoring = RibbonPage(QStringLiteral("tbScoring"));
  tbRobot = RibbonPage(QStringLiteral("tbRobot"));
  tbHelp = RibbonPage(QStringLiteral("tbHelp"));
  tbcMenu->addTab(tbMain, QStringLiteral("Main"));
  tbcMenu->addTab(tbChart, QStringLiteral("Additional"));
  tbcMenu->addTab(tbScoring, QStringLiteral("Rating"));
  tbcMenu->addTab(tbRobot, QStringLiteral("Artificial Intelligence"));
  tbcMenu->addTab(tbHelp, QStringLiteral("Help"));
  connect(tbcMenu, &QTabWidget::tabBarDoubleClicked, this, [this] { SetHideMenu(!FHideMenu); });

  btLog = Button(QStringLiteral("btLog"), QStringLiteral("Log"));
  btRaiseException = Button(QStringLiteral("btRaiseException"), QStringLiteral("Raise exception"));
  auto* helpLayout = new QHBoxLayout(tbHelp);
  helpLayout->addWidget(btLog);
  helpLayout->addWidget(btRaiseException);
  helpLayout->addStretch();
  connect(btLog, &QPushButton::clicked, this, [] {
    if (const TOvLog* log = TOvLog::Instance())
      ShellOpenFile(log->LogFilePath());
  });
  connect(btRaiseException, &QPushButton::clicked, this, [] {
    throw EUserReview(QStringLiteral("Example exception"),
                      QStringLiteral("https://") + MessageAddresses().HelpOnline);
  });

  uiFile = Button(QStringLiteral("uiFile"), QStringLiteral("File"));
  tbcMenu->setCornerWidget(uiFile, Qt::TopLeftCorner);
  UISelectView = Button(QStringLiteral("UISelectView"), QStringLiteral("Select View"));
  UIHideMenu = Button(QStringLiteral("UIHideMenu"), QStringLiteral("Hide menu"));
  uiDates = Button(QStringLiteral("uiDates"), QStringLiteral("Dates"));
  auto* corner = new QWidget;
  auto* cornerLayout = new QHBoxLayout(corner);
  cornerLayout->setContentsMargins(0, 0, 0, 0);
  cornerLayout->setSpacing(1);
  cornerLayout->addWidget(UISelectView);
  cornerLayout->addWidget(UIHideMenu);
  cornerLayout->addWidget(uiDates);
  tbcMenu->setCornerWidget(corner, Qt::TopRightCorner);
  connect(UIHideMenu, &QPushButton::clicked, this, [this] { SetHideMenu(!FHideMenu); });
  connect(uiDates, &QPushButton::clicked, this, [this] { SetHideMenu(false); });
  // The button carries the period's text, and it is shown only while the ribbon is folded and the
  // document uses dates, so the period stays readable then; a click on it unfolds the ribbon.
  connect(FRibbonPeriods, &TRibbonPeriods::DatesTextChanged, uiDates, &QPushButton::setText);
  // Asks for a document in the open dialog.
  connect(uiFile, &QPushButton::clicked, this, [this] { OpenFile(QString(), false); });

  auto* chartPage = qobject_cast<QBoxLayout*>(tbChart->layout());
  if (!chartPage)
    chartPage = new QHBoxLayout(tbChart);
  chartPage->addWidget(CreateViewGroup());
  chartPage->addWidget(CreateRatiosGroup());
  chartPage->addStretch(1);
  connect(UISelectView, &QPushButton::clicked, this, &TMainForm::UISelectViewClick);
  // Watched so that the mouse entering the ribbon hides the view selector, see eventFilter.
  tbcMenu->installEventFilter(this);

  layout->addWidget(tbcMenu);
  return layMenu;
}

void TMainForm::FormCreate() {
  RestoreWindow();
  sbMainRibbon->setEnabled(false);
  if (const TTranslate* translate = TranslateInstance())
    TranslateForm(*translate, this);
  FSettings.TranslateConstants();
  UpdateRibbonTabs();
  FIsFirstActivate = true;
  tbcMenu->setTabVisible(tbcMenu->indexOf(tbRobot), false);
  btRaiseException->hide();
  setWindowTitle(Caption());
  // Applies the value RestoreWindow has read; calling it earlier would fold the ribbon by the
  // member's initial value.
  SetHideMenu(FHideMenu);
  TAsyncComponentHelper::AWait(this, 500, this, [this](QObject*) { AfterFormCreate(); });
}

void TMainForm::RestoreWindow() {
  const QSettings& ini = FSettings.Ini();
  // A stored width stands for stored bounds. Without it the stored state is not even read, and the
  // window starts maximised.
  const int state = ini.contains(CommonKey(u"Width"))
                        ? ini.value(CommonKey(u"State"), wsMaximized).toInt()
                        : wsMaximized;
  // Without stored bounds the window covers the screen's work area, also where no window
  // manager maximises it.
  const QRect workArea = screen() ? screen()->availableGeometry() : geometry();
  // Set before the window state, so a maximised window has normal bounds to go back to.
  setGeometry(FSettings.LoadRect(CommonSection, workArea));
  // A window stored minimised comes back maximised.
  setWindowState(state == wsNormal ? Qt::WindowNoState : Qt::WindowMaximized);
  FHideMenu = ini.value(CommonKey(u"HideMenu"), true).toBool();
  // These functions return references, so the stored values are put straight into the shared
  // variables; the destructor writes them back.
  MissedTutorsShownCount() = ini.value(CommonKey(u"MissedTutorsShownCount"), 0).toInt();
  FExtRep = ini.value(CommonKey(u"ExtRep"), false).toBool();
  DrillCutShown() = ini.value(CommonKey(u"DrillCutShown"), 0).toInt();
}

// Opens the start documents and only then runs the command from the command line, which works on a
// document. The self tests are asked for only when the arguments name a document. When the start
// documents say that the start ends with them, the command is skipped.
void TMainForm::AfterFormCreate() {
  const QStringList& arguments = CommandLine();
  if (!HasDocumentArgument(arguments) || !RunSelfTests()) {
    const TStartDocuments documents =
        StartDocuments(arguments, FSettings.OpenLastAutomatic(), FSettings.OpenedProjectsCount(),
                       FSettings.RecentDocs());
    for (const QString& fileName : documents.FileNames)
      OpenFile(fileName, false);
    if (documents.EndsStart)
      return;
  }
  if (CommandGiven())
    ExecuteCommand(*this);
}

bool TMainForm::RunSelfTests() {
  if (!SelfTestGiven())
    return false;
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("RunSelfTests"));
  return true;
}

// A lesson example that is already open is closed first, so it is loaded afresh instead of merely
// brought to the front. ActiveTabByFileName makes the found tab current, which is why the current
// widget is the one to close. OnCloseTab is called directly, so no question about saving appears.
// The result is true for every request and says nothing about whether the document could be
// loaded.
bool TMainForm::OpenFile(const QString& AFileName, bool NoUser) {
  if (IsLessonExample(AFileName, FSettings) && ActiveTabByFileName(AFileName))
    if (auto* tab = qobject_cast<TTabItemClose*>(tbcAnalyze->currentWidget()))
      OnCloseTab(*tab);
  FQueueLoadDocuments.OpenFile(AFileName, NoUser);
  return true;
}

// The pending document's ownership passes to the opener. A null frame means there is nothing to
// show, and no tab is added.
void TMainForm::ShowDocument(std::unique_ptr<IPendingDocument> ADocument, bool NoUser) {
  if (std::unique_ptr<TDocumentFrame> frame = FOpener->OpenInTab(std::move(ADocument), NoUser))
    DocumentLoaded(std::move(frame));
}

void TMainForm::HandOffReceived(const QString& AFileName) {
  // Clears only the minimised flag, so a window that was maximised before comes back maximised.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  // A start without a document hands over an empty text, which is no file: the window still comes
  // to the front, and only a warning is logged.
  if (QFileInfo(AFileName).isFile())
    OpenFile(AFileName, false);
  else if (TOvLog* log = TOvLog::Instance())
    log->Warn(QStringLiteral("Handed over name is no file: ") + AFileName);
}

// Throws instead of answering null, so callers can use the reference unchecked; code that must
// cope with the "+" page tests FCurFrame itself.
TDocumentFrame& TMainForm::CurFrame() const {
  if (!FCurFrame)
    throw Exception(QStringLiteral("Не выбран документ!"));
  return *FCurFrame;
}

// More than a lookup: the first tab that holds the file becomes the current one, which also runs
// tbcAnalyzeChange if it was not current before. Both names are made canonical before they are
// compared. Documents without a file name never match, nor does an empty argument.
bool TMainForm::ActiveTabByFileName(const QString& AFileName) {
  if (AFileName.isEmpty())
    return false;
  const QString wanted = CanonicalFileName(AFileName);
  for (TTabItemClose* tab : DocumentTabs()) {
    const TDocumentFrame* frame = FLinkTabs.value(tab);
    if (frame && !frame->DocumentFullName().isEmpty() &&
        CanonicalFileName(frame->DocumentFullName()) == wanted) {
      tbcAnalyze->setCurrentWidget(tab);
      return true;
    }
  }
  return false;
}

// Puts a loaded frame into a new closable tab and makes that tab current. The tab takes over the
// frame; the raw pointer is fetched before the release because the rest of the method and the
// connections still use it.
void TMainForm::DocumentLoaded(std::unique_ptr<TDocumentFrame> AFrame) {
  TDocumentFrame* frame = AFrame.get();
  auto* tab = new TTabItemClose;
  tab->SetFrame(AFrame.release());
  tab->SetOnCloseQuery(
      [this](TTabItemClose& ATab, bool& ACanClose) { TabCloseQuery(ATab, ACanClose); });
  tab->SetOnCloseTab([this](TTabItemClose& ATab) { OnCloseTab(ATab); });
  int index;
  {
    // Keeps tbcAnalyzeChange from running during the insertion, when FLinkTabs does not know the
    // tab yet.
    const QSignalBlocker blocker(tbcAnalyze);
    // Inserts in front of the "+" page, which thus stays last: with two documents open the count
    // is 3, and the new tab gets index 2.
    index = tbcAnalyze->insertTab(tbcAnalyze->count() - 1, tab, frame->TabCaption());
  }
  connect(frame, &TDocumentFrame::DocumentChanged, tab, [this, frame, tab] {
    // The index is looked up at each change, since tabs opened or closed meanwhile shift it; the
    // one from the insertion may be outdated.
    const int at = tbcAnalyze->indexOf(tab);
    tbcAnalyze->setTabText(at, frame->TabCaption());
    tbcAnalyze->setTabToolTip(at, frame->DocumentFullName());
    if (at == tbcAnalyze->currentIndex())
      setWindowTitle(frame->TabCaption() + QStringLiteral(" - ") + Caption());
  });
  if (auto* analyze = qobject_cast<TFrameAnalyze*>(frame)) {
    // Only the current frame refreshes the chart's ratios. A change in a background tab needs no
    // handling here, because tbcAnalyzeChange refreshes them when that tab becomes current.
    for (const auto signal : {&TFrameAnalyze::RatiosChanged, &TFrameAnalyze::Updated})
      connect(analyze, signal, this, [this, analyze] {
        if (analyze == FCurFrame)
          UpdateUserRatiosForChart();
      });
    connect(analyze, &TFrameAnalyze::ProjectTabRequested, this, &TMainForm::ActiveTabByFileName);
  }
  const auto side = QTabBar::ButtonPosition(
      style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tbcAnalyze->tabBar()));
  tbcAnalyze->tabBar()->setTabButton(index, side, tab->CloseButton());
  tab->CloseButton()->show();
  if (!frame->DocumentFullName().isEmpty())
    tbcAnalyze->setTabToolTip(index, frame->DocumentFullName());
  // Has to be entered before the tab becomes current: tbcAnalyzeChange finds the frame through
  // this map and would otherwise leave FCurFrame null.
  FLinkTabs.insert(tab, frame);
  sbMainRibbon->setEnabled(true);
  // Setting an index that is already current emits no signal, so the handler is then called by
  // hand.
  if (tbcAnalyze->currentIndex() == index)
    tbcAnalyzeChange(index);
  else
    tbcAnalyze->setCurrentIndex(index);
}

// Forgets the frame if it is the current one, so FCurFrame does not dangle and CurFrame throws
// instead; for another frame nothing changes.
void TMainForm::FreeFrame(const TDocumentFrame& AFrame) {
  if (FCurFrame == &AFrame)
    FCurFrame = nullptr;
}

void TMainForm::SetHideMenu(bool AValue) {
  FHideMenu = AValue;
  // Folded, the ribbon keeps just its tab bar and one pixel: a bar of 24 pixels gives a height of
  // 25. The tabs stay within reach, and a double click on one unfolds the ribbon.
  layMenu->setFixedHeight(AValue ? tbcMenu->tabBar()->sizeHint().height() + 1
                                 : ExpandedRibbonHeight);
  UIHideMenu->setText(AValue ? GlobalStrings.ShowMenu : GlobalStrings.HideMenu);
  // tbcAnalyzeChange applies the same condition when the document changes; the two have to be kept
  // alike.
  uiDates->setVisible(AValue && FCurFrame && FCurFrame->UsesDates());
}

// Makes the document of the given tab current and brings everything that depends on it up to date.
// A negative index, sent when no page is left, is ignored. FCurFrame is set before the calls below
// because the ribbon, the period controls and the dates button read it. OnCloseTab and
// DocumentLoaded also call it directly where no signal comes.
void TMainForm::tbcAnalyzeChange(int AIndex) {
  if (AIndex < 0)
    return;
  FCurFrame = nullptr;
  if (auto* tab = qobject_cast<TTabItemClose*>(tbcAnalyze->widget(AIndex))) {
    setWindowTitle(tbcAnalyze->tabText(AIndex) + QStringLiteral(" - ") + Caption());
    FCurFrame = FLinkTabs.value(tab);
  } else {
    setWindowTitle(Caption());
  }
  sbMainRibbon->setEnabled(FCurFrame != nullptr);
  FitTabs();
  UpdateRibbonTabs();
  FRibbonPeriods->FillPeriodControls();
  uiDates->setVisible(FHideMenu && FCurFrame && FCurFrame->UsesDates());
  FillViewCombos();
  UpdateUserRatiosForChart();
  ShowFastMenuOf(CurAnalyzeFrame());
  HideViewSelector();
}

// Stretches the tabs over the full width only while their captions fit. Captions of 100, 60 and 10
// pixels need 170 + 3 * 32 = 266: tabs in a widget 800 wide are stretched, in one 250 wide they
// are not.
void TMainForm::FitTabs() {
  const QTabBar* bar = tbcAnalyze->tabBar();
  int width = 0;
  for (int i = 0; i < tbcAnalyze->count(); ++i)
    width += bar->fontMetrics().horizontalAdvance(tbcAnalyze->tabText(i)) + TabHeaderPadding;
  tbcAnalyze->tabBar()->setExpanding(width <= tbcAnalyze->width());
}

void TMainForm::UpdateRibbonTabs() {
  // The "+" page counts as one tab, so a document needs a count above 1. During construction
  // FCurFrame is still null, and the Help page is shown.
  const bool documentActive = FCurFrame && tbcAnalyze->count() > 1;
  for (QWidget* page : {tbMain, tbScoring, tbChart})
    tbcMenu->setTabVisible(tbcMenu->indexOf(page), documentActive);
  UISelectView->setVisible(documentActive);
  // Runs at each change of tabs, so the ribbon returns to its main page even if another page was
  // open.
  tbcMenu->setCurrentWidget(documentActive ? tbMain : tbHelp);
}

// Decides whether a tab may close. ACanClose is left as the caller set it when there is nothing to
// ask, and also after No, which drops the changes. Cancel, or dismissing the question, sets it to
// false.
void TMainForm::TabCloseQuery(TTabItemClose& ATab, bool& ACanClose) {
  TDocumentFrame* frame = FLinkTabs.value(&ATab);
  if (!frame || FIsCommandLoadAndClose || !frame->NeedSave())
    return;
  const QString text =
      frame->DocumentName() + u'\n' +
      (frame->IsProjectFile() ? GlobalStrings.SaveChanges : GlobalStrings.SaveChangeNotKdx);
  switch (FAskSaveChanges(text)) {
  case QMessageBox::Yes:
    // A cancelled or failed save keeps the tab.
    ACanClose = frame->Save();
    break;
  case QMessageBox::No:
    break;
  default:
    ACanClose = false;
  }
}

// Removes a tab without asking; the question belongs to TabCloseQuery. The map entry goes first,
// so nothing finds the frame through it any more. The "+" page becomes current, not a neighbouring
// document.
void TMainForm::OnCloseTab(TTabItemClose& ATab) {
  FLinkTabs.remove(&ATab);
  {
    // Removing the page and choosing the next would each run tbcAnalyzeChange halfway through;
    // with signals blocked it runs once, by the call at the end.
    const QSignalBlocker blocker(tbcAnalyze);
    tbcAnalyze->removeTab(tbcAnalyze->indexOf(&ATab));
    tbcAnalyze->setCurrentWidget(tbStarter);
  }
  FCurFrame = nullptr;
  ATab.hide();
  // Deferred, because the tab itself may be the caller through its close callback and must outlive
  // this call.
  ATab.deleteLater();
  tbcAnalyzeChange(tbcAnalyze->currentIndex());
}

// Lists the document tabs from left to right without the "+" page. It is a copy, so a caller can
// close tabs while walking through it.
std::vector<TTabItemClose*> TMainForm::DocumentTabs() const {
  std::vector<TTabItemClose*> tabs;
  for (int i = 0; i < tbcAnalyze->count(); ++i)
    if (auto* tab = qobject_cast<TTabItemClose*>(tbcAnalyze->widget(i)))
      tabs.push_back(tab);
  return tabs;
}

QString TMainForm::Caption() const {
  return GlobalStrings.AnyQuestions + QStringLiteral(" - Corvex");
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
  // Until every tab has agreed the window stays, also when a tab's close query raises.
  AEvent->ignore();
  // Counted before the loop, since closing takes tabs out of FLinkTabs and the count would end at
  // 0. The next start passes it on when choosing the documents to reopen.
  FSettings.Ini().setValue(CommonKey(u"OpenedProjectsCount"), int(FLinkTabs.size()));
  int refusals = 0;
  // Guarded pointers, so a tab deleted in the meantime reads as null and is not made current
  // afterwards.
  QPointer<TTabItemClose> refusing;
  const std::vector<TTabItemClose*> tabs = DocumentTabs();
  // Goes on after a refusal: if the middle one of three tabs refuses, the first is still asked.
  // Each tab is made current before its question, so the user sees which document is meant. The
  // window then stays open on the tab that refused last.
  for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
    const QPointer<TTabItemClose> tab = *it;
    tbcAnalyze->setCurrentWidget(tab);
    if (!tab->Close()) {
      ++refusals;
      refusing = tab;
    }
  }
  if (refusals == 0)
    AEvent->accept();
  else if (refusing)
    tbcAnalyze->setCurrentWidget(refusing);
}

void TMainForm::changeEvent(QEvent* AEvent) {
  if (AEvent->type() == QEvent::WindowStateChange)
    tbcAnalyze->setContentsMargins(isMaximized() ? MaximizedTabsMargin : 0, 0, 0, 0);
  else if (AEvent->type() == QEvent::ActivationChange && isActiveWindow())
    FIsFirstActivate = false;
  QMainWindow::changeEvent(AEvent);
}

void TMainForm::moveEvent(QMoveEvent* AEvent) {
  RememberNormalRect();
  QMainWindow::moveEvent(AEvent);
}

void TMainForm::resizeEvent(QResizeEvent* AEvent) {
  RememberNormalRect();
  QMainWindow::resizeEvent(AEvent);
}

// Called on each move and resize, it keeps the bounds that the destructor stores. Hidden,
// minimised, maximised and full-screen windows are passed over, as their geometry would replace
// the size the user chose.
void TMainForm::RememberNormalRect() {
  if (isVisible() &&
      !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
    FSaveWindowRect = geometry();
}

// Only looks on: the tabs are refitted when their widget changes size, the selector is hidden when
// the mouse enters the ribbon, and the event then goes its normal way.
bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == tbcAnalyze && AEvent->type() == QEvent::Resize)
    FitTabs();
  if (AWatched == tbcMenu && AEvent->type() == QEvent::Enter)
    HideViewSelector();
  return QMainWindow::eventFilter(AWatched, AEvent);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* AEvent) {
  dragMoveEvent(AEvent);
}

void TMainForm::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (OffersDrop(AEvent->mimeData())) {
    // A link tells the source that its files stay where they are; a move could make it delete them
    // after the drop.
    AEvent->setDropAction(Qt::LinkAction);
    AEvent->accept();
  }
}

void TMainForm::dropEvent(QDropEvent* AEvent) {
  FFilesToOpen = LocalFiles(AEvent->mimeData());
  AEvent->setDropAction(Qt::LinkAction);
  AEvent->accept();
  // Opening waits until the handler has returned, because a slow load or a dialog in here would
  // hold up the program the files were dragged from.
  QTimer::singleShot(DropOpenDelay, this, [this] {
    // The list is emptied as it is taken, so a later timer does not open the same files again.
    for (const QString& file : DroppedFilesToOpen(std::exchange(FFilesToOpen, {})))
      OpenFile(file, false);
  });
}

void TMainForm::SaveToCSVFile() {
  QString text;
  {
    const THyperlinkFormulasScope plainIdentifiers(false);
    // Without a document CurFrame throws, and the cast throws for a document that is no analysis
    // frame; in both cases nothing is written and the window is not closed here.
    text = dynamic_cast<TFrameAnalyze&>(CurFrame()).ActiveGridToString({u';', true});
  }
  // The program's name was cut off in RunMainBlock, so index 2 is the third argument given.
  // Without it no file is written, but the window closes all the same.
  if (const QString fileName = CommandLine().value(2); !fileName.isEmpty())
    WriteFileAtomic(fileName, text.toLocal8Bit());
  // Passes through closeEvent, so a tab can still refuse and keep the window open.
  close();
}

void TMainForm::ExportToGoogleSheet() {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("ExportToGoogleSheet"));
}

void TMainForm::ScoringCommand() {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("ScoringCommand"));
}

void TMainForm::ListToCRMCommand() {
  TovSysUtils::MethodNotImplemented(*this, QStringLiteral("ListToCRMCommand"));
}
