/*
 * Builds the widgets of the analysis workspace, takes over a loaded project and keeps the tab
 * grids, the board, the chart and the info grid in step with its engine. The constructor makes the
 * widgets and loads the stored layout, which is applied at the first usable resize and written
 * back by the destructor. AddNewProject drops what pointed into the former engine, makes a new
 * board and fills the frame. After that RefreshAll refills everything shown, while a tab change
 * refills the tab's own content. The parts share one FState, whose selection the board changes
 * directly. Engine calls that may raise go through RunEngineOperation, which clears the figures on
 * failure.
 */
#include "frmAnalyze.h"

#include "ChartView.h"
#include "FilterChecksModel.h"
#include "Cluster.h"
#include "KDXKdxFile.h"
#include "KanbanBoard.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "PopupComboBox.h"
#include "Project.h"
#include "Ratio.h"
#include "dmMain.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"
#include "ovSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The three colours fill the placeholders %1, %2 and %3 of the chart's style sheet in
// CreateChartArea.
const QString ChartBackground = QStringLiteral("#404040");
const QString ChartTitleColour = QStringLiteral("#fafafa");
const QString ChartLabelColour = QStringLiteral("#c7c7c7");

// Returns the widget it was given with its own type, so creating, naming and assigning fit in one
// expression. The names matter beyond tests: the chart's style sheet selects by #Chart and
// #Panel3.
template <typename T> T* Named(T* AWidget, const QString& AName) {
  AWidget->setObjectName(AName);
  return AWidget;
}

QTableView* Grid(const QString& AName) {
  auto* grid = Named(new QTableView, AName);
  grid->setAlternatingRowColors(true);
  grid->horizontalHeader()->setSectionsMovable(true);
  return grid;
}

// The page gets a layout even without content, because CreateBoard later adds the board to the
// layout of an empty page. ATop keeps its natural height and AContent, with stretch 1, takes the
// rest; both become children of the page.
QWidget* Page(const QString& AName, QWidget* AContent, QWidget* ATop = nullptr) {
  auto* page = Named(new QWidget, AName);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  if (ATop)
    layout->addWidget(ATop);
  if (AContent)
    layout->addWidget(AContent, 1);
  return page;
}

// The layout is installed on AOwner at once, so widgets added to it become AOwner's children. A
// caller may still override the margins, as CreateTabsPanel does.
QHBoxLayout* Row(QWidget* AOwner) {
  auto* layout = new QHBoxLayout(AOwner);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);
  return layout;
}

// The rows of the hidden Filters tab's check grid.
constexpr int FilterCheckRows = 3;

QToolButton* ChartButton(const QString& AName, const QString& AText, bool ACheckable) {
  auto* button = Named(new QToolButton, AName);
  button->setText(AText);
  button->setCheckable(ACheckable);
  button->setAutoRaise(true);
  return button;
}

} // namespace

TFrameAnalyze::TFrameAnalyze(TSettings& ASettings, QWidget* AParent)
    : TDocumentFrame(AParent), FSettings(ASettings) {
  setObjectName(QStringLiteral("FrameAnalyze"));
  // The widgets must exist before the layout is loaded, since the lines below already apply it to
  // sgInfo. The splitter sizes wait for ApplyLayout, because the frame has no real size yet.
  CreateComponents();
  FLayout.Load(FSettings.Ini());
  // Moves the ratio column from the first place to the second, which puts the value column in
  // front. The logical numbers stay: column 0 is still the ratio column for the width below and
  // for TakeLayout.
  if (FLayout.ValueColumnFirst())
    sgInfo->horizontalHeader()->moveSection(0, 1);
  sgInfo->setColumnWidth(0, int(FLayout.RateWidth));
}

