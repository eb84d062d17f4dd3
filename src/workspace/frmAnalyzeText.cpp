// The analysis frame's grids as text and its copy operations.

#include "frmAnalyze.h"

#include "ChartView.h"
#include "DataGridModel.h"
#include "HintFrame.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "ovFunctions.h"

#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>

namespace {

QString CurrentCellText(const QAbstractItemView& AGrid) {
  const QModelIndex current = AGrid.currentIndex();
  return current.isValid() ? current.data().toString() : QString();
}

} // namespace

// Null on the Robot tab, and on the tabs served by the board while there is no board; callers must
// test it.
const QAbstractItemModel* TFrameAnalyze::GetActiveGrid() const {
  switch (FState.ActiveTab) {
  case TAnalyzeTab::Ratios:
    return sgFastPivot->model();
  case TAnalyzeTab::Data:
    return grdData->model();
  case TAnalyzeTab::CrossTable:
    return sgCrossTable->model();
  case TAnalyzeTab::Robot:
    return nullptr;
  default:
    return FBoard ? FBoard->Grid().model() : nullptr;
  }
}

// The data grid is recognised by its model's address and takes its own path, which reads the
// engine's rows instead of the model's cells.
QString TFrameAnalyze::ActiveGridToString(const TGridTextOptions& AOptions) const {
  const QAbstractItemModel* grid = GetActiveGrid();
  if (!grid || grid->columnCount() == 0)
    return {};
  if (grid == FDataModel)
    return DataGridToText(AOptions);
  // The ratios table's first column holds the names the fixed grid shows.
  return GridToText(*grid, AOptions);
}

QString TFrameAnalyze::DataGridToText(const TGridTextOptions& AOptions) const {
  if (!FProject || grdData->model() != FDataModel)
    return {};
  const TFinance& fin = FProject->Fin();
  const std::vector<std::shared_ptr<IDocument>>& documents = FProject->Documents();
  const QHeaderView& header = *grdData->horizontalHeader();
  std::vector<TDataTextColumn> columns;
  // Walks visual positions, so the text has the columns in the order the user dragged them into.
  // Hidden columns and those without a place in the data set are left out.
  for (int visual = 0; visual < header.count(); ++visual) {
    const int logical = header.logicalIndex(visual);
    const TParameter* parameter = FDataModel->ColumnParameter(logical);
    if (!parameter || grdData->isColumnHidden(logical) || parameter->IndexInDataSet() == -1)
      continue;
    TDataTextColumn column{parameter->Name(), parameter->IndexInDataSet(), {}};
    // Without documents the template stays empty.
    if (!documents.empty())
      documents.front()->TryPKColumnValueToUrl(column.DataIndex, -1, column.UrlTemplate);
    columns.push_back(std::move(column));
  }
  // The leading colons pick the free function; without them the name would be looked up as this
  // method.
  return ::DataGridToText(fin.InitialData(), fin.InitialDataFiltered(), columns, AOptions);
}

// Copies the current cell of the active tab's grid. With no current cell the text stays empty and
// is still handed to the clipboard.
void TFrameAnalyze::CopyCell() {
  QString text;
  if (FState.ActiveTab == TAnalyzeTab::Data) {
    const QModelIndex current = grdData->currentIndex();
    if (FProject && current.isValid() && grdData->model() == FDataModel) {
      // Column 0 stands for the row's number in the unfiltered data: with filtered rows 4, 9 and
      // 12, grid row 1 copies 9. The other columns give the raw text.
      const std::vector<int32_t>& rows = FProject->Fin().InitialDataFiltered();
      if (current.column() == 0 && std::size_t(current.row()) < rows.size())
        text = QString::number(rows[std::size_t(current.row())]);
      else
        text = FDataModel->RawText(current.row(), current.column());
    }
  } else if (FState.ActiveTab == TAnalyzeTab::Ratios) {
    text = CurrentCellText(*sgFastPivot);
  } else if (FState.ActiveTab == TAnalyzeTab::CrossTable) {
    text = CurrentCellText(*sgCrossTable);
  } else if (FBoard) {
    text = CurrentCellText(FBoard->Grid());
  }
  CopyToClipboard(text);
}

void TFrameAnalyze::CopyActiveGrid() {
  CopyToClipboard(ActiveGridToString({}));
}

void TFrameAnalyze::CopyPropertiesGrid() {
  CopyToClipboard(GridToText(*sgInfo->model(), {}));
}

void TFrameAnalyze::CopyChart() {
  CopyToClipboard(ChartPicture());
}

// A missing or hidden hint leaves the clipboard as it was.
void TFrameAnalyze::CopyHint() {
  if (FHint && FHint->isVisible())
    CopyToClipboard(FHint->ToClipboardString(u'\t'));
}

// Grabs the widget at its present size, which is why ReportSection resizes the panes before asking
// for a picture.
QImage TFrameAnalyze::ChartPicture() const {
  return ChartView->grab().toImage();
}

// Replaces whatever the list held. The board's columns are listed only when there is a board, but
// their heading is written either way.
void TFrameAnalyze::DumpFormSummary(QStringList& AStrings) const {
  AStrings.clear();
  AStrings << QStringLiteral("Data  columns:");
  for (int column = 0; column < FDataModel->columnCount(); ++column)
    AStrings << FDataModel->headerData(column, Qt::Horizontal).toString();
  AStrings << QStringLiteral("Full Pivot Columns:");
  if (FBoard) {
    const QAbstractItemModel& board = *FBoard->Grid().model();
    for (int column = 0; column < board.columnCount(); ++column)
      AStrings << board.headerData(column, Qt::Horizontal).toString();
  }
  // A missing cell counts as empty, so a row with only a name gives "name=" and every row keeps
  // its line.
  for (int row = 0; row < sgInfo->rowCount(); ++row) {
    const QTableWidgetItem* name = sgInfo->item(row, 0);
    const QTableWidgetItem* value = sgInfo->item(row, 1);
    AStrings << (name ? name->text() : QString()) + u'=' + (value ? value->text() : QString());
  }
  AStrings << QStringLiteral("Full Pivot:") << QStringLiteral("Active grid:")
           << ActiveGridToString({});
}
