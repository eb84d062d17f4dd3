/*
 * Shows the engine's parameters as columns of segments and turns clicks, drags and scrolling into
 * selections and signals. The controller decides what an action means, the model supplies the
 * cells, and this widget keeps grid, header and the "Others" panel in step with them.
 * FillFullPivot is the common way back after the engine's columns or segments change. Header,
 * delegate and board share FContext, so a setting or hover stored there reaches the painting. Two
 * flags steer the signal handlers: one mutes selection while code moves the current cell, the
 * other mutes save requests while code sizes columns.
 */
#include "KanbanBoard.h"

#include "BoardPainters.h"
#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "ovConstants.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TOthersButton {
  const char* Name;
  const char* Caption;
  // Passed on to IncDecVisibleSet: a step such as 10 or -10, or one of the BoardOthers constants.
  int Tag;
};

constexpr TOthersButton OthersButtons[] = {
    {"btnMax", "All", BoardOthers::All}, {"sbtnInc", "+1", 1},
    {"sbtnDec", "-1", -1},               {"sbtnInc10", "+10", 10},
    {"sbtnDec10", "-10", -10},           {"btnMin", "Min", BoardOthers::Min},
    {"sbDflt", "Default", BoardOthers::Default}};

QString ColorName(TAlphaColor AColor) { return QColor::fromRgba(AColor).name(); }

// The board's grid: its content reaches 700 past the last column, room to widen it or to drop
// a column after it.
class TBoardGrid final : public QTableView {
public:
  using QTableView::QTableView;

protected:
  void updateGeometries() override {
    QTableView::updateGeometries();
    const int content = horizontalHeader()->length() + BoardLayout::ContentExtraWidth;
    // Replaces the range that the base class has just set, so it must run after it. Columns 900
    // wide in a viewport of 1000 give 900 + 700 - 1000 = 600 to scroll, where the plain table
    // would have none.
    horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
  }
};

} // namespace

TKanbanBoard::TKanbanBoard(TFinance& AFin, TFrameSelection& ASelection, QWidget* AParent)
    : QWidget(AParent), FFin(AFin), FSelection(ASelection), FController(AFin, ASelection),
      FMeasure(std::make_unique<TFontTextMeasure>(QFontDatabase::systemFont(QFontDatabase::FixedFont))),
      FModel(new TBoardModel(*FMeasure, this)), FGrid(new TBoardGrid(this)) {
  FContext.Fin = &FFin;
  FContext.Selection = &FSelection;
  FContext.Figures = &FFigures;
  // Stands in until SetMessageShower supplies another way to show messages.
  FShowMessage = [this](const QString& AText) {
    QMessageBox box(QMessageBox::NoIcon, QString(), AText, QMessageBox::Ok, this);
    box.exec();
  };

  FHeader = new TBoardHeaderView(FContext, *FModel, *FMeasure, FGrid);
  FDelegate = new TBoardDelegate(FContext, *FModel, *FMeasure, FGrid);
  FGrid->setHorizontalHeader(FHeader);
  FGrid->setItemDelegate(FDelegate);
  FGrid->setModel(FModel);
  FGrid->setFont(FMeasure->Base());
  FGrid->setShowGrid(false);
  FGrid->setWordWrap(false);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->verticalHeader()->setMinimumSectionSize(1);
  FHeader->setFixedHeight(BoardLayout::HeaderHeight);
  FHeader->setSectionsMovable(true);
  FHeader->setSectionsClickable(true);
  FHeader->setHighlightSections(false);
  FHeader->setMinimumSectionSize(10);
  FGrid->setMouseTracking(true);
  // Mouse events of an item view arrive at its viewport, while the loss of focus arrives at the
  // grid itself, so both are watched. The header's viewport is watched for mouse releases.
  FGrid->viewport()->installEventFilter(this);
  FGrid->installEventFilter(this);
  FHeader->viewport()->installEventFilter(this);
  FGrid->setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; }"
                                      "QHeaderView { background: %2; border: none; }")
                           .arg(ColorName(BoardColours::Background),
                                ColorName(BoardColours::HeaderBackground)));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FGrid);
  BuildOthersPanel();

  // Runs for keyboard, mouse and code alike. Code that only wants to move the current cell sets
  // FIsDoNotOnSelectCell around the call.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& ACurrent) {
            if (ACurrent.isValid())
              SelectCell(ACurrent.column(), ACurrent.row());
          });
  connect(FGrid, &QTableView::doubleClicked, this, &TKanbanBoard::OnDoubleClick);
  connect(FHeader, &QHeaderView::sectionClicked, this, &TKanbanBoard::OnHeaderClick);
  connect(FHeader, &QHeaderView::sectionMoved, this, &TKanbanBoard::OnColumnMoved);
  connect(FHeader, &QHeaderView::sectionResized, this, &TKanbanBoard::OnColumnResized);
  for (QScrollBar* bar : {FGrid->horizontalScrollBar(), FGrid->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      // Scrolling moves the cells under a hint and under the "Others" panel, so the first is
      // hidden and the second placed anew.
      emit HintHidden();
      UpdateCellOthersPanel();
    });
}