TFrameAnalyze::~TFrameAnalyze() {
  // The board outlives the frame's own members: its signals must not reach them.
  if (FBoard)
    FBoard->disconnect(this);
  SetFastPivotButton(nullptr);
  // Reads the sizes while the splitters and the info grid still exist: child widgets are deleted
  // by the base class after this body has ended. It must come before Save, which writes what was
  // taken here.
  TakeLayout();
  FLayout.Save(FSettings.Ini());
}

// CreateRatiosTable comes after CreateTabs, which makes the grids and buttons of the Ratios tab.
void TFrameAnalyze::CreateComponents() {
  Splitter1 = Named(new QSplitter(Qt::Vertical), QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(CreateTabs());
  Splitter1->addWidget(CreateChartArea());
  CreateRatiosTable();
  // Extra height goes to the tabs when the frame grows; the chart area, with stretch 0, keeps its
  // height.
  Splitter1->setStretchFactor(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Splitter1);
}

QWidget* TFrameAnalyze::CreateTabs() {
  TabControl1 = Named(new QTabWidget, QStringLiteral("TabControl1"));
  TabControl1->setDocumentMode(true);

  grdData = Grid(QStringLiteral("grdData"));
  grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbData = Page(QStringLiteral("tbData"), grdData);
  // Needs grdData, which was made just above.
  CreateDataGrid();

  // The board comes with the project (CreateBoard).
  tbFullPivot = Page(QStringLiteral("tbFullPivot"), nullptr);

  auto* ratiosTop = Named(new QWidget, QStringLiteral("Panel6"));
  cbRatiosNumbers = Named(new QCheckBox(QStringLiteral("Without formatting (for Excel)")),
                          QStringLiteral("cbRatiosNumbers"));
  sbTranspose = Named(new QPushButton(QStringLiteral("Change rows and columns")),
                      QStringLiteral("sbTranspose"));
  cbParametersOfRatiosTab = Named(new QComboBox, QStringLiteral("cbParametersOfRatiosTab"));
  cbParametersOfRatiosTab->setMaxVisibleItems(24);
  cbParametersOfRatiosTab->setMinimumContentsLength(20);
  sbCopy = Named(new QPushButton(QStringLiteral("Copy table")), QStringLiteral("sbCopy"));
  QHBoxLayout* ratiosRow = Row(ratiosTop);
  ratiosRow->addWidget(cbParametersOfRatiosTab);
  ratiosRow->addWidget(sbTranspose);
  ratiosRow->addWidget(cbRatiosNumbers);
  ratiosRow->addStretch();
  ratiosRow->addWidget(sbCopy);
  auto* ratiosTables = Named(new QSplitter(Qt::Horizontal), QStringLiteral("pnFastPivot"));
  sgFastPivotFixed = Grid(QStringLiteral("sgFastPivotFixed"));
  // The two grids stand side by side as one table, so the left one shows no vertical scroll bar of
  // its own.
  sgFastPivotFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgFastPivot = Grid(QStringLiteral("sgFastPivot"));
  ratiosTables->addWidget(sgFastPivotFixed);
  ratiosTables->addWidget(sgFastPivot);
  ratiosTables->setStretchFactor(1, 1);
  tbFastPivot = Page(QStringLiteral("tbFastPivot"), ratiosTables, ratiosTop);

  auto* crossTop = Named(new QWidget, QStringLiteral("Panel4"));
  cbRatios = Named(new QComboBox, QStringLiteral("cbRatios"));
  cbColumns = Named(new QComboBox, QStringLiteral("cbColumns"));
  cbRows = Named(new QComboBox, QStringLiteral("cbRows"));
  cbNumbers = Named(new QCheckBox(QStringLiteral("Without formatting (for Excel)")),
                    QStringLiteral("cbNumbers"));
  SpeedButton3 = Named(new QPushButton(QStringLiteral("Copy table")), QStringLiteral("SpeedButton3"));
  QHBoxLayout* crossRow = Row(crossTop);
  for (const auto& [label, combo] : {std::pair{QStringLiteral("Ratios"), cbRatios},
                                     std::pair{QStringLiteral("Columns"), cbColumns},
                                     std::pair{QStringLiteral("Rows"), cbRows}}) {
    crossRow->addWidget(new QLabel(label));
    combo->setMinimumContentsLength(14);
    crossRow->addWidget(combo);
  }
  crossRow->addWidget(cbNumbers);
  crossRow->addStretch();
  crossRow->addWidget(SpeedButton3);
  sgCrossTable = Grid(QStringLiteral("sgCrossTable"));
  tbCrossTable = Page(QStringLiteral("tbCrossTable"), sgCrossTable, crossTop);

  tbRobot = Page(QStringLiteral("tbRobot"), nullptr);
  tbFilters = Page(QStringLiteral("tbFilters"), nullptr);
  tbCode = Page(QStringLiteral("tbCode"), nullptr);

  // The order of these calls fixes the index of each page, and the index is cast to TAnalyzeTab
  // and back. A tab added, removed or moved here needs the same change in the enum.
  TabControl1->addTab(tbData, QStringLiteral("Data"));
  TabControl1->addTab(tbFullPivot, QStringLiteral("Kanban"));
  TabControl1->addTab(tbFastPivot, QStringLiteral("Ratios"));
  TabControl1->addTab(tbCrossTable, QStringLiteral("Cross table"));
  TabControl1->addTab(tbRobot, QStringLiteral("Artificial Intelligence"));
  TabControl1->addTab(tbFilters, QStringLiteral("Filters"));
  TabControl1->addTab(tbCode, QStringLiteral("Code"));
  // The pages are hidden rather than left out, so the indexes keep matching TAnalyzeTab.
  for (QWidget* hidden : {tbRobot, tbFilters, tbCode})
    TabControl1->setTabVisible(TabControl1->indexOf(hidden), false);
  // Chosen before currentChanged is connected, so building the frame does not run
  // TabControl1Change.
  TabControl1->setCurrentIndex(int(TAnalyzeTab::Kanban));
  TabControl1->setCornerWidget(CreateTabsPanel(), Qt::TopRightCorner);
  connect(TabControl1, &QTabWidget::currentChanged, this, &TFrameAnalyze::TabControl1Change);
  return TabControl1;
}

QWidget* TFrameAnalyze::CreateTabsPanel() {
  Panel1 = Named(new QWidget, QStringLiteral("Panel1"));
  edSearch = Named(new QLineEdit, QStringLiteral("edSearch"));
  edSearch->setPlaceholderText(QStringLiteral("Search..."));
  edSearch->setClearButtonEnabled(true);
  edSearch->setMinimumWidth(100);
  edSearch->setMaximumWidth(220);
  sbPopupMenu = ChartButton(QStringLiteral("sbPopupMenu"), QStringLiteral("..."), false);
  sbPopupMenu->setToolTip(QStringLiteral("Select ratios for Kanban and Ratios tab"));
  // The local pointer keeps the derived type that ConnectFilterList takes; the member cbFilters
  // holds the same object as a plain QComboBox.
  auto* filterList = Named(new TPopupComboBox, QStringLiteral("cbFilters"));
  cbFilters = filterList;
  // Item 0 stands for no filter, the value FBackFilterIndex also starts with.
  cbFilters->addItem(GlobalStrings.WithoutFilter);
  cbFilters->setMinimumContentsLength(12);
  // The width follows the 12 characters set above instead of the longest filter name, so a long
  // name cannot widen the corner panel.
  cbFilters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  bFilters = Named(new QPushButton(QStringLiteral("Filters")), QStringLiteral("bFilters"));
  bBack = Named(new QPushButton(QStringLiteral("Back")), QStringLiteral("bBack"));
  bBack->hide();
  QHBoxLayout* layout = Row(Panel1);
  // Replaces Row's vertical margins of 2 with 0, which keeps the panel low enough to sit beside
  // the tabs.
  layout->setContentsMargins(4, 0, 4, 0);
  layout->addWidget(bBack);
  layout->addWidget(edSearch);
  layout->addWidget(sbPopupMenu);
  layout->addWidget(cbFilters);
  layout->addWidget(bFilters);
  ConnectFilterList(filterList);
  return Panel1;
}

QWidget* TFrameAnalyze::CreateChartArea() {
  Splitter2 = Named(new QSplitter(Qt::Horizontal), QStringLiteral("Splitter2"));
  Splitter2->setChildrenCollapsible(false);
  // The minimum height holds against dragging too: with collapsing switched off in Splitter1, the
  // chart area cannot be pushed below this height.
  Splitter2->setMinimumHeight(ChartMinSize);

  Chart = Named(new QWidget, QStringLiteral("Chart"));
  Chart->setAutoFillBackground(true);
  // The three-argument arg call replaces each marker wherever it occurs, so %2 colours the labels
  // as well as hovered and checked buttons. Styles set on Chart also reach its children, which is
  // how the rules for Panel3 take effect.
  Chart->setStyleSheet(QStringLiteral("#Chart { background: %1; } #Chart QLabel { color: %2; } "
                                      "#Panel3 QToolButton { color: %3; padding: 2px 6px; } "
                                      "#Panel3 QToolButton:hover { background: #4d4d4d; "
                                      "color: %2; border-radius: 3px; } "
                                      "#Panel3 QToolButton:checked { background: #5c5c5c; "
                                      "color: %2; border-radius: 3px; }")
                           .arg(ChartBackground, ChartTitleColour, ChartLabelColour));
  auto* toolBar = Named(new QWidget, QStringLiteral("Panel3"));
  QHBoxLayout* tools = Row(toolBar);
  // Each tuple holds the object name, the caption and whether the button stays pressed. No pointer
  // is kept in a member, so a button is found again by its object name; renaming one here breaks
  // such a search.
  for (const auto& [name, text, checkable] :
       {std::tuple{"sbLine", "Line", true}, std::tuple{"sbCompareLines", "Compare lines", true},
        std::tuple{"sbPie", "Pie", true}, std::tuple{"sbHistogram", "Histogram", true},
        std::tuple{"pbChartPeriods", "Periods", false}, std::tuple{"pbRates", "Ratios", false},
        std::tuple{"sbLegend", "Legend", true}, std::tuple{"sbMulti", "Multi", true}})
    tools->addWidget(ChartButton(QString::fromLatin1(name), QString::fromLatin1(text), checkable));
  tools->addStretch();
  auto* chartLayout = new QVBoxLayout(Chart);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(toolBar);
  ChartView = Named(new TChartView, QStringLiteral("ChartView"));
  chartLayout->addWidget(ChartView, 1);
  // The tool buttons and ChartView must exist by now. The info grid is made further down, so its
  // pointer is not yet valid during this call.
  ConnectChart();

  auto* info = Named(new QWidget, QStringLiteral("Layout1"));
  sgInfo = Named(new QTableWidget(0, 2), QStringLiteral("sgInfo"));
  sgInfo->setHorizontalHeaderLabels({QStringLiteral("Ratios"), QStringLiteral("Value")});
  // Whichever column is visually last fills the remaining width, also after the user has swapped
  // the two. This is why the grid can do without a horizontal scroll bar.
  sgInfo->horizontalHeader()->setStretchLastSection(true);
  sgInfo->horizontalHeader()->setSectionsMovable(true);
  sgInfo->verticalHeader()->hide();
  sgInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sbInfoParams = ChartButton(QStringLiteral("sbInfoParams"), QStringLiteral("..."), false);
  sbInfoParams->setToolTip(QStringLiteral("Select Info panel ratios"));
  auto* infoLayout = new QVBoxLayout(info);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->setSpacing(0);
  infoLayout->addWidget(sbInfoParams, 0, Qt::AlignRight);
  infoLayout->addWidget(sgInfo, 1);

  Splitter2->addWidget(Chart);
  Splitter2->addWidget(info);
  Splitter2->setStretchFactor(0, 1);
  return Splitter2;
}

// --- Layout -------------------------------------------------------------------------------------

void TFrameAnalyze::resizeEvent(QResizeEvent* AEvent) {
  // The stored sizes are applied once, at the first resize that leaves room for more than the
  // chart's minimum of 120. Earlier sizes are too small to divide, and later resizes must not undo
  // what the user has dragged.
  TDocumentFrame::resizeEvent(AEvent);
  if (!FLayoutApplied && height() > ChartMinSize && width() > 0)
    ApplyLayout();
}

void TFrameAnalyze::ApplyLayout() {
  // The tabs get the fitted height and the chart area the remainder, so the two parts add up to
  // the frame's height.
  const int panel = int(FLayout.FittedPanelHeight(height(), ChartMinSize));
  Splitter1->setSizes({panel, height() - panel});
  // The info grid takes at most half the width. With a stored width of 300, a frame 1000 wide
  // gives 700 and 300, while one 500 wide gives 250 and 250.
  const int info = int(std::min<double>(FLayout.PropertiesWidth, width() / 2.0));
  Splitter2->setSizes({width() - info, info});
  // From now on TakeLayout may trust the splitters.
  FLayoutApplied = true;
}

void TFrameAnalyze::TakeLayout() {
  // A frame that was never laid out, such as one closed before it was shown, keeps the stored
  // splitter sizes instead of overwriting them with meaningless ones. The column width and place
  // below were set in the constructor and can be taken regardless.
  if (FLayoutApplied) {
    FLayout.PanelHeight = Splitter1->sizes().value(0);
    FLayout.PropertiesWidth = Splitter2->sizes().value(1);
  }
  FLayout.RateWidth = sgInfo->columnWidth(0);
  // The place where the ratio column stands now: 0 in the normal order, 1 when the value column
  // comes first.
  FLayout.RateIndex = sgInfo->horizontalHeader()->visualIndex(0);
}

// --- Project ------------------------------------------------------------------------------------

bool TFrameAnalyze::AddNewProject(std::unique_ptr<TProject> AProject) {
  // AProject must not be null, since it is used without a check from here on. The assignment
  // destroys the former project together with its engine.
  FProject = std::move(AProject);
  // The selection, the parameter and the ratios belonged to the engine just destroyed, so they are
  // cleared before anything can read them.
  FState.Selection.Reset();
  FState.RatiosParam = nullptr;
  FFastPivotRatioUnderMouse.clear();
  FState.Ratio = nullptr;
  FState.RatioScoring = nullptr;
  // The board comes before ShowLoadedProject, which sets its day period and fills it.
  CreateBoard();
  ShowLoadedProject();
  TFinance& fin = FProject->Fin();
  // The comparison is set to the value it already has, so the call is made for the setter's work
  // and not for a new mode. If it raises, the error is shown and loading continues.
  if (fin.IsComparePeriods())
    RunEngineOperation([this] { FProject->SetComparePeriod(FProject->GetComparePeriod()); });
  const TKDXViews& views = *FProject->KdxFile()->Views();
  // A project file opens with its working view. Another source loads the second view when there is
  // one; with a single view in the list none is loaded and the state set by ShowLoadedProject
  // stays.
  if (FProject->GetIsKdxFile()) {
    FState.ViewName = GlobalStringsEnglish.Automatic;
    LoadView();
  } else if (views.Count() > 1) {
    LoadView(views.Item(1).get());
  }
  const std::vector<std::shared_ptr<IDocument>>& documents = FProject->Documents();
  // Sources that are not files stay out of the recent documents, unless they were saved in a
  // project file.
  const bool isFile = !documents.empty() && documents.front()->GetIsFile();
  if ((isFile || FProject->GetIsKdxFile()) && !DocumentFullName().isEmpty())
    FSettings.AddRecentDocument(DocumentFullName());
  DoChangeDocument();
  return true;
}

void TFrameAnalyze::ShowLoadedProject() {
  TFinance& fin = FProject->Fin();
  FState.Selection.Select(&fin.All());
  // The chart starts with the sum when the data has money, otherwise with the count of rows.
  FState.Ratio = fin.RatioByType(fin.IsMoneyUsed() ? TRatioType::Sum : TRatioType::Count);
  FState.DrawChartStyle = TChartStyle::Line;
  // The candidate's segment belonged to the engine before.
  FFilterCandidate.Reset();
  FillFilterList();
  // Without rows there is no first or last time to read below, so the frame stops here and is not
  // refreshed.
  const TRowList& rows = fin.All().Timons();
  if (rows.empty())
    return;
  // The day period runs from the time of the first row to that of the last, which takes the rows
  // to be in order of time.
  if (FBoard)
    FBoard->Controller().SetDayPeriod(fin.Timon(rows.front()).Time, fin.Timon(rows.back()).Time);
  RefreshAll();
}

// This getter and the ones after it work before a project is loaded: names are then empty and
// questions are answered with false.
QString TFrameAnalyze::DocumentName() const {
  return FProject ? FProject->GetDocumentName() : QString();
}

QString TFrameAnalyze::DocumentFullName() const {
  return FProject ? FProject->GetDocumentFullName() : QString();
}

bool TFrameAnalyze::IsProjectFile() const {
  return FProject && FProject->GetIsKdxFile();
}

bool TFrameAnalyze::NeedSave() const {
  return FProject && FProject->NeedSave();
}

void TFrameAnalyze::SetNeedSave(bool AValue) {
  if (!FProject)
    return;
  // DocumentChanged is emitted even when the value stays the same, so listeners must cope with
  // repeated signals.
  FProject->SetNeedSave(AValue);
  DoChangeDocument();
}

void TFrameAnalyze::DoChangeDocument() {
  emit DocumentChanged();
}

bool TFrameAnalyze::UsesDates() const {
  return FProject && FProject->Fin().IsTimeUsed();
}

QString TFrameAnalyze::AskSaveFileName(const QString& ASuggested) {
  // A callback set through SetAskSaveFileName takes the place of the dialog, so saving can run
  // without user interaction. Both ways return an empty name on cancel.
  if (FAskSaveFileName)
    return FAskSaveFileName(ASuggested);
  return QFileDialog::getSaveFileName(this, QString(), ASuggested,
                                      QStringLiteral("Talwaris (*.kdx)"));
}

// --- Predicates ---------------------------------------------------------------------------------

bool TFrameAnalyze::IsPeriodColumn() const {
  return FProject && FState.IsPeriodColumn(FProject->Fin());
}

bool TFrameAnalyze::IsTimeUsed() const {
  return FProject && FProject->Fin().IsTimeUsed();
}

bool TFrameAnalyze::IsTrendValid() const {
  return FProject && FState.IsTrendValid(FProject->Fin());
}

bool TFrameAnalyze::IsCanHideColumn(int AColumnIndex) const {
  // Without a board the current column is passed as -1, the value Qt also uses for no current
  // cell.
  return FProject &&
         FState.IsCanHideColumn(FProject->Fin(), AColumnIndex,
                                FBoard ? FBoard->Grid().currentIndex().column() : -1);
}

bool TFrameAnalyze::IsMoneyUsed() const {
  return FProject && FProject->Fin().IsMoneyUsed();
}

// --- Tabs and refreshing ------------------------------------------------------------------------

void TFrameAnalyze::SetActiveTab(TAnalyzeTab ATab) {
  // Qt signals a change only when the index differs, so choosing the tab that is already active
  // refills nothing.
  TabControl1->setCurrentIndex(int(ATab));
}

void TFrameAnalyze::TabControl1Change(int AIndex) {
  // The state is set first because ShowActiveTab reads the tab from it. It follows the widget even
  // when ShowActiveTab returns early.
  FState.ActiveTab = TAnalyzeTab(AIndex);
  ShowActiveTab(true);
}

void TFrameAnalyze::ShowActiveTab(bool AUserChange) {
  // Nothing is filled or marked unsaved before a project is loaded, while tabs are switched with
  // events held back, or while Back makes its own tab change.
  if (!FProject || FIsTabChangingWithoutEvents || FBackInProcess)
    return;
  HideDataRowHint();
  const auto wait = TdmMain::CursorWait();
  // Whatever the fill does, a tab the user chose is part of the project's state.
  const auto changed = qScopeGuard([this, AUserChange] {
    if (AUserChange)
      SetNeedSave(true);
  });
  TFinance& fin = FProject->Fin();
  // The Code tab cannot be stayed on. Switching to Kanban emits currentChanged, so a nested call
  // does the filling and this one has nothing left to do.
  if (FState.ActiveTab == TAnalyzeTab::Code) {
    SetActiveTab(TAnalyzeTab::Kanban);
    return;
  }
  // The temporary filter lives as long as the Data tab is shown. Leaving the tab removes it before
  // the filter list and the new tab are filled, so both are built from the unfiltered state; Back
  // has no meaning elsewhere and is hidden.
  bool filterRemoved = false;
  if (FState.ActiveTab != TAnalyzeTab::Data) {
    if (fin.FilterTemp())
      filterRemoved = RunEngineOperation([&fin] { fin.RemoveFilterTemp(); });
    FillFilterList();
    bBack->hide();
  }
  if (FState.ActiveTab == TAnalyzeTab::Filters)
    FFilterChecks->Show(SelectedParam(), FilterCheckRows);
  FillActiveTab();
  // The chart showed the rows of the temporary filter.
  if (filterRemoved)
    RedrawChart();
}

// The other tabs have no fill here, so calling this while one of them is active does nothing.
void TFrameAnalyze::FillActiveTab() {
  if (FState.ActiveTab == TAnalyzeTab::Data)
    FillData();
  if (FState.ActiveTab == TAnalyzeTab::Kanban)
    FillBoard();
  if (FState.ActiveTab == TAnalyzeTab::Ratios)
    FillRatiosTab(true);
}

void TFrameAnalyze::CreateBoard() {
  // Deleting the old board also removes it from the page's layout and ends its connections. On the
  // first project the pointer is null, which delete accepts.
  delete FBoard;
  // The board works on this project's engine and on the frame's own selection, so it has to be
  // made anew for each project.
  FBoard = new TKanbanBoard(FProject->Fin(), FState.Selection, tbFullPivot);
  FBoard->setObjectName(QStringLiteral("sgAnalysis"));
  tbFullPivot->layout()->addWidget(FBoard);
  FBoard->SetMessageShower([this](const QString& AText) { ShowError(AText); });
  // Asked at the time of need through the frame, so the answer follows the project currently held.
  FBoard->SetReloadingCheck([this] { return FProject && FProject->IsReLoading(); });
  // The board has set the selection already, and asks for the chart of the segment it shows.
  connect(FBoard, &TKanbanBoard::SegmentSelected, this, [this](TCluster* ASegment) {
    CheckFilterCandidate(ASegment);
    FillInfoTable();
  });
  connect(FBoard, &TKanbanBoard::ParameterActivated, this, &TFrameAnalyze::FillInfoTable);
  connect(FBoard, &TKanbanBoard::ChartRequested, this,
          [this](TCluster* ASegment) { DrawChart(ASegment); });
  connect(FBoard, &TKanbanBoard::DrillDownRequested, this, [this] { ShowDrillData(); });
  connect(FBoard, &TKanbanBoard::RefreshRequested, this, &TFrameAnalyze::RefreshAll);
  connect(FBoard, &TKanbanBoard::NeedsSave, this, [this] { SetNeedSave(true); });
  // The user-period cell proposes the last period chosen on the board.
  connect(FBoard, &TKanbanBoard::PeriodChoiceRequested, this, [this] {
    sgInfo->setFocus();
    FBoard->CustomizePeriod(false, FBoard->Controller().DayPeriodTo(),
                            FBoard->Controller().DayPeriodFrom());
  });
  // For a scrolling view Qt reports the menu position in viewport coordinates, so the viewport,
  // not the grid, must map it to the screen.
  FBoard->Grid().setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&FBoard->Grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    ShowGridMenu(FBoard->Grid().viewport()->mapToGlobal(APos));
  });
  connect(FBoard, &TKanbanBoard::HintRequested, this, &TFrameAnalyze::ShowBoardHint);
  connect(FBoard, &TKanbanBoard::HintHidden, this, &TFrameAnalyze::HideHint);
}

