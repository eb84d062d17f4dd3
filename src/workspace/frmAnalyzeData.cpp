// The analysis frame's Data tab: the grid over the engine's filtered rows.

#include "frmAnalyze.h"

#include "DataColumnLayout.h"
#include "DataGridModel.h"
#include "DataRowHint.h"
#include "KDXKernel.h"
#include "Parameter.h"
#include "DataRowSort.h"
#include "KDXColumns.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <cmath>
#include <functional>

namespace {

// Runs its action when the watched widget is left.
class TLeaveWatcher final : public QObject {
public:
  TLeaveWatcher(std::function<void()> AOnLeave, QObject* AParent)
      : QObject(AParent), FOnLeave(std::move(AOnLeave)) {}

protected:
  // The event is only observed: the base class returns false, so the watched widget still handles
  // its own Leave.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Leave)
      FOnLeave();
    return QObject::eventFilter(AWatched, AEvent);
  }

private:
  std::function<void()> FOnLeave;
};

} // namespace

// Sets up the model, the signals and the hint label, but leaves the model off the grid; FillData
// attaches it once there is a project.
void TFrameAnalyze::CreateDataGrid() {
  FDataModel = new TDataGridModel(this);
  grdData->verticalHeader()->hide();
  connect(grdData->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int ALogical) { FDataModel->SortByColumn(ALogical); });
  connect(grdData->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int ALogical, int, int ANewVisual) { DataColumnMoved(ALogical, ANewVisual); });
  // The window flags make the label a top-level window despite its parent, so it can reach past
  // the grid and is placed in global coordinates.
  FHintText = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
  FHintText->setObjectName(QStringLiteral("FHintText"));
  FHintText->setWordWrap(true);
  FHintText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FHintText->setStyleSheet(QStringLiteral(
      "QLabel { background: #2b2b2b; color: #f5f5f5; border: 1px solid #7c5c3b; padding: 4px; }"));
  // Without tracking, the view would report entered cells only while a mouse button is held down.
  grdData->setMouseTracking(true);
  connect(grdData, &QTableView::entered, this, &TFrameAnalyze::ShowDataRowHint);
  connect(grdData, &QTableView::doubleClicked, this, &TFrameAnalyze::grdDataDblClick);
  connect(grdData, &QTableView::viewportEntered, this, &TFrameAnalyze::HideDataRowHint);
  // The filter sits on the viewport because that is the widget the mouse is over. viewportEntered
  // covers empty space inside it, this covers leaving it altogether.
  grdData->viewport()->installEventFilter(new TLeaveWatcher([this] { HideDataRowHint(); }, this));
}

void TFrameAnalyze::ShowDataRowHint(const QModelIndex& AIndex) {
  if (!FProject || !AIndex.isValid())
    return;
  const QPoint cell(AIndex.column(), AIndex.row());
  if (cell == FHintTextPos)
    return;
  // A move within the column keeps the label up and shifts it to the new row; a change of column
  // takes it down first.
  if (AIndex.column() != FHintTextPos.x())
    FHintText->hide();
  TFinance& fin = FProject->Fin();
  const std::vector<int32_t>& rows = fin.InitialDataFiltered();
  // Guards the lookup below in case the grid still shows more rows than the filter now lets
  // through.
  if (AIndex.row() >= int(rows.size()))
    return;
  // Translates the grid's row into the engine's. With filtered rows {4, 9, 17}, grid row 1 is data
  // row 9.
  const int32_t dataRow = rows[std::size_t(AIndex.row())];
  const QString raw = FDataModel->RawText(AIndex.row(), AIndex.column());
  const TScoring& scoring = fin.TableRowScoring(dataRow);
  TRatingType ratingType = TRatingType::None;
  if (const std::shared_ptr<TKDXRating>& rating = FProject->KdxFile()->Kernel()->Rating())
    ratingType = rating->RatingType;
  const TDataRowHint hint = DataRowHintText(scoring, ratingType, raw);
  QFont font = FHintText->font();
  font.setPixelSize(12);
  // Measured in the same 12 pixel font the label gets later; the two extra spaces leave some
  // slack. A width of 143.6 becomes 144.
  const int textWidth =
      int(std::lround(QFontMetricsF(font).horizontalAdvance(hint.Text + QStringLiteral("  "))));
  const TDataHintPlacement placement = PlaceDataRowHint(
      hint, textWidth, grdData->visualRect(AIndex), grdData->viewport()->width(), scoring.Rows);
  if (!placement.Shown) {
    FHintText->hide();
    return;
  }
  FHintTextPos = cell;
  FHintText->setFont(font);
  FHintText->setText(hint.Text);
  const QRect& r = placement.Rect;
  FHintText->setGeometry(QRect(grdData->viewport()->mapToGlobal(r.topLeft()), r.size()));
  FHintText->show();
}

