#pragma once

#include "DocumentFrame.h"
#include "FrameLayout.h"
#include "FilterCandidate.h"
#include "FilterList.h"
#include "FrameState.h"
#include "BoardCellState.h"
#include "ChartModel.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class TChartView;
class TDataGridModel;
class TFilterChecksModel;
class TFontTextMeasure;
class TKanbanBoard;
class TPopupComboBox;
class TProject;
class TRatiosTableModel;
class TSettings;
struct TInfoRow;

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
  bool Save() override;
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
  // The Ratios table's ratio under the mouse: its own filter becomes the engine's filter.
  void DoFilterFromRatio();
  const QString& RatioUnderMouse() const { return FFastPivotRatioUnderMouse; }

  // Writes the frame's state into AView, or into the working view when none is given.
  void SaveView(TKDXView* AView = nullptr);
  // Restores the frame from AView, or from the view named like the frame's current one.
  void LoadView(const TKDXView* AView = nullptr);

signals:
  // "Filters": the main window opens its filters, ratios and plans editor.
  void FiltersEditorRequested();

private:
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
  // The row hint of the data cell under the mouse: its whole text and the row's scoring.
  void ShowDataRowHint(const QModelIndex& AIndex);
  void HideDataRowHint();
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
  // The Ratios tab: the table of the chosen column (the default column when none is chosen),
  // sorted by a header click or by names, transposed, drilled into by double click; and the
  // info table of the selection.
  void CreateRatiosTable();
  void PrepareRatiosTable(TFinance& AFin);
  TParameter* RatiosParameter();
  void FillRatiosParameterList();
  void FillRatiosTab(bool AReload);
  void ApplyRatiosColumns();
  void SetChangeColumsRows(bool AValue);
  void ShowRatiosTabAnew();
  void RatiosHeaderClick(int ASection);
  void RatiosNameHeaderClick();
  void RatiosColumnResized(int ASection, int AOldSize, int ANewSize);
  void RatiosCellDoubleClick(const QModelIndex& AIndex);
  void RatiosNameDoubleClick(const QModelIndex& AIndex);
  void RatiosNameSelected(const QModelIndex& AIndex);
  void FillInfoTable();
  void ShowInfoRows(const std::vector<TInfoRow>& ARows);
  // The filters editor is asked for, without the scoring ratio. The board's filter candidate;
  // true when the segment is not yet a filter segment.
  void bFiltersClick();
  bool CheckFilterCandidate(TCluster* ASegment);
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
  // Back is under way: the tab change it makes does nothing. Something changed since the
  // drill-down (the filter list), so Back refills the tab it returns to.
  bool FBackInProcess = false;
  bool FBackChanged = false;
  // The board of the loaded project and the selection it paints.
  TBoardSelection FBoardSelection;
  TKanbanBoard* FBoard = nullptr;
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
  bool FIsRatiosLayouting = false;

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