void TFrameAnalyze::FillBoard() {
  // A reload rebuilds the engine: the board and the chart wait for its end.
  if (!FBoard || FProject->IsReLoading())
    return;
  TBoardSettings settings;
  // The rating is optional; without one the settings keep their default type.
  if (const std::shared_ptr<TKDXRating>& rating = FProject->KdxFile()->Kernel()->Rating())
    settings.RatingType = rating->RatingType;
  settings.IsBars = FProject->GetIsBars();
  settings.RatioScoring = FState.RatioScoring;
  settings.DocumentName = DocumentName();
  settings.ColumnsFollowParameters = !FProject->GetIsKdxFile();
  // The settings go in before the fill, which is to use them. The board is shown again as well,
  // because ClearFigures hides it after a failure.
  FBoard->SetSettings(settings);
  FBoard->show();
  FBoard->FillFullPivot();
  FBoard->Grid().setFocus();
}

void TFrameAnalyze::RefreshAll() {
  if (!FProject)
    return;
  // The parameter lists are filled before the tab, and the chart and info table follow once the
  // tab has its content.
  FillFastMenu();
  FillActiveTab();
  RedrawChart();
  FillInfoTable();
  // Set last, so an exception in one of the fills leaves the earlier value in place.
  FFiguresShown = true;
}