TKanbanBoard::~TKanbanBoard() {
  // The grid goes first and unwatched: hiding it as the board closes moves its scroll bars,
  // whose handlers must not reach a board that is no longer whole.
  for (QObject* watched : {static_cast<QObject*>(FGrid), static_cast<QObject*>(FGrid->viewport()),
                           static_cast<QObject*>(FHeader->viewport()), static_cast<QObject*>(FOthers)})
    watched->removeEventFilter(this);
  // Takes the header, the delegate and the "Others" panel with it, since they are children of the
  // grid or its viewport.
  delete FGrid;
}

// Copies the settings to where the painters and the controller read them. It refills nothing: row
// height and hidden columns follow at the next FillFullPivot.
void TKanbanBoard::SetSettings(const TBoardSettings& ASettings) {
  FSettings = ASettings;
  FContext.RatingType = ASettings.RatingType;
  FContext.IsBars = ASettings.IsBars;
  FContext.StatusesFunnel = ASettings.StatusesFunnel;
  FContext.RatioScoring = ASettings.RatioScoring;
  FController.SetIsBars(ASettings.IsBars);
}

void TKanbanBoard::SetMessageShower(std::function<void(const QString&)> AShower) {
  FShowMessage = std::move(AShower);
}

void TKanbanBoard::SetReloadingCheck(std::function<bool()> AIsReLoading) {
  FContext.IsReLoading = std::move(AIsReLoading);
}

void TKanbanBoard::hideEvent(QHideEvent* AEvent) {
  emit HintHidden();
  QWidget::hideEvent(AEvent);
}

void TKanbanBoard::BuildOthersPanel() {
  // A child of the viewport, so that its geometry is in the same coordinates as the visible cells.
  // It stays hidden until UpdateCellOthersPanel finds a place for it.
  FOthers = new QWidget(FGrid->viewport());
  FOthers->setObjectName(QStringLiteral("layOthers"));
  FOthers->setAutoFillBackground(true);
  FOthers->setCursor(Qt::SizeVerCursor);
  FOthers->setStyleSheet(
      QStringLiteral("QWidget#layOthers { background: %1; border-top: 1px dashed %2; }"
                     "QToolButton { color: %3; background: transparent; border: none;"
                     " padding: 0 4px; }"
                     "QToolButton:hover { color: %4; }")
          .arg(ColorName(BoardColours::Background), ColorName(BoardColours::NameText),
               ColorName(BoardColours::NameText), ColorName(BoardColours::RatioValue)));
  auto* row = new QHBoxLayout(FOthers);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(2);
  for (const TOthersButton& button : OthersButtons) {
    auto* tool = new QToolButton(FOthers);
    tool->setObjectName(QString::fromLatin1(button.Name));
    tool->setText(QString::fromLatin1(button.Caption));
    tool->setCursor(Qt::PointingHandCursor);
    const int tag = button.Tag;
    connect(tool, &QToolButton::clicked, this, [this, tag] {
      // The column is copied first because the refill inside IncDecVisibleSet can activate the
      // selected segment's column and so change FOthersColumn.
      const int column = FOthersColumn;
      IncDecVisibleSet(tag);
      ActivateColumn(column);
    });
    row->addWidget(tool);
  }
  row->addStretch();
  FOthers->installEventFilter(this);
  FOthers->hide();
}

