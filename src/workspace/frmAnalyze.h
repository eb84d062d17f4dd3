#pragma once

#include "DocumentFrame.h"
#include "FrameLayout.h"
#include "FilterList.h"
#include "FrameState.h"
#include "BoardCellState.h"
#include "ChartModel.h"
#include "PeriodControls.h"
#include "ovTypes.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class IDocument;
class TChartView;
class TDataGridModel;
class TKanbanBoard;
class TKDXFilter;
class TPopupComboBox;
class TProject;
class TSettings;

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

  // Writes the frame's state into AView, or into the working view when none is given.
  void SaveView(TKDXView* AView = nullptr);
  // Restores the frame from AView, or from the view named like the frame's current one.
  void LoadView(const TKDXView* AView = nullptr);

  // --- Project and document operations ---------------------------------------------------------

  // The selection every view shares: a segment, or a whole column.
  void SetSelectedObject(TCluster* ASegment) { FState.Selection.Select(ASegment); }
  void SetSelectedObject(TParameter* AColumn) { FState.Selection.Select(AColumn); }
  // The ratio that gives scoring filters their probability.
  void SetRatioScoring(TRatio* ARatio) { FState.RatioScoring = ARatio; }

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
  void ShowLoadedProject();
  void ClearFigures();
  // The board of the loaded project, made anew with each project, and its refill.
  void CreateBoard();
  void FillBoard();
  // The chart of the selection: the segment's line over time, or the histogram of the column.
  void DrawChart();
  // The Data tab: the grid's model, its fill with the current filtered rows (the columns placed
  // as stored at the first fill of a project) and the record of a moved column.
  void CreateDataGrid();
  void FillData();
  void ApplyDataColumnLayout();
  void DataColumnMoved(int ALogical, int ANewVisual);
  // Shows the rows behind the engine's temporary filter on the Data tab; Back returns to the
  // tab the drill-down started from, without the temporary filter.
  void ShowDrillData();
  void bBackClick();
  // The filter list: filled from the engine's filters, its choice put in force; the temporary
  // filter listed as its last item. The search box makes its matches the temporary filter.
  void ConnectFilterList(TPopupComboBox* AList);
  void FillFilterList();
  void ShowFilterList();
  void ShowTemporaryFilterInList();
  void cbFiltersChange(int AIndex);
  void SearchText();
  void SetSearchStruckOut(bool AStruckOut);
  void ApplyLayout();
  void TakeLayout();
  void DoChangeDocument();
  QString AskSaveFileName(const QString& ASuggested);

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
  // The board of the loaded project and the selection it paints.
  TBoardSelection FBoardSelection;
  TKanbanBoard* FBoard = nullptr;
  TChartModel FChart;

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
  QSplitter* Splitter2;
  QWidget* Chart;
  TChartView* ChartView;
  QTableWidget* sgInfo;
  QToolButton* sbInfoParams;
};