void TFrameAnalyze::ApplyPeriods() {
  if (!FProject)
    return;
  const auto wait = TdmMain::CursorWait();
  TFinance& fin = FProject->Fin();
  // The Ratios table must let go of its rows before the recalculation replaces them, so this comes
  // before the engine call and not after it.
  EngineRebuilt();
  // After a failure the figures are already cleared and stay so; the clicked tag is reset in both
  // cases.
  if (RunEngineOperation([&fin] { fin.RecalculatePeriods(true); }))
    RefreshAll();
  FFilterCandidate.ResetClickedTag();
}

bool TFrameAnalyze::RunEngineOperation(const std::function<void()>& AOperation) {
  try {
    AOperation();
    // The result tells callers whether they may go on to refresh. Exceptions not derived from
    // std::exception pass through to the caller.
    return true;
  } catch (const std::exception& e) {
    // The figures go before the message appears, so no view still shows results of a half-finished
    // operation behind it.
    ClearFigures();
    ShowError(ExceptionMessage(e));
    return false;
  }
}

void TFrameAnalyze::ClearFigures() {
  sgInfo->setRowCount(0);
  // Taking a model away does not delete it, so the next fill can set it again.
  for (QTableView* grid : {grdData, sgFastPivot, sgFastPivotFixed, sgCrossTable})
    grid->setModel(nullptr);
  // The board reads the engine when it paints: it stays hidden until the next refresh.
  if (FBoard)
    FBoard->hide();
  FFiguresShown = false;
  // Even a failed operation may have changed the engine, so it is treated as rebuilt.
  EngineRebuilt();
}
