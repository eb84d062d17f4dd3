// The analysis frame's Data tab: the grid over the engine's filtered rows.

#include "frmAnalyze.h"

#include "DataColumnLayout.h"
#include "DataGridModel.h"
#include "DataRowSort.h"
#include "KDXColumns.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "Parameter.h"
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

QString TFrameAnalyze::DataColumnName(int ALogical) const {
  if (const TParameter* parameter = FDataModel->ColumnParameter(ALogical))
    return parameter->Name();
  return FProject->Fin().InitialData().CellText(0, ALogical - 1);
}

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
  RecordDataColumnMove(*FProject->KdxFile()->DataColumns(), DataColumnName(ALogical), ANewVisual);
  SetNeedSave(true);
}
