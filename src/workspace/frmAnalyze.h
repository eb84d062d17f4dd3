#pragma once

#include "DocumentFrame.h"
#include "FrameLayout.h"
#include "FilterList.h"
#include "FrameState.h"
#include "BoardCellState.h"
#include "ChartModel.h"
#include "DataColumnLayout.h"
#include "ViewRecord.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class TChartView;
class TDataGridModel;
class TKanbanBoard;
class TPopupComboBox;
class TProject;
class TSettings;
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

  // The grid menu's ratio submenu "AddUserRatio": on the Ratios tab the chart ratio offered to
  // every other open project, on the board the hidden ratios offered as custom ratios of the
  // selected segment; hidden otherwise.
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

signals:
  // The engine's ratios changed: a ratio was added, linked or read anew.
  void RatiosChanged();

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
  // The board's menu at AGlobalPos, with the ratio submenu.
  void ShowGridMenu(const QPoint& AGlobalPos);
  // The frames of the other open projects in the same window.
  std::vector<TFrameAnalyze*> OtherProjectFrames() const;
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
