// The Plans and Views tabs of the editor.

#include "fmFiltersRatiosPlan.h"

#include "Desktop.h"
#include "EditorDelegate.h"
#include "EditorEngine.h"
#include "EditorPlans.h"
#include "EditorRenames.h"
#include "EditorViews.h"
#include "EditorWidgets.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The names of the fixed plan rows: bold black on white.
bool PaintFixedPlanRow(QPainter* APainter, const QStyleOptionViewItem& AOption,
                       const QModelIndex& AIndex) {
  // Handles column 0 of the rows above FixedPlanRows only. For other cells it answers false before
  // the painter is touched.
  if (AIndex.column() != 0 || AIndex.row() >= FixedPlanRows)
    return false;
  PaintCell(*APainter, AOption.rect, AIndex.data().toString(), {Qt::white, Qt::black, true});
  return true;
}

} // namespace

QWidget* TfmFiltersRatiosPlan::CreatePlansTab() {
  // The page and its widgets are made without a parent here. The layout installed on the page
  // adopts them, so they live and die with the page.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tiPlans"));
  cbPlanParamter = new QComboBox;
  cbPlanParamter->setObjectName(QStringLiteral("cbPlanParamter"));
  cbPlanParamter->setMinimumContentsLength(20);
  // activated fires on the user's choice alone, so setting the index from code does not come back
  // through ChoosePlanColumnClick.
  connect(cbPlanParamter, &QComboBox::activated, this, &TfmFiltersRatiosPlan::ChoosePlanColumnClick);
  sgPlans = EditorGrid(QStringLiteral("sgPlans"), 1);
  auto* delegate = new TEditorDelegate(sgPlans);
  delegate->SetPaint(&PaintFixedPlanRow);
  sgPlans->setItemDelegate(delegate);
  // itemChanged fires for changes made by code as well as by the user, which is why FillPlan has
  // to block the grid's signals while it writes.
  connect(sgPlans, &QTableWidget::itemChanged, this, &TfmFiltersRatiosPlan::PlanItemChanged);
  connect(sgPlans->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TfmFiltersRatiosPlan::PlanHeaderClicked);
  QPushButton* clear = EditorButton(QStringLiteral("bPlanClear"), QStringLiteral("Clear"));
  connect(clear, &QPushButton::clicked, this, [this] {
    if (!FSession || !FPlanParam || !FFin)
      return;
    // The optional must stay in scope during the call, as ClearPlan gets a pointer into it. A
    // parameter with no matching column in FFin is passed as a null pointer.
    const std::optional<TEditorColumn> column = PlanColumn(*FFin, FPlanParam->Name);
    ClearPlan(*FPlanParam, column ? &*column : nullptr);
    FillPlan();
  });
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(TranslateText(QStringLiteral("Parameter"))));
  top->addWidget(cbPlanParamter);
  top->addStretch();
  top->addWidget(clear);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(top);
  layout->addWidget(sgPlans, 1);
  return page;
}

void TfmFiltersRatiosPlan::FillPlanColumns() {
  // Clearing and refilling move the current index; the blocker keeps listeners of the combo box
  // from seeing these passing states.
  const QSignalBlocker blocker(cbPlanParamter);
  cbPlanParamter->clear();
  for (const TEditorColumn& column : FColumns)
    cbPlanParamter->addItem(column.Name);
  // findText answers -1 when the chosen parameter is not among FColumns, and the combo box then
  // shows no selection.
  if (FPlanParam)
    cbPlanParamter->setCurrentIndex(cbPlanParamter->findText(FPlanParam->Name));
}

void TfmFiltersRatiosPlan::ChoosePlanColumnClick(int AIndex) {
  if (!FSession || AIndex < 0)
    return;
  // The plan is looked up by the column's name, not by its position. FPlanParam keeps the address
  // of the object answered by reference, so it must be reset or renewed before that object goes
  // away.
  FPlanParam = &ChoosePlanColumn(*FSession, cbPlanParamter->itemText(AIndex));
  FillPlan();
}

