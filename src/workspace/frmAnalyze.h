#pragma once

#include "DocumentFrame.h"
#include "FrameLayout.h"
#include "FilterCandidate.h"
#include "FilterList.h"
#include "FrameState.h"
#include "BoardCellState.h"
#include "ChartHint.h"
#include "ChartModel.h"
#include "DataColumnLayout.h"
#include "GridText.h"
#include "SplitterSizes.h"
#include "ViewRecord.h"
#include "PeriodControls.h"
#include "ovTypes.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class IDocument;
class TChartView;
class TDataGridModel;
class TFilterChecksModel;
class TFontTextMeasure;
class THintFrame;
class TKanbanBoard;
class TKDXFilter;
class TPopupComboBox;
class TProject;
class TPropertiesArr;
class TRatio;
class TRatiosTableModel;
class TSettings;
struct TInfoRow;
struct TMenuRatio;

// The analysis workspace of one open project: the inner tabs Data, Kanban, Ratios and Cross
// table above the chart and the info grid. What it shows is decided by its TFrameState; the
// board, the ratios table, the data grid, the cross table and the chart fill their places.
class TFrameAnalyze final : public TDocumentFrame {
  Q_OBJECT

public:
  // The splitter between the tab control and the chart area keeps this much for the chart.
  static constexpr int ChartMinSize = 120;

  // Asks for the file to save a project as; empty when cancelled.
  using TAskSaveFileName = std::function<QString(const QString& ASuggested)>;

  // Restores the layout values from ASettings, which outlive the frame.
  explicit TFrameAnalyze(TSettings& ASettings, QWidget* AParent = nullptr);
  // Stores the layout values in the settings.
  ~TFrameAnalyze() override;

  // Takes over a loaded project: the whole as selection, the working view for a project file.
  bool AddNewProject(std::unique_ptr<TProject> AProject);
  TProject* Project() const { return FProject.get(); }

  QString DocumentName() const override;
  QString DocumentFullName() const override;
  bool IsProjectFile() const override;
  bool NeedSave() const override;
  void SetNeedSave(bool AValue);
  bool Save() override { return Save(false); }
  bool UsesDates() const override;
  void SetAskSaveFileName(TAskSaveFileName AAsk) { FAskSaveFileName = std::move(AAsk); }

  // Runs for the frame without user interaction (command runs).
  bool SilentMode = false;

  const TFrameState& State() const { return FState; }
  TAnalyzeTab ActiveTab() const { return FState.ActiveTab; }
  void SetActiveTab(TAnalyzeTab ATab);
  TSelectedType SelectedType() const { return FState.Selection.SelectedType(); }
  TParameter* SelectedParam() const { return FState.Selection.SelectedParam(); }

  bool IsPeriodColumn() const;
  bool IsTimeUsed() const;
  bool IsTrendValid() const;
  bool IsCanHideColumn(int AColumnIndex) const;
  bool IsMoneyUsed() const;
  bool IsKdxFile() const { return IsProjectFile(); }
  bool IsNumericParam() const { return FState.IsNumericParam(); }

  // Fills what the active tab and the info grid show.
  void RefreshAll();
  // Recalculates the periods after a change of periods or comparison, then refreshes.
  void ApplyPeriods();
  // Runs an engine operation that may raise: a failure is shown once and leaves the frame
  // showing no figures until the next successful refresh. False when it raised.
  bool RunEngineOperation(const std::function<void()>& AOperation);
  // False after a failed engine operation, until a refresh succeeds.
  bool FiguresShown() const { return FFiguresShown; }

  // The engine changed since the last drill-down (it was rebuilt): Back refills its tab.
  void SetBackChanged() { FBackChanged = true; }
  // A drill-down from the Ratios table of another project, AFrom, through a ratio of this
  // project: this engine's ASegment for ARatio becomes the temporary filter, this frame's tab
  // becomes active and shows the rows; Back returns to AFrom's tab while it is open.
  void DrillDownFrom(TFrameAnalyze& AFrom, TCluster* ASegment,
                     const std::shared_ptr<TRatio>& ARatio);
  // The Ratios table's ratio under the mouse: its own filter becomes the engine's filter.
  void DoFilterFromRatio();
  const QString& RatioUnderMouse() const { return FFastPivotRatioUnderMouse; }