// Brings the grid in line with the engine. The full path reloads the model, restores widths and
// hidden columns, then selects the segment again; during a drag of the "Others" panel just the
// dragged column is refilled.
void TKanbanBoard::FillFullPivot() {
  if (FContext.IsReLoading && FContext.IsReLoading())
    return;
  FGrid->verticalHeader()->setDefaultSectionSize(FContext.IsBars ? BoardLayout::RowHeightBars
                                                                 : BoardLayout::RowHeight);
  // While this is true, OnColumnResized does not ask for a save, so the widths set below do not
  // count as changes by the user. A mouse release on the grid or header clears it.
  FAllowColumnResizeForSave = true;
  FFigures.Clear();
  // A drag calls this again and again; leaving the other columns alone keeps their widths and the
  // current cell as they are.
  if (FOthersDrag && FOthersColumn >= 0) {
    FModel->RefillColumn(FOthersColumn);
    UpdateCellOthersPanel();
    return;
  }
  // Widths are remembered by header text, not by index, so they follow a column that has moved. If
  // two columns share a text, the later one's width serves both.
  std::map<QString, int> kept;
  for (int c = 0; c < FModel->columnCount(); ++c)
    kept[FModel->HeaderText(c)] = FHeader->sectionSize(c);
  FGrid->setUpdatesEnabled(false);
  FModel->SetEngine(&FFin);
  for (int c = 0; c < FModel->columnCount(); ++c) {
    const auto found = kept.find(FModel->HeaderText(c));
    FHeader->resizeSection(c, BoardColumnWidth(found == kept.end() ? std::nullopt
                                                                   : std::optional(found->second),
                                               FModel->Parameter(c)->ColWidth()));
    FGrid->setColumnHidden(c, FModel->IsColumnHidden(c, FSettings.ColumnsFollowParameters));
  }
  FGrid->setUpdatesEnabled(true);
  // With a whole column active there is no segment to go back to, so the current cell is left
  // alone.
  if (!FSelection.IsColActive())
    ActivateCell();
  UpdateCellOthersPanel();
}

std::vector<int> TKanbanBoard::ColumnWidths() const {
  std::vector<int> widths;
  for (int c = 0; c < FModel->columnCount(); ++c)
    widths.push_back(FHeader->sectionSize(c));
  return widths;
}

void TKanbanBoard::SelectBoardCell(int AColumn, int ARow) {
  // setCurrentIndex emits currentChanged at once, and SelectCell would treat it as a choice by the
  // user. The flag holds for this one call.
  FIsDoNotOnSelectCell = true;
  FGrid->setCurrentIndex(FModel->index(ARow, AColumn));
  FIsDoNotOnSelectCell = false;
}

void TKanbanBoard::ActivateCell() {
  // During a drag the column under the panel is the active one, so it is activated in place of the
  // selected segment's cell.
  if (FOthersDrag) {
    ActivateColumn(FOthersColumn);
    return;
  }
  const QPoint cell = FController.CellOf(FSelection.SelectedCluster());
  if (cell.x() < 0)
    return;
  SelectBoardCell(cell.x(), cell.y());
  // SelectBoardCell has muted the selection handler, so it is called here directly. This also
  // works when the cell was already current and Qt reports no change.
  SelectCell(cell.x(), cell.y());
}