void TfmFiltersRatiosPlan::FillPlan() {
  // Without the blocker each cell written below would raise itemChanged, and PlanItemChanged would
  // edit the plan and call this method again from inside the loop.
  const QSignalBlocker blocker(sgPlans);
  // Emptied before the early return, so that with no plan chosen Choices() gets no figure names
  // left from an earlier plan.
  FPlanFigures.clear();
  if (!FSession || !FPlanParam) {
    sgPlans->setRowCount(0);
    return;
  }
  const std::optional<TEditorColumn> column =
      FFin ? PlanColumn(*FFin, FPlanParam->Name) : std::nullopt;
  // The leading :: picks the free function; the plain name would find this method. Without FFin,
  // or without a matching column, the grid is still built, with a null column.
  const TPlanGrid grid = ::FillPlan(*FSession, *FPlanParam, column ? &*column : nullptr);
  // The columns must exist before the labels are set, because setHorizontalHeaderLabels skips
  // labels beyond the column count.
  sgPlans->setColumnCount(int(grid.Headers.size()));
  sgPlans->setHorizontalHeaderLabels(grid.Headers);
  sgPlans->horizontalHeader()->resizeSection(0, 220);
  // The first header belongs to the row names and is dropped: four headers give three figure
  // names. Choices() hands this list on to the drop-downs of the Ratios tab.
  FPlanFigures = grid.Headers.mid(1);
  sgPlans->setRowCount(int(grid.Rows.size()));
  // The last argument is false just for column 0 of the fixed rows, the same cells
  // PaintFixedPlanRow draws. With FixedPlanRows or a later row, column 0 gets true.
  for (int row = 0; row < int(grid.Rows.size()); ++row)
    for (int column = 0; column < int(grid.Rows[row].size()); ++column)
      SetGridText(*sgPlans, row, column, grid.Rows[row][column],
                  column > 0 || row >= FixedPlanRows);
}

// The grid is rebuilt whatever EditPlanCell did with the text, so the cell ends up showing what
// the plan holds. AItem must not be used after FillPlan, which may remove its row.
void TfmFiltersRatiosPlan::PlanItemChanged(QTableWidgetItem* AItem) {
  if (FSession && FPlanParam)
    EditPlanCell(*FSession, *FPlanParam, AItem->row(), AItem->column(), AItem->text());
  FillPlan();
}

void TfmFiltersRatiosPlan::PlanHeaderClicked(int AColumn) {
  // Column 0 holds the row names and has no figure to rename.
  if (!FSession || !FPlanParam || AColumn <= 0)
    return;
  QString answer = sgPlans->horizontalHeaderItem(AColumn)->text();
  // Stays empty when InputText answers false. RenamePlanFigure is called even then, and its answer
  // alone decides whether the grids are refilled.
  std::optional<QString> name;
  if (Desktop()->InputText(GlobalStrings.NameOfMetrics, GlobalStrings.NameOfMetrics, answer))
    name = answer;
  if (!RenamePlanFigure(*FSession, *FPlanParam, AColumn, name))
    return;
  // Besides the headers this renews FPlanFigures, so the Ratios drop-downs offer the new name. The
  // ratios grid is refilled too, as its rows may show the figure.
  FillPlan();
  FillRatiosGrid();
}

// --- Views ------------------------------------------------------------------------------------

