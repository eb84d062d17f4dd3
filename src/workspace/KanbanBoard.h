#pragma once

// The board of the analysis frame's Kanban tab: every parameter of the engine as a column of
// its segments, painted from the engine, with the Others panel under the current column.
//
// The frame owns the engine and the selection; it builds the board once with both, sets the
// project's settings, calls FillFullPivot whenever the engine changed, and follows the
// signals: a selected segment or parameter (info table, chart, Ratios tab), a double click
// (the Data tab with the temporary filter already set), a change to save, a refresh of all
// tabs, the user-period choice (the frame asks for the days, then calls CustomizePeriod), and
// the cell hint.

#include "BoardController.h"
#include "BoardModel.h"
#include "TextMeasure.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QToolButton;
class TBoardDelegate;
class TBoardHeaderView;

// What the board reads from the project.
struct TBoardSettings {
  TRatingType RatingType = TRatingType::None;
  bool IsBars = false;
  const std::map<QString, TStatusInfo>* StatusesFunnel = nullptr;
  TRatio* RatioScoring = nullptr;
  QString CustomizePeriodCaption; // the caption of the user-period cell
  // A project not read from a project file: a column shows only while its parameter is set to.
  bool ColumnsFollowParameters = false;
  QString DocumentName; // the lesson projects' slides need it
};

class TKanbanBoard final : public QWidget {
  Q_OBJECT
public:
  TKanbanBoard(TFinance& AFin, TFrameSelection& ASelection, QWidget* AParent = nullptr);
  ~TKanbanBoard() override;

  void SetSettings(const TBoardSettings& ASettings);
  // Shows a message to the user (the impossible-period message); a message box by default.
  void SetMessageShower(std::function<void(const QString&)> AShower);
  // While AIsReLoading answers true the board neither refills nor paints.
  void SetReloadingCheck(std::function<bool()> AIsReLoading);

  void FillFullPivot();
  void ActivateCell();
  void ActivateColumn(int AColumn);
  // Places, shows or hides the Others panel; a negative column means its current one.
  void UpdateCellOthersPanel(int AColumn = -1);
  void IncDecVisibleSet(int ADelta);
  void CustomizePeriod(bool ATryLast, TDateTime AToDay, TDateTime AFromDay);
  void HideActiveColumn();
  // Adds the weekday column, or removes it when it is there.
  void WeekDaysCol();

  QTableView& Grid() const { return *FGrid; }
  QWidget& OthersPanel() const { return *FOthers; }
  TBoardModel& Model() const { return *FModel; }
  TBoardController& Controller() { return FController; }
  // The context the painter reads, with the hovered cell.
  const TBoardContext& Context() const { return FContext; }
  QPoint Hover() const { return FContext.Hover; }
  int OthersColumn() const { return FOthersColumn; }
  std::vector<int> ColumnWidths() const;

signals:
  void SegmentSelected(TCluster* ASegment);
  void ParameterActivated(TParameter* AParameter);
  void DrillDownRequested(TCluster* ASegment);
  void ChartRequested(TCluster* ASegment);
  void NeedsSave();
  void RefreshRequested();
  void PeriodChoiceRequested();
  // The mouse rests on a segment's cell (its rectangle in the grid's viewport): the frame
  // shows its hint (BoardCellHint, PlaceBoardHint); and the hint goes (the mouse left the
  // cells, a cell was selected, the board scrolled or was hidden).
  void HintRequested(TCluster* ASegment, const QRect& ACell);
  void HintHidden();

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

private:
  void SelectCell(int AColumn, int ARow);
  void SelectBoardCell(int AColumn, int ARow);
  void OnDoubleClick(const QModelIndex& AIndex);
  void OnHeaderClick(int AColumn);
  void OnColumnMoved(int ALogical, int AFrom, int ATo);
  void OnColumnResized();
  void SetHover(QPoint ACell);
  void BuildOthersPanel();
  void RepaintColumn(int AColumn);
  void ForgetColumn(int AColumn);

  TFinance& FFin;
  TFrameSelection& FSelection;
  TBoardController FController;
  TBoardSettings FSettings;
  TBoardFigureCache FFigures;
  TBoardContext FContext;
  std::unique_ptr<TFontTextMeasure> FMeasure;
  TBoardModel* FModel;
  QTableView* FGrid;
  TBoardHeaderView* FHeader;
  TBoardDelegate* FDelegate;
  QWidget* FOthers;
  std::function<void(const QString&)> FShowMessage;
  int FOthersColumn = -1;
  bool FIsDoNotOnSelectCell = false;
  bool FAllowColumnResizeForSave = false;
  bool FOthersDrag = false;
};