void TKanbanBoard::ActivateColumn(int AColumn) {
  const int current = FGrid->currentIndex().column();
  // Fetched before the controller acts, so the chart request carries the segment that was at the
  // top until then.
  TCluster* first = FController.SegmentAt(AColumn, 0);
  if (!FController.ActivateColumn(AColumn, AColumn != current))
    return;
  FIsDoNotOnSelectCell = true;
  // The same column keeps its current row, another one starts at row 0. The max covers an invalid
  // index, whose row is -1.
  const int row = AColumn == current ? std::max(0, FGrid->currentIndex().row()) : 0;
  FGrid->setCurrentIndex(FModel->index(row, AColumn));
  FIsDoNotOnSelectCell = false;
  if (FSelection.SelectedType() == TSelectedType::Parameter)
    emit ParameterActivated(FSelection.SelectedParam());
  else
    emit SegmentSelected(FSelection.SelectedCluster());
  emit ChartRequested(first);
  FGrid->viewport()->update();
  FHeader->viewport()->update();
  UpdateCellOthersPanel(AColumn);
}

void TKanbanBoard::SelectCell(int AColumn, int ARow) {
  if (FIsDoNotOnSelectCell)
    return;
  const QString text = FModel->data(FModel->index(ARow, AColumn)).toString();
  // The controller only classifies the click here. Apart from the cases that return, the segment
  // is selected below, before the signals go out, so that listeners find the new selection in
  // place.
  switch (FController.ChooseCell(AColumn, ARow, text, FSettings.CustomizePeriodCaption)) {
  case TBoardCellChoice::Ignored:
  case TBoardCellChoice::Unchanged:
    return;
  case TBoardCellChoice::ActivateColumn:
    ActivateColumn(AColumn);
    return;
  case TBoardCellChoice::ChoosePeriod:
    emit PeriodChoiceRequested();
    return;
  case TBoardCellChoice::SelectSegment:
    break;
  }
  // Dereferenced unchecked: this relies on ChooseCell answering SelectSegment only for a cell that
  // has a segment.
  TCluster& segment = *FController.SegmentAt(AColumn, ARow);
  FController.SelectSegment(segment);
  emit HintHidden();
  emit SegmentSelected(&segment);
  emit ChartRequested(&segment);
  FGrid->viewport()->update();
  FHeader->viewport()->update();
  UpdateCellOthersPanel(AColumn);
}

void TKanbanBoard::OnDoubleClick(const QModelIndex& AIndex) {
  if (TCluster* segment = FController.DrillDown(AIndex.column(), AIndex.row()))
    emit DrillDownRequested(segment);
}

void TKanbanBoard::OnHeaderClick(int AColumn) {
  ActivateColumn(AColumn);
  FGrid->scrollTo(FGrid->currentIndex());
}

void TKanbanBoard::OnColumnMoved(int, int AFrom, int ATo) {
  // The engine's order is the board's: the header's move is undone and the board refilled.
  const QSignalBlocker blocker(FHeader);
  // The blocker keeps this move from calling the slot again. Since each move is undone, a header
  // position stays equal to the index of its parameter, which the code below depends on.
  FHeader->moveSection(ATo, AFrom);
  auto& parameters = FFin.Parameters();
  if (AFrom < 0 || ATo < 0 || std::size_t(AFrom) >= parameters.size() ||
      std::size_t(ATo) >= parameters.size())
    return;
  TParameter* moved = parameters[std::size_t(AFrom)];
  parameters.erase(parameters.begin() + AFrom);
  // ATo is the final position, also after the erase: moving 1 to 3 in A B C D leaves A C D and
  // then gives A C D B.
  parameters.insert(parameters.begin() + ATo, moved);
  FillFullPivot();
  emit NeedsSave();
}

void TKanbanBoard::OnColumnResized() {
  // The flag reads the other way round from its name: true means that code is sizing the columns,
  // so no save is requested.
  if (!FAllowColumnResizeForSave)
    emit NeedsSave();
  UpdateCellOthersPanel();
}

void TKanbanBoard::RepaintColumn(int AColumn) {
  // SetHover passes -1 when no cell was or is hovered, and an old hover column may lie past the
  // last one.
  if (AColumn < 0 || AColumn >= FModel->columnCount())
    return;
  const int x = FGrid->columnViewportPosition(AColumn);
  FGrid->viewport()->update(QRect(x, 0, FGrid->columnWidth(AColumn), FGrid->viewport()->height()));
}