QWidget* TfmFiltersRatiosPlan::CreateViewsTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tbReports"));
  sgViews = EditorGrid(QStringLiteral("sgViews"), 7);
  QStringList headers;
  // The order must match TViewColumn and the cell order in FillViews, since column numbers are
  // cast straight to TViewColumn.
  for (const char* header : {"Name", "Comment", "Export", "Ratio", "Condition", "Value", "List ID"})
    headers << TranslateText(QString::fromLatin1(header));
  sgViews->setHorizontalHeaderLabels(headers);
  sgViews->horizontalHeader()->resizeSection(int(TViewColumn::Name), 200);
  sgViews->horizontalHeader()->resizeSection(int(TViewColumn::Comment), 240);
  sgViews->horizontalHeader()->resizeSection(int(TViewColumn::Ratio), 200);
  sgViews->horizontalHeader()->setStretchLastSection(true);
  auto* delegate = new TEditorDelegate(sgViews);
  delegate->SetMinimumEntriesWidth(150);
  delegate->SetEntries([this](const QModelIndex& AIndex) { return ViewEntries(AIndex); },
                       [this](const QModelIndex& AIndex, int AEntry, const QString&) {
                         ViewChosen(AIndex, AEntry);
                       });
  sgViews->setItemDelegate(delegate);
  connect(sgViews, &QTableWidget::itemChanged, this, &TfmFiltersRatiosPlan::ViewItemChanged);
  // One click opens the drop-down in cells that have entries; other cells keep the grid's usual
  // ways of starting an edit.
  connect(sgViews, &QTableWidget::cellClicked, this, [this, delegate](int ARow, int AColumn) {
    if (delegate->HasEntries(sgViews->model()->index(ARow, AColumn)))
      sgViews->editItem(sgViews->item(ARow, AColumn));
  });

  auto* buttons = new QHBoxLayout;
  QPushButton* add = EditorButton(QStringLiteral("bViewAdd"), QStringLiteral("Add"));
  QPushButton* del = EditorButton(QStringLiteral("bViewDelete"), QStringLiteral("Delete"));
  QPushButton* up = EditorButton(QStringLiteral("bViewUp"), QStringLiteral("▲"));
  QPushButton* down = EditorButton(QStringLiteral("bViewDown"), QStringLiteral("▼"));
  for (QPushButton* button : {add, del, up, down})
    buttons->addWidget(button);
  buttons->addStretch();
  connect(add, &QPushButton::clicked, this, [this] {
    if (!FSession)
      return;
    // The grid has to be refilled before the selection, because SelectViewRow ignores a row the
    // grid does not have yet.
    const int row = AddView(*FSession);
    FillViews();
    SelectViewRow(row, 0);
  });
  connect(del, &QPushButton::clicked, this, [this] {
    if (FSession && DeleteView(*FSession, sgViews->currentRow()))
      FillViews();
  });
  // moveUp is captured by value, as the lambda outlives the loop. Each button thus keeps its own
  // direction.
  for (const bool moveUp : {true, false})
    connect(moveUp ? up : down, &QPushButton::clicked, this, [this, moveUp] {
      if (!FSession)
        return;
      // Read before the refill, so that the cursor stays in its column while it follows the moved
      // view. currentColumn is -1 with no current cell, which becomes column 0.
      const int column = std::max(0, sgViews->currentColumn());
      const int row = moveUp ? MoveViewUp(*FSession, sgViews->currentRow())
                             : MoveViewDown(*FSession, sgViews->currentRow());
      if (row < 0)
        return;
      FillViews();
      SelectViewRow(row, column);
    });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(sgViews, 1);
  layout->addLayout(buttons);
  return page;
}

void TfmFiltersRatiosPlan::FillViews() {
  // Stops the writes below from reaching ViewItemChanged, which would edit the views and refill
  // the grid again. FSession must be set before the call, as it is dereferenced without a check.
  const QSignalBlocker blocker(sgViews);
  const std::vector<TViewRow> rows = ::FillViews(*FSession);
  sgViews->setRowCount(int(rows.size()));
  for (int row = 0; row < int(rows.size()); ++row) {
    const TViewRow& cells = rows[row];
    int column = 0;
    // Seven texts for the seven columns, in header order; a new column has to be added in both
    // places.
    for (const QString& text : {cells.Name, cells.Comment, cells.Export, cells.Ratio,
                                cells.Condition, cells.Value, cells.ListID})
      SetGridText(*sgViews, row, column++, text, true);
  }
}

QStringList TfmFiltersRatiosPlan::ViewEntries(const QModelIndex& AIndex) const {
  return FillComboViews(TViewColumn(AIndex.column()), FEngineRatios);
}

void TfmFiltersRatiosPlan::ViewChosen(const QModelIndex& AIndex, int AEntry) {
  // AIndex is read before the refill, which may remove the row it points to.
  ChooseViewEntry(*FSession, AIndex.row(), TViewColumn(AIndex.column()), AEntry, FEngineRatios);
  FillViews();
}

void TfmFiltersRatiosPlan::ViewItemChanged(QTableWidgetItem* AItem) {
  // As in the plan grid, the refill replaces the typed text with what the view holds.
  EditViewCell(*FSession, AItem->row(), TViewColumn(AItem->column()), AItem->text());
  FillViews();
}

void TfmFiltersRatiosPlan::SelectViewRow(int ARow, int AColumn) {
  // A row of -1 or one past the end leaves the current cell as it is.
  if (ARow >= 0 && ARow < sgViews->rowCount())
    sgViews->setCurrentCell(ARow, AColumn);
}
