// The analysis frame's data grid opens the page of a row's CRM record.

#include "frmAnalyze.h"

#include "DataGridModel.h"
#include "Desktop.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "RecordAddress.h"
#include "ovConstants.h"
#include "ovDataSourceOnline.h"

#include <QHeaderView>
#include <QTableView>

// The portal's record page is tried first, the addresses held by the row's cells second. The model
// test matters because the index is a row of FDataModel only while the grid shows that model.
void TFrameAnalyze::grdDataDblClick(const QModelIndex& AIndex) {
  if (!FProject || grdData->model() != FDataModel || !AIndex.isValid())
    return;
  if (!OpenCrmRecord(AIndex.row()))
    OpenRecordFromCell(AIndex);
}

// False means that no page was opened, and the caller then goes on to the cells.
bool TFrameAnalyze::OpenCrmRecord(int ARow) {
  const std::vector<std::shared_ptr<IDocument>>& documents = FProject->Documents();
  // Only the first document decides; the cast gives null when it is not an online one.
  const auto* online =
      documents.empty() ? nullptr : dynamic_cast<const TOnlineDocumentBase*>(documents.front().get());
  const TFinance& fin = FProject->Fin();
  if (!online || fin.URL().isEmpty())
    return false;
  for (int column = 1; column < FDataModel->columnCount(); ++column) {
    if (DataColumnName(column) != GlobalStrings.IdField)
      continue;
    int64_t identifier = 0;
    // The first column named IdField settles the matter: an unreadable identifier there ends the
    // search.
    if (!ParseIdentifier(FDataModel->RawText(ARow, column), identifier))
      return false;
    const QUrl url = CrmRecordUrl(online->PortalDomainGet(), fin.URL(), identifier);
    if (!url.isValid())
      return false;
    Desktop()->OpenUrl(url);
    return true;
  }
  return false;
}

// Searches in the order seen on screen, from the clicked column leftwards, then from position 1
// rightwards. With six columns and a click at position 3 the order is 3, 2, 1, then 1 to 5;
// position 0 is not tried.
bool TFrameAnalyze::OpenRecordFromCell(const QModelIndex& AIndex) {
  const QHeaderView& header = *grdData->horizontalHeader();
  for (int visual = header.visualIndex(AIndex.column()); visual >= 1; --visual)
    if (OpenRecordAddress(AIndex.row(), header.logicalIndex(visual)))
      return true;
  for (int visual = 1; visual < header.count(); ++visual)
    if (OpenRecordAddress(AIndex.row(), header.logicalIndex(visual)))
      return true;
  return false;
}

bool TFrameAnalyze::OpenRecordAddress(int ARow, int AColumn) {
  // Only a cell of a data-set column holds a value, so only such a column opens a record.
  const TParameter* parameter = FDataModel->ColumnParameter(AColumn);
  const std::vector<std::shared_ptr<IDocument>>& documents = FProject->Documents();
  int64_t identifier = 0;
  if (!parameter || documents.empty() ||
      !ParseIdentifier(FDataModel->RawText(ARow, AColumn), identifier))
    return false;
  // The engine's address is the starting value handed to the document, which receives it by
  // reference.
  QString address = FProject->Fin().URL();
  if (!documents.front()->TryPKColumnValueToUrl(parameter->IndexInDataSet(), -1, address))
    return false;
  const QUrl url = RecordUrlFromTemplate(address, identifier);
  if (!url.isValid())
    return false;
  Desktop()->OpenUrl(url);
  return true;
}