// Moves the hover to a cell, or ends it with (-1, -1). The new cell is stored before repainting,
// and both the old and the new column are repainted in full height. Returning early for the same
// cell keeps small mouse moves from asking for the hint again.
void TKanbanBoard::SetHover(QPoint ACell) {
  if (ACell == FContext.Hover)
    return;
  const QPoint before = FContext.Hover;
  FContext.Hover = ACell;
  RepaintColumn(before.x());
  RepaintColumn(ACell.x());
  if (TCluster* segment = FController.SegmentAt(ACell.x(), ACell.y()))
    emit HintRequested(segment, FGrid->visualRect(FModel->index(ACell.y(), ACell.x())));
  else
    emit HintHidden();
}

void TKanbanBoard::UpdateCellOthersPanel(int AColumn) {
  // Without a named column there is nothing to place while both board and panel are invisible. A
  // named column goes on, so that FOthersColumn is still recorded.
  if (!isVisible() && !FOthers->isVisible() && AColumn < 0)
    return;
  // A negative column stands for the one the panel belonged to last.
  const int column = AColumn < 0 ? FOthersColumn : AColumn;
  if (!FController.HasOthersPanel(column)) {
    FOthers->hide();
    return;
  }
  FOthersColumn = column;
  const int row = int(FController.ParameterAt(column)->Clusters().size()) - 1;
  // Cell positions come relative to the viewport, and adding the scroll offsets turns them into
  // content coordinates. With an offset of 200, a column seen at -50 lies at 150.
  const int left = FHeader->offset();
  const int top = FGrid->verticalHeader()->offset();
  const QRectF content(FGrid->columnViewportPosition(column) + left,
                       FGrid->rowViewportPosition(row) + top,
                       FGrid->columnWidth(column), FGrid->rowHeight(row));
  const QRectF viewport(left, top,
                        FGrid->viewport()->width(), FGrid->viewport()->height());
  const auto geometry = BoardOthers::PanelGeometry(content, viewport, FGrid->rowHeight(row));
  // No geometry means no panel for the present scroll position; FOthersColumn is kept, so
  // scrolling back can show it again.
  if (!geometry) {
    FOthers->hide();
    return;
  }
  FOthers->setGeometry(geometry->toRect().adjusted(0, 0, -2, 0));
  FOthers->show();
  FOthers->raise();
}

// Changes how many segments the panel's column shows. The controller must act before the refill,
// and the panel is placed last because the last row has moved.
void TKanbanBoard::IncDecVisibleSet(int ADelta) {
  FController.ChangeVisibleSegments(ADelta, FOthersColumn);
  FillFullPivot();
  emit RefreshRequested();
  UpdateCellOthersPanel();
}

void TKanbanBoard::CustomizePeriod(bool ATryLast, TDateTime AToDay, TDateTime AFromDay) {
  // Only Added goes on to the refill; the other results leave the board as it is.
  switch (FController.CustomizePeriod(ATryLast, AToDay, AFromDay)) {
  case TCustomizePeriodResult::Nothing:
    return;
  case TCustomizePeriodResult::Impossible:
    FShowMessage(GlobalStrings.ImpossiblePeriods);
    return;
  case TCustomizePeriodResult::Added:
    break;
  }
  FillFullPivot();
  const int last = int(FFin.Parameters().front()->Clusters().size()) - 1;
  if (last >= 0) {
    // Set without the mute flag, so a change of cell also runs SelectCell. The chart is requested
    // separately because Qt reports no change when the cell was already current.
    FGrid->setCurrentIndex(FModel->index(last, 0));
    emit ChartRequested(FSelection.SelectedCluster());
  }
}

