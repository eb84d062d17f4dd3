#pragma once

// The Ratios tab's table of one column: a row per shown segment and a last row for the whole,
// a column per ratio of the quick table, each cell the segment's value of the ratio. Column 0
// is the fixed column of names; the table can be transposed (ratios as rows).

#include "PropertiesArr.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>

class TCluster;
class TFinance;
class TParameter;
class TRatio;

struct TRatiosTableChoice {
  bool Transposed = false;
  // Plain numbers for spreadsheets instead of the formatted texts.
  bool ClearValues = false;
  // A ratio's name, NameSortKey, or empty for the engine's order.
  QString SortKey;
};

// One value cell: its row of the engine's table (keyed by the row object, never by a caption)
// and its ratio column.
struct TRatiosCell {
  TClusterRatios* Row = nullptr;
  int RatioIndex = -1;
  TRatio* Ratio = nullptr;
  bool IsTotal = false;
  const TCellInfo* Info = nullptr;
};

class TRatiosTableModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int DefaultColumnWidth = 175;
  // The stored width that means "not set".
  static constexpr double WidthNotSet = -9876543.0;
  // While the table is filled the column shows at least this many segments.
  static constexpr int MinimumSegments = 50;

  using QAbstractTableModel::QAbstractTableModel;

  // The engine, which outlives the model.
  void SetEngine(TFinance* AFin) { FFin = AFin; }
  TFinance* Engine() const { return FFin; }
  // Fills the table of AParameter. With AReload the engine computes the rows anew, the column
  // showing at least MinimumSegments segments meanwhile; its shown segments are put back
  // afterwards unless the table is sorted. A sort key is then applied (the same ratio sorted
  // again reverses). Raises when the engine does; the column's segments are put back then too.
  void Fill(TParameter& AParameter, const TRatiosTableChoice& AChoice, bool AReload);
  // Forgets the table (the engine was rebuilt).
  void Clear();

  const TPropertiesArr& Table() const { return FTable; }
  TParameter* Parameter() const { return FParameter; }
  const TRatiosTableChoice& Choice() const { return FChoice; }

  // The rows of the engine's table as shown, the whole last.
  int SegmentRowCount() const { return int(FTable.SegmentValues().size()); }
  int RatioCount() const { return int(FTable.Ratios().size()); }
  // "Total" for the whole row, the segment's display name otherwise.
  QString SegmentCaption(int ASegmentRow) const;
  // The value cell at a model index past the fixed column; none elsewhere.
  std::optional<TRatiosCell> CellAt(int ARow, int AColumn) const;
  // The segment of a fixed cell (not transposed, not the whole row); none elsewhere.
  TCluster* SegmentOfFixedRow(int ARow) const;
  // The model row of the whole (not transposed); -1 elsewhere.
  int WholeRow() const;
  // The ratio of a model column (not transposed) or row (transposed); none elsewhere.
  TRatio* RatioOfColumn(int AColumn) const;
  TRatio* RatioOfRow(int ARow) const;
  // The width of a model column: the fixed column's own, else 175 or the ratio's stored width.
  int ColumnWidth(int AColumn) const;
  // The model column the table is sorted by; -1 for none or a name sort.
  int SortColumn() const;
  bool SortReverse() const { return FTable.SortReverse(); }

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation,
                      int ARole = Qt::DisplayRole) const override;

private:
  TClusterRatios* SegmentRow(int ASegmentRow) const;
  QString ValueText(const TCellInfo& ACell) const;

  TFinance* FFin = nullptr;
  TParameter* FParameter = nullptr;
  TPropertiesArr FTable;
  TRatiosTableChoice FChoice;
};

// The segment that stands for the whole table on the chart: the time column's first segment, the
// whole of the periods; none without a time column.
TCluster* WholeOfPeriods(const TFinance& AFin);

// The temporary filter of a drill-down into a value cell: the row's segment (the whole for the
// whole row) and the cell's ratio, in the engine that gives the ratio its values. A ratio that
// shows another project's ratio drills into that project's engine: its segment of the same column
// and name, and its ratio.
struct TRatiosDrill {
  TFinance* Fin = nullptr;
  TCluster* Segment = nullptr;
  std::shared_ptr<TRatio> Ratio;
};
// None without a cell, and for another project's ratio once that project closed or when it has
// no such segment.
std::optional<TRatiosDrill> RatiosCellDrill(TFinance& AFin, const TRatiosTableModel& AModel,
                                            int ARow, int AColumn);