  // Writes the frame's state into AView, or into the working view when none is given, and the
  // data grid's columns into the project's data columns.
  void SaveView(TKDXView* AView = nullptr);
  // Restores the frame from AView, or from the view named like the frame's current one. A named
  // view gives its trigger and chart ratios to the working view, which is active afterwards.
  void LoadView(const TKDXView* AView = nullptr);
  // The view the frame shows (the working view stored untranslated as "Automatic").
  const QString& LastViewName() const { return FState.ViewName; }
  void SetLastViewName(const QString& AName) { FState.ViewName = AName; }
  // Loads AView, chosen in a view list, and makes it the frame's view.
  void ViewChanged(const std::shared_ptr<TKDXView>& AView);
  // Removes the view named AName from the project; never the working view. Whether it was there.
  bool DeleteViewFromXml(const QString& AName);

  // The chart's ratio, by name among the engine's ratios; made the engine's default ratio.
  void SetRatio(const QString& AName);

  // The grid menu's ratio submenu "AddUserRatio": on the Ratios tab the ratio of the column
  // under the mouse (else the chart ratio) offered to every other open project, on the board the
  // hidden ratios offered as custom ratios of the selected segment; hidden otherwise.
  void FillAddRatioMenu(QMenu& AMenu);
  // The submenu's items: the segment's custom ratio, and the ratio linked into the item's
  // project. An item whose project closed or was rebuilt does nothing.
  void AddRatioExecute(const TMenuRatio& ATag);
  void AddSubRatioExecute(const TMenuRatio& ATag);
  // Takes the ratio ARatioName of the project ASubProject (its document ADocumentName) into this
  // project's custom ratios and shows it.
  void LinkRatio(const QString& ADocumentName, const QString& ASubProject,
                 const QString& ARatioName);
  // Re-reads the user ratios (a sub-project changed) and shows the working view again.
  void ReloadUserRatios();

  // "Filters, ratios": the editor of the project's filters, ratios, plans and views, on its
  // views page or with the IF table of AColorIFs open; after "OK" the engine is rebuilt.
  void OpenFiltersRatios(bool AViewsPage = false, const TRatio* AColorIFs = nullptr);

  // Grid text and the clipboard. The grid the active tab shows: the ratios table, the data grid,
  // the cross table, the AI grid or the board; none before it has a model.
  const QAbstractItemModel* GetActiveGrid() const;
  // The active grid as text; empty when it has no columns.
  QString ActiveGridToString(const TGridTextOptions& AOptions) const;
  // The data grid's shown columns, in their shown order, with the record-address templates of
  // the project's first document.
  QString DataGridToText(const TGridTextOptions& AOptions) const;
  void CopyCell();
  void CopyActiveGrid();
  void CopyPropertiesGrid();
  void CopyChart();
  // The shown hint, a board cell's or a chart point's, as text; nothing while none is shown.
  void CopyHint();
  // The chart's points show their hint in the board's hint window.
  void CopyChartHint() { CopyHint(); }
  // A picture of the chart as it stands.
  QImage ChartPicture() const;
  // A text summary of the frame for the test run over a folder of projects.
  void DumpFormSummary(QStringList& AStrings) const;

  // The HTML report's part of this frame. The analysed periods of the engine, the base period
  // when periods are compared.
  struct TReportPeriods {
    QString CurrentStart, CurrentEnd;
    std::optional<std::pair<QString, QString>> Base;
  };
  TReportPeriods ReportPeriods() const;
  // The view sections: AOnlyCurrent the working view's, otherwise those of the project's views
  // as the all-tabs report takes them. The frame's state is saved into its working view first;
  // the frame and the working view come back afterwards, also on failure. AFirstEvaluation gets
  // the evaluation text of the first Ratios view when it is still empty; AStep runs before each
  // view and may raise to cancel.
  QString ReportSections(bool AOnlyCurrent, QString& AFirstEvaluation,
                         const std::function<void()>& AStep);
  // The report's picture of the chart, taken at SetChartSizeForHTML's layout; ChartPicture until
  // another one is set.
  void SetReportPicture(std::function<QImage()> APicture) { FReportPicture = std::move(APicture); }