// Drops what refers to columns by index once AColumn is gone. After column 2 is removed, index 3
// means the former column 4, so a hover or panel at 2 or beyond is stale, while one at 0 or 1
// stays.
void TKanbanBoard::ForgetColumn(int AColumn) {
  if (FContext.Hover.x() >= AColumn)
    FContext.Hover = QPoint(-1, -1);
  if (FOthersColumn >= AColumn)
    FOthersColumn = -1;
  FFigures.Clear();
}

void TKanbanBoard::HideActiveColumn() {
  const int column = FGrid->currentIndex().column();
  if (!FController.HideColumn(column))
    return;
  // Must come before the refill, which would otherwise work with a panel column that has shifted.
  ForgetColumn(column);
  FillFullPivot();
  emit RefreshRequested();
}

void TKanbanBoard::WeekDaysCol() {
  const auto& parameters = FFin.Parameters();
  int weekDays = 0;
  // The index is looked up before the toggle, because a removed column can no longer be found.
  // Without such a column the loop ends at the size, and that value is used only after a removal.
  while (weekDays < int(parameters.size()) &&
         parameters[std::size_t(weekDays)]->PeriodClustersType() != TPeriodClustersType::WeekDays)
    ++weekDays;
  const bool removed = FController.ToggleWeekDays();
  if (removed)
    ForgetColumn(weekDays);
  FillFullPivot();
  if (removed)
    ActivateColumn(1);
  emit RefreshRequested();
}

// Handles the events of four watched widgets: the "Others" panel, the grid, its viewport and, in
// the last branch, the header's viewport. Only the panel's press, move and release are consumed;
// the rest goes on to its widget.
bool TKanbanBoard::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FOthers) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
      // Set before the column is activated. From here until the release, FillFullPivot refills
      // only this column and ActivateCell returns to it.
      FOthersDrag = true;
      ActivateColumn(FOthersColumn);
      return true;
    case QEvent::MouseMove:
      // The pointer's height within the panel is turned into a step. No value means no change yet,
      // which spares a refill on each small move.
      if (const auto* mouse = static_cast<QMouseEvent*>(AEvent);
          FOthersDrag && (mouse->buttons() & Qt::LeftButton))
        if (const auto delta = BoardOthers::DragDelta(mouse->position().y(), FOthers->height()))
          IncDecVisibleSet(*delta);
      return true;
    case QEvent::MouseButtonRelease:
      if (FOthersDrag) {
        // Ends the drag first, so that whatever the chart request sets off sees normal refills
        // again.
        FOthersDrag = false;
        emit ChartRequested(FController.SegmentAt(FOthersColumn, 0));
      }
      return true;
    default:
      return false;
    }
  }
  if (AWatched == FGrid) {
    // Leaving the board ends the hover enlargement.
    if (AEvent->type() == QEvent::FocusOut)
      SetHover(QPoint(-1, -1));
    return QWidget::eventFilter(AWatched, AEvent);
  }
  if (AWatched == FGrid->viewport()) {
    if (AEvent->type() == QEvent::MouseMove) {
      const QModelIndex index =
          FGrid->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
      // Cells without a segment count as no hover, so moving onto one ends the enlargement and
      // hides the hint.
      SetHover(FController.SegmentAt(index.column(), index.row()) ? QPoint(index.column(), index.row())
                                                                  : QPoint(-1, -1));
    } else if (AEvent->type() == QEvent::Leave) {
      SetHover(QPoint(-1, -1));
    } else if (AEvent->type() == QEvent::MouseButtonRelease) {
      // From here on, a change of column width counts as the user's and requests a save, until the
      // next fill.
      FAllowColumnResizeForSave = false;
      auto* mouse = static_cast<QMouseEvent*>(AEvent);
      if (mouse->button() == Qt::RightButton) {
        const QModelIndex index = FGrid->indexAt(mouse->position().toPoint());
        if (index.isValid())
          FGrid->setCurrentIndex(index);
      }
      emit HintHidden();
    }
  } else if (AEvent->type() == QEvent::MouseButtonRelease) {
    FAllowColumnResizeForSave = false;
  }
  return QWidget::eventFilter(AWatched, AEvent);
}