void TFrameAnalyze::HideDataRowHint() {
  if (FHintText)
    FHintText->hide();
  // No valid cell has this position, so entering the same cell again shows its hint anew.
  FHintTextPos = QPoint(-1, -1);
}

void TFrameAnalyze::FillData() {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  TKDXDataColumns& stored = *FProject->KdxFile()->DataColumns();
  // Fewer than two columns means that the model has at most the row number column, so it counts as
  // not yet filled.
  const bool firstFill = grdData->model() != FDataModel || FDataModel->columnCount() < 2;
  if (firstFill) {
    FDataModel->SetEngine(&fin, &stored);
    grdData->setModel(FDataModel);
  }
  FDataModel->Fill();
  // The stored layout needs the columns that Fill creates, and is applied only once so that a
  // later refill doesn't undo the widths and order on screen.
  if (firstFill)
    ApplyDataColumnLayout();
  // Done at each fill, since a filter changes the row count and with it the room the numbers need.
  grdData->setColumnWidth(0, RowNumberColumnWidth(FDataModel->rowCount()));
}

// A column without a parameter takes its name from row 0 of the initial data. Grid column 0 holds
// the row numbers, so grid column 3 reads data column 2.
QString TFrameAnalyze::DataColumnName(int ALogical) const {
  if (const TParameter* parameter = FDataModel->ColumnParameter(ALogical))
    return parameter->Name();
  return FProject->Fin().InitialData().CellText(0, ALogical - 1);
}

// Gives nothing until FillData has attached the model, and leaves out columns that have no
// parameter.
std::vector<TDataColumnShown> TFrameAnalyze::ShownDataColumns() const {
  std::vector<TDataColumnShown> columns;
  if (!FProject || grdData->model() != FDataModel)
    return columns;
  const QHeaderView& header = *grdData->horizontalHeader();
  for (int column = 1; column < FDataModel->columnCount(); ++column)
    if (const TParameter* parameter = FDataModel->ColumnParameter(column))
      columns.push_back({parameter->Name(), header.sectionSize(column),
                         !header.isSectionHidden(column), header.visualIndex(column)});
  return columns;
}

void TFrameAnalyze::ApplyDataColumnLayout() {
  QStringList names;
  for (int column = 1; column < FDataModel->columnCount(); ++column)
    names << DataColumnName(column);
  const TDataColumnLayout layout = PlaceDataColumns(names, *FProject->KdxFile()->DataColumns());
  QHeaderView& header = *grdData->horizontalHeader();
  // moveSection would otherwise emit sectionMoved, and DataColumnMoved would record the restored
  // order as a user's move and mark the project for saving.
  const QSignalBlocker blocker(header);
  // Going left to right, each move leaves the places already filled alone. For Order {0, 2, 1},
  // step 1 brings column 2 to place 1 and pushes column 1 to place 2, where step 2 finds it.
  for (int visual = 0; visual < int(layout.Order.size()); ++visual)
    header.moveSection(header.visualIndex(layout.Order[std::size_t(visual)]), visual);
  for (int column = 1; column < int(layout.Order.size()); ++column) {
    grdData->setColumnHidden(column, layout.Hidden[std::size_t(column)]);
    grdData->setColumnWidth(column, layout.Widths[std::size_t(column)]);
  }
}

void TFrameAnalyze::DataColumnMoved(int ALogical, int ANewVisual) {
  // The row number column has no stored entry, so moving it is neither recorded nor a reason to
  // save.
  if (!FProject || ALogical < 1)
    return;
  RecordDataColumnMove(*FProject->KdxFile()->DataColumns(), DataColumnName(ALogical), ANewVisual);
  SetNeedSave(true);
}