  // --- Chart ---
  // Refills the chart; without ACluster the segment comes from the board's active column.
  void DrawChart(TCluster* ACluster = nullptr);
  // Synchronises the chart buttons and draws the selected segment, or the selected column.
  void RedrawChart();
  // The kind for what is selected; setting it first turns the selection into what the kind is
  // about, then keeps the kind for it.
  TChartStyle ChartStyle() const { return FState.ChartStyle(); }
  void SetChartStyle(TChartStyle AKind);
  // The kind chosen outside the Ratios tab: the selection follows it and the chart is redrawn.
  void ApplyChartStyle(TChartStyle AKind);
  // The kind chosen with the chart buttons, as ApplyChartStyle; on the Ratios tab the pie, the
  // histogram and the bars show the tab's parameter whatever is selected.
  void SetDrawChartStyle(TChartStyle AKind);
  TChartStyle DrawChartStyle() const { return FState.DrawChartStyle; }
  // The chart's ratio, also the engine's default ratio.
  TRatio* Ratio() const { return FState.Ratio; }
  void SetRatio(TRatio* ARatio);
  TRatio* RatioScoring() const { return FState.RatioScoring; }
  // The ratio that gives scoring filters their probability.
  void SetRatioScoring(TRatio* ARatio) { FState.RatioScoring = ARatio; }
  TBarType BarType() const { return FState.BarType; }
  void SetBarType(TBarType AValue) { FState.BarType = AValue; }
  bool InvertSort() const { return FState.InvertSort; }
  void SetInvertSort(bool AValue) { FState.InvertSort = AValue; }
  bool LeadersInRed() const { return FState.LeadersInRed; }
  void SetLeadersInRed(bool AValue) { FState.LeadersInRed = AValue; }
  bool HideLegend() const { return FHideLegend; }
  // Redraws when the value changes.
  void SetHideLegend(bool AValue);
  // The point whose marker is shown enlarged; none hides it.
  void SetSeriesPointerSelected(std::optional<TChartHover> APoint);
  // The chart's plotting rectangle, in the chart view's coordinates.
  QRectF ChartRect() const;
  // What the chart shows.
  const TChartModel& ChartModel() const { return FChart; }
  // The main window's "hide legend" action is enabled.
  bool IsHideLegendEnabled() const { return FChart.HideLegendEnabled; }
  // The layout of the HTML report's picture: the info grid as wide as the frame less 1100, the
  // tab control as high as the frame less 300, each pane at least its minimum size. The user's
  // sizes come back when the guard ends.
  [[nodiscard]] TSplitterSizesGuard SetChartSizeForHTML();
  // The chart's hover hint: AShow gets the hint rows and where the hint points, AHide hides it.
  void SetChartHintCallbacks(TShowChartHint AShow, THideChartHint AHide);

  // --- Ratios tab parameter ---------------------------------------------------------------------

  // The ribbon's parameter button, its menu the parameter menu, while this frame is the main
  // window's current one; none otherwise. The menu is filled at once.
  void SetFastPivotButton(QToolButton* AButton);
  // The segment named AName of the Ratios tab's parameter (of the selected one on the other tabs)
  // becomes the selection the chart and the info table show. "Total" names the whole of the
  // periods, never a segment of that name.
  void SelectClusterByName(const QString& AName);

  // --- Project and document operations ---------------------------------------------------------

  // The selection every view shares: a segment, or a whole column.
  void SetSelectedObject(TCluster* ASegment) { FState.Selection.Select(ASegment); }
  void SetSelectedObject(TParameter* AColumn) { FState.Selection.Select(AColumn); }

