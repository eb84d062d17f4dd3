#pragma once

// The check grid of the hidden Filters tab: the selected column's segments, every one ticked.

#include <QAbstractTableModel>

class TParameter;

class TFilterChecksModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  using QAbstractTableModel::QAbstractTableModel;

  // The column whose segments are named (none: empty names) and the number of rows.
  void Show(const TParameter* AParameter, int ARowCount);

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

private:
  const TParameter* FParameter = nullptr;
  int FRowCount = 0;
};
