#pragma once

// The board's table: one column per parameter of the engine, one row per segment, each cell
// the segment's cut and padded name. Everything else a cell shows is painted from the engine.

#include "BoardColumns.h"

#include <QAbstractTableModel>
#include <vector>

class TFinance;
class TParameter;

class TBoardModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TBoardModel(const ITextMeasure& AMeasure, QObject* AParent = nullptr);

  TFinance* Fin() const { return FFin; }
  void SetEngine(TFinance* AFin);

  // Refills every column from the engine.
  void Refill();
  // Refills one column only (while the Others panel is dragged).
  void RefillColumn(int AColumn);

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation,
                      int ARole = Qt::DisplayRole) const override;

  TParameter* Parameter(int AColumn) const;
  double TagFloat(int AColumn) const;
  // The column of a parameter whose period segments are the whole period only, while time is
  // used; with AOwnVisibility also any other column whose parameter is set not to show.
  bool IsColumnHidden(int AColumn, bool AOwnVisibility) const;
  QString HeaderText(int AColumn) const;

private:
  TBoardColumnTexts Texts(int AColumn) const;
  int UsedRows() const;

  const ITextMeasure* FMeasure;
  TFinance* FFin = nullptr;
  std::vector<TBoardColumnTexts> FColumns;
};