  // Rebuilds the engine from the project's document (the source's dialog again when it changed)
  // and shows it. True when the engine holds data afterwards.
  bool UpdateFinanceFromDocument(bool AShowSettings);
  // The connection dialog of ADoc, editing for a file source; True when the source may be used
  // (also when its kind has no dialog).
  bool EditSourceDialog(const std::shared_ptr<IDocument>& ADoc, bool AIsEditing);
  // Edits the source of the first document and rebuilds the engine when confirmed.
  bool EditDocument();
  // The options of the engine and its document; a confirmed change keeps the current view.
  void OpenOptions(bool AUseSettings);
  // Reads the source again and rebuilds the engine, keeping the working view.
  void Reload(bool AShowDialog);
  // Writes the project file, through the save dialog for save-as and for a project that is no
  // project file yet. True when the file was written; otherwise the project stays unsaved.
  bool Save(bool ANeedSaveAs);
  // Sets both periods and applies them; impossible periods are told and change nothing.
  void ComparePeriods(const TPeriodRange& ABasePeriod, const TPeriodRange& ACurrentPeriod);
  // Fits the chart styles to the comparison being switched on or off.
  void CompareRibbonExecute();
  TComparePeriod ComparePeriodType() const;
  void SetComparePeriodType(TComparePeriod AValue);
  TPeriodRange CompareBase() const;
  TPeriodRange CompareCurrent() const;
  // The selection as a filter of the project's rating: a segment, or a column's non-empty
  // values. Total and "Others" are refused, as is a name the project's filters hold already.
  bool AddToRating();
  // The selected segment as a scoring filter with its value of the scoring ratio.
  bool AddToScoring();
  // Reserved: nothing calls it, and it stops at once.
  [[noreturn]] void DocumentLoaded();

  // --- Periods and comparison ------------------------------------------------------------------
  // AOpenFrames: the frames of every open document tab. A change reaches the tabs whose projects
  // this one uses as sub-projects, so that linked projects look at the same dates.

