/*
 * Serves a read-only two-column table: segment names of one parameter in column 0, a constantly
 * checked box in column 1.
 */
#include "FilterChecksModel.h"

#include "Cluster.h"
#include "Parameter.h"

void TFilterChecksModel::Show(const TParameter* AParameter, int ARowCount) {
  // Parameter and row count change together inside the reset, so views never see a mix.
  beginResetModel();
  FParameter = AParameter;
  FRowCount = std::max(0, ARowCount);
  endResetModel();
}

int TFilterChecksModel::rowCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : FRowCount;
}

int TFilterChecksModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : 2;
}

QVariant TFilterChecksModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid())
    return {};
  if (AIndex.column() != 0)
    return ARole == Qt::CheckStateRole ? QVariant(Qt::Checked) : QVariant();
  // Rows past the parameter's segments stay blank.
  if (ARole != Qt::DisplayRole || !FParameter || AIndex.row() >= FParameter->ClustersInitialCount())
    return {};
  const TCluster* segment = FParameter->ClusterInitial(AIndex.row());
  return segment ? segment->Name() : QString();
}
