#pragma once

// The result table of one column: a row per segment and a total row, a column per ratio, each
// cell a TCellInfo. Sorting, the view's trigger that hides rows, the overall grade and the HTML
// forms of the reports.

#include "CellInfo.h"
#include "KdxTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TCluster;
class TFinance;
class TKDXTrigger;
class TKDXView;
class TParameter;
class TRatio;

// The key that sorts the rows by their segment names.
inline const QString NameSortKey = QStringLiteral("NameSort");

// One row: the cells of a segment, one per ratio of the table, in ratio order.
class TClusterRatios {
public:
  explicit TClusterRatios(TCluster* ACluster = nullptr) : FCluster(ACluster) {}
  TClusterRatios(const TClusterRatios&) = delete;
  TClusterRatios& operator=(const TClusterRatios&) = delete;

  TCluster* Cluster() const { return FCluster; }
  void SetCluster(TCluster* AValue) { FCluster = AValue; }
  const std::vector<std::unique_ptr<TCellInfo>>& Values() const { return FValues; }
  void SetValues(std::vector<std::unique_ptr<TCellInfo>> AValues) { FValues = std::move(AValues); }
  TCellInfo& AddValue(std::unique_ptr<TCellInfo> ACell);
  TCellInfo& InsertValue(std::size_t APosition, std::unique_ptr<TCellInfo> ACell);
  // The cell at AIndex; none past the row's cells.
  const TCellInfo* Value(int AIndex) const;
  // The segment's name; empty without a segment.
  QString Name() const;
  // The total row passed the trigger's threshold.
  bool Triggered() const { return FTriggered; }
  void SetTriggered(bool AValue) { FTriggered = AValue; }

private:
  TCluster* FCluster;
  std::vector<std::unique_ptr<TCellInfo>> FValues;
  bool FTriggered = false;
};

class TPropertiesArr {
public:
  TPropertiesArr() = default;
  TPropertiesArr(const TPropertiesArr&) = delete;
  TPropertiesArr& operator=(const TPropertiesArr&) = delete;
  virtual ~TPropertiesArr() = default;

  // The rows as shown: after the trigger, in sort order.
  const std::vector<TClusterRatios*>& SegmentValues() const { return FSegmentValues; }
  // Every row, owned, in sort order; the total row at TotalIndex.
  const std::vector<std::unique_ptr<TClusterRatios>>& SegmentValuesInitial() const {
    return FSegmentValuesInitial;
  }
  TClusterRatios& AddRow(TCluster* ACluster);
  // The position of the total row among all rows: the last one.
  virtual int TotalIndex() const { return int(FSegmentValuesInitial.size()) - 1; }

  // The columns: cell j of every row belongs to ratio j.
  const std::vector<TRatio*>& Ratios() const { return FRatios; }
  void SetRatios(std::vector<TRatio*> AValue) { FRatios = std::move(AValue); }
  void AddRatio(TRatio* ARatio) { FRatios.push_back(ARatio); }
  // The selected ratio column (sort and trigger); -1 for none.
  int RatioIndex() const { return FRatioIndex; }
  void SetRatioIndex(int AValue) { FRatioIndex = AValue; }
  // Selects the first ratio of exactly that name; false, with no ratio selected, for none.
  bool SelectRatio(const QString& AName);

  std::shared_ptr<TKDXTrigger> KDXTrigger() const { return FKDXTrigger.lock(); }
  void SetKDXTrigger(const std::shared_ptr<TKDXTrigger>& AValue) { FKDXTrigger = AValue; }
  std::shared_ptr<TKDXView> KDXView() const { return FKDXView.lock(); }
  void SetKDXView(const std::shared_ptr<TKDXView>& AValue) { FKDXView = AValue; }
  TParameter* Parameter() const { return FParameter; }
  void SetParameter(TParameter* AValue) { FParameter = AValue; }
  TClusterRatios* Total() const { return FTotal; }
  void SetTotal(TClusterRatios* AValue) { FTotal = AValue; }
  TFinance* Fin() const { return FFin; }
  void SetFin(TFinance* AValue) { FFin = AValue; }
  int SortIndex() const { return FSortIndex; }
  void SetSortIndex(int AValue) { FSortIndex = AValue; }
  bool SortReverse() const { return FSortReverse; }
  void SetSortReverse(bool AValue) { FSortReverse = AValue; }
  // Kept for the CRM list write-back.
  const QString& ListID() const { return FListID; }
  void SetListID(const QString& AValue) { FListID = AValue; }
  const QString& NumberID() const { return FNumberID; }
  void SetNumberID(const QString& AValue) { FNumberID = AValue; }

  // Drops every row.
  void Clear();
  // Sorts by the ratio at AIndex, or, with AIndex -1, by the ratio named ARatioName or, for
  // NameSortKey, by the segment names; sorting the same column again reverses the order. The
  // total row keeps its place. Then the trigger is applied.
  void Sort(const QString& ARatioName, int AIndex);
  // The shown rows again from all rows, through the trigger.
  void SetTrigger();
  // The mean grade of the total row's cells; None without a total row.
  TEvaluation Evaluation() const;

  // The report table: totals and names (not for a cross table), then a row per shown row with
  // its value bars. Every data text is escaped.
  QString ToHTML() const;
  // A plain table of the shown rows.
  QString ToHTMLStyle1() const;
  // The totals alone; empty without a total row.
  QString MainToHTML() const;

protected:
  // The report table opens with the totals and the ratio names.
  virtual bool HasHeaderRows() const { return true; }

private:
  bool IsComparePeriods() const;
  // The row of the whole data: the total row, or a row of the engine's whole-data segment.
  bool IsTotalRow(const TClusterRatios& ARow) const;
  // The ratios that get a column in the HTML, with their cell index.
  std::vector<std::pair<int, const TRatio*>> ShownRatios() const;
  QString TotalsRowHtml() const;
  QString NamesRowHtml() const;
  QString DataRowHtml(const TClusterRatios& ARow, int ANumber) const;

  std::vector<TClusterRatios*> FSegmentValues;
  std::vector<std::unique_ptr<TClusterRatios>> FSegmentValuesInitial;
  std::vector<TRatio*> FRatios;
  std::weak_ptr<TKDXTrigger> FKDXTrigger;
  std::weak_ptr<TKDXView> FKDXView;
  TParameter* FParameter = nullptr;
  TClusterRatios* FTotal = nullptr;
  TFinance* FFin = nullptr;
  QString FListID;
  QString FNumberID;
  int FRatioIndex = 0;
  int FSortIndex = -1;
  bool FSortReverse = false;
};

// A cross table: the first row holds the corner cell and a cell per column segment; it is the
// total row. Its report table has no header rows.
class TCrossArr : public TPropertiesArr {
public:
  int TotalIndex() const override { return SegmentValuesInitial().empty() ? -1 : 0; }

  // The column segments of the cells after the first of every row, in order.
  const std::vector<TCluster*>& Columns() const { return FColumns; }
  void SetColumns(std::vector<TCluster*> AValue) { FColumns = std::move(AValue); }

protected:
  bool HasHeaderRows() const override { return false; }

private:
  std::vector<TCluster*> FColumns;
};