  // The project's periods as the period controls show them.
  TProjectPeriods ProjectPeriods() const;
  // Recalculates the periods here and in the sub-project tabs (which take the fast period and
  // the comparison), refreshes them and marks the project unsaved.
  void RecalculateAll(const std::vector<TFrameAnalyze*>& AOpenFrames);
  // A fast period, recalculated; a quick period is only stored.
  void SetFastPeriod(TPeriodFast AValue, const std::vector<TFrameAnalyze*>& AOpenFrames);
  void SetQuickPeriod(TPeriodFast AValue);
  void SetCompareMode(TComparePeriod AValue, const std::vector<TFrameAnalyze*>& AOpenFrames);
  // Switches the comparison; switched on with a base period before the first row, the last 28
  // days are compared with the 28 before.
  void SwitchComparison(const std::vector<TFrameAnalyze*>& AOpenFrames);
  // The dates of the editors: the current period (ACurrentChanged) or the base period becomes a
  // custom one here and in the sub-project tabs. The errors found; nothing changes when any.
  TPeriodErrors ApplyEditorPeriods(const TPeriodEditorDates& ADates, bool ACurrentChanged,
                                   const std::vector<TFrameAnalyze*>& AOpenFrames);
  // Switches a period-cluster column and selects it (or the first column, or the whole).
  void SetPeriodClusters(TPeriodClustersType AType);
  // The time step of the charts.
  void SetChartPeriodType(TBarType AValue);

signals:
  // The engine's ratios changed: a ratio was added, linked or read anew.
  void RatiosChanged();
  // A view was loaded: the chart's ratio and the views may differ.
  void Updated();
  // The tab of the open document AFileName is to become active.
  void ProjectTabRequested(const QString& AFileName);

private:
  // Adds AFilter to the project's filters when its name is new there, then rebuilds the engine's
  // filters and ratios and restores the current view.
  bool AddCodeFilter(const std::shared_ptr<TKDXFilter>& AFilter);
  void CreateComponents();
  QWidget* CreateTabs();
  QWidget* CreateTabsPanel();
  QWidget* CreateChartArea();
  void TabControl1Change(int AIndex);
  // The tab's fill; AUserChange: the user switched tabs (a view being loaded is no change).
  void ShowActiveTab(bool AUserChange);
  // Refills the data grid, the board or the Ratios table, whichever tab is active.
  void FillActiveTab();
  void ShowLoadedProject();
  void ClearFigures();
  // The engine was made anew: the Ratios table lets go of its rows, and Back refills the tab it
  // returns to.
  void EngineRebuilt();
  // The board of the loaded project, made anew with each project, and its refill.
  void CreateBoard();
  void FillBoard();
  // The Data tab: the grid's model, its fill with the current filtered rows (the columns placed
  // as stored at the first fill of a project) and the record of a moved column.
  void CreateDataGrid();
  void FillData();
  void ApplyDataColumnLayout();
  void DataColumnMoved(int ALogical, int ANewVisual);
  // A double click on the data grid opens the page of the row's CRM record: through the "Id"
  // column on the portal of an online project (OpenCrmRecord), else through the first cell with a
  // record address (OpenRecordFromCell: from AIndex leftwards, then rightwards from the first
  // column; OpenRecordAddress: the cell of AColumn in AIndex's row). True when one opened.
  void grdDataDblClick(const QModelIndex& AIndex);
  bool OpenCrmRecord(int ARow);
  bool OpenRecordFromCell(const QModelIndex& AIndex);
  bool OpenRecordAddress(int ARow, int AColumn);
  // A data column's name in the stored columns: its parameter's name, else its title.
  QString DataColumnName(int ALogical) const;
  std::vector<TDataColumnShown> ShownDataColumns() const;
  // The board's cell or column of the selection a view gave.
  void ShowSelectionOnBoard();
  // The texts chosen in the cross table's lists, and their choice from a view.
  void SaveCrossTableChoice(TViewRecord& ARecord) const;
  void LoadCrossTableChoice(const TViewRecord& ARecord);
  // Runs AOperation, which makes the engine's ratios anew; the frame's chart and scoring ratios
  // are found again by name. False when it raised.
  bool RebuildRatios(const std::function<void()>& AOperation);
  // The board's and the Ratios table's menu at AGlobalPos, with the ratio submenu.
  void ShowGridMenu(const QPoint& AGlobalPos);
  // The frames of the other open projects in the same window.
  std::vector<TFrameAnalyze*> OtherProjectFrames() const;
  // The row hint of the data cell under the mouse: its whole text and the row's scoring.
  void ShowDataRowHint(const QModelIndex& AIndex);
  void HideDataRowHint();
  // Shows the rows behind the engine's temporary filter on the Data tab; Back returns to the
  // tab the drill-down started from, without the temporary filter.
  void ShowDrillData();
  void bBackClick();
  // The frame of another open project that shows AFin; none once it closed.
  TFrameAnalyze* FrameOfEngine(const TFinance& AFin) const;
  // The filter list: filled from the engine's filters, its choice put in force; the temporary
  // filter listed as its last item. The search box makes its matches the temporary filter.
  void ConnectFilterList(TPopupComboBox* AList);
  void FillFilterList();
  void ShowFilterList();
  void ShowTemporaryFilterInList();
  void cbFiltersChange(int AIndex);
  void SearchText();
  void SetSearchStruckOut(bool AStruckOut);
  // The Ratios tab: the table of the chosen column (the default column when none is chosen),
  // sorted by a header click or by names, transposed, drilled into by double click; and the
  // info table of the selection.
  void CreateRatiosTable();
  void PrepareRatiosTable(TFinance& AFin);
  TParameter* RatiosParameter();
  void FillRatiosTab(bool AReload);
  // The tab's parameter list and the ribbon's parameter menu: every parameter, the chosen one
  // shown. An item chosen in the menu makes its parameter the tab's and shows the tab.
  void FillFastMenu();
  void SyncRatiosTabParameter();
  void miFastPivotClick(TParameter& AParameter);
  // The segment becomes the selection, drawn in the kind kept for segments.
  void SelectCluster(TCluster* ASegment);
  // A fixed cell chosen: its segment, or the whole of the periods for the whole row, is the
  // selection, and the value grid keeps its column on that row.
  void sgFastPivotFixedSelectCell(int ARow);
  // The fixed grid has a horizontal scroll bar when the value grid has one, and its scroll
  // position.
  void sgFastPivotFixedResize();
  void ApplyRatiosColumns();
  void SetChangeColumsRows(bool AValue);
  void ShowRatiosTabAnew();
  void RatiosHeaderClick(int ASection);
  void RatiosNameHeaderClick();
  void RatiosColumnResized(int ASection, int AOldSize, int ANewSize);
  // A ratio column dragged to another place: the custom ratios take the new order, the engine
  // rebuilds its ratios and the working view shows again.
  void RatiosColumnMoved(int ASection, int AOldVisual, int ANewVisual);
  void RatiosCellDoubleClick(const QModelIndex& AIndex);
  void RatiosNameDoubleClick(const QModelIndex& AIndex);
  void FillInfoTable();
  void ShowInfoRows(const std::vector<TInfoRow>& ARows);
  // The filters editor is asked for, without the scoring ratio. The board's filter candidate;
  // true when the segment is not yet a filter segment.
  void bFiltersClick();
  bool CheckFilterCandidate(TCluster* ASegment);
  void ApplyLayout();
  void TakeLayout();
  void DoChangeDocument();
  QString ReportSection(const TKDXView& AView, bool AAllTabs, QString& AFirstEvaluation);
  QString ReportTable();
  // The ratios table of the Ratios tab's parameter; false without one.
  bool ReportRatiosTable(TPropertiesArr& ATable);
  QString AskSaveFileName(const QString& ASuggested);
  // Rebuilds the engine from the project model the editor changed.
  void ApplyEditedCode();

