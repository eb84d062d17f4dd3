// The analysis frame's Data tab: the grid over the engine's filtered rows.

#include "frmAnalyze.h"

#include "DataColumnLayout.h"
#include "DataGridModel.h"
#include "DataRowSort.h"
#include "KDXColumns.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "Project.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

void TFrameAnalyze::CreateDataGrid() {
  FDataModel = new TDataGridModel(this);
  grdData->verticalHeader()->hide();
  connect(grdData->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int ALogical) { FDataModel->SortByColumn(ALogical); });
  connect(grdData->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int ALogical, int, int ANewVisual) { DataColumnMoved(ALogical, ANewVisual); });
}

void TFrameAnalyze::FillData() {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  TKDXDataColumns& stored = *FProject->KdxFile()->DataColumns();
  const bool firstFill = grdData->model() != FDataModel || FDataModel->columnCount() < 2;
  if (firstFill) {
    FDataModel->SetEngine(&fin, &stored);
    grdData->setModel(FDataModel);
  }
  FDataModel->Fill();
  if (firstFill)
    ApplyDataColumnLayout();
  grdData->setColumnWidth(0, RowNumberColumnWidth(FDataModel->rowCount()));
}

void TFrameAnalyze::ApplyDataColumnLayout() {
  const TStringTable& table = FProject->Fin().InitialData();
  QStringList titles;
  for (int column = 0; column < table.ColumnCount(); ++column)
    titles << table.CellText(0, column);
  const TDataColumnLayout layout = PlaceDataColumns(titles, *FProject->KdxFile()->DataColumns());
  QHeaderView& header = *grdData->horizontalHeader();
  const QSignalBlocker blocker(header);
  for (int visual = 0; visual < int(layout.Order.size()); ++visual)
    header.moveSection(header.visualIndex(layout.Order[std::size_t(visual)]), visual);
  for (int column = 1; column < int(layout.Order.size()); ++column) {
    grdData->setColumnHidden(column, layout.Hidden[std::size_t(column)]);
    grdData->setColumnWidth(column, layout.Widths[std::size_t(column)]);
  }
}

void TFrameAnalyze::DataColumnMoved(int ALogical, int ANewVisual) {
  if (!FProject || ALogical < 1)
    return;
  const TParameter* parameter = FDataModel->ColumnParameter(ALogical);
  const QString title = FProject->Fin().InitialData().CellText(0, ALogical - 1);
  RecordDataColumnMove(*FProject->KdxFile()->DataColumns(),
                       title.isEmpty() && parameter ? parameter->Name() : title, ANewVisual);
  SetNeedSave(true);
}