  TSettings& FSettings;
  std::unique_ptr<TProject> FProject;
  TFrameState FState;
  TFrameLayout FLayout;
  bool FLayoutApplied = false;
  bool FIsTabChangingWithoutEvents = false;
  bool FFiguresShown = true;
  TAskSaveFileName FAskSaveFileName;
  TDataGridModel* FDataModel = nullptr;
  TFilterList FFilterList;
  TAnalyzeTab FBackTab = TAnalyzeTab::Kanban;
  // The filter list's item chosen when the drill-down started.
  int FBackFilterIndex = 0;
  // Back is under way: the tab change it makes does nothing. Something changed since the
  // drill-down (the filter list), so Back refills the tab it returns to.
  bool FBackInProcess = false;
  bool FBackChanged = false;
  // The frame of the project whose drill-down these rows are; Back returns to its tab.
  QPointer<TFrameAnalyze> FBackProj;
  // The board of the loaded project; it paints and changes the frame's selection.
  TKanbanBoard* FBoard = nullptr;
  // The hint of the board cell under the mouse, next to the cell (ACell: in the board's
  // viewport).
  THintFrame* FHint = nullptr;
  THintFrame& Hint();
  void ShowBoardHint(TCluster* ASegment, const QRect& ACell);
  // The chart's hover hint, in the same hint window as the board's.
  void ShowChartHint(const TChartHint& AHint, const QPoint& AGlobalPos, int ACalloutLength);
  void HideHint();
  TChartModel FChart;
  QLabel* FHintText = nullptr;
  QPoint FHintTextPos{-1, -1};
  TFilterCandidate FFilterCandidate;
  TFilterChecksModel* FFilterChecks = nullptr;
  TRatiosTableModel* FRatiosModel = nullptr;
  std::unique_ptr<TFontTextMeasure> FRatiosMeasure;
  // The name of the ratio under the mouse in the Ratios table; empty off its cells.
  QString FFastPivotRatioUnderMouse;
  bool FIsComboUpdating = false;
  QPointer<QToolButton> FFastPivotButton;
  bool FIsRatiosLayouting = false;
  // A view showed the whole on the Ratios tab: the next fill selects the whole row.
  bool FSetTotal = false;
  std::function<QImage()> FReportPicture;
  bool FHideLegend = false;
  // The chart buttons show the kind drawn.
  void SyncChartButtons();
  // The chart's hint, legend and buttons.
  void ConnectChart();

protected:
  void resizeEvent(QResizeEvent* AEvent) override;

private:
  // Components; tests find them by their object names.
  QSplitter* Splitter1;
  QTabWidget* TabControl1;
  QWidget* tbData;
  QTableView* grdData;
  QWidget* tbFullPivot;
  QWidget* tbFastPivot;
  QCheckBox* cbRatiosNumbers;
  QPushButton* sbTranspose;
  QComboBox* cbParametersOfRatiosTab;
  QPushButton* sbCopy;
  QTableView* sgFastPivotFixed;
  QTableView* sgFastPivot;
  QWidget* tbCrossTable;
  QTableView* sgCrossTable;
  QComboBox* cbRatios;
  QComboBox* cbColumns;
  QComboBox* cbRows;
  QCheckBox* cbNumbers;
  QPushButton* SpeedButton3;
  QWidget* tbRobot;
  QWidget* tbFilters;
  QWidget* tbCode;
  QWidget* Panel1;
  QLineEdit* edSearch;
  QToolButton* sbPopupMenu;
  QComboBox* cbFilters;
  QPushButton* bFilters;
  QPushButton* bBack;
  QTableView* grFilterChecks;
  QSplitter* Splitter2;
  QWidget* Chart;
  TChartView* ChartView;
  QTableWidget* sgInfo;
  QToolButton* sbInfoParams;
};
