#pragma once

// A column of the analysed table with its segments.

#include "Cluster.h"
#include "KdxTypes.h"
#include "ovTypes.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TFinance;
class TKDXCN;
class TSegmentStore;
class TSQLiteStatement;

OV_ENUM(TParameterType, uint8_t, ptString, ptNumerical, ptDate)
OV_ENUM(TClVisStat, uint8_t, clHidden, clDfltVis, clUsrVis)

// One statistic of a column.
struct TParamProperty {
  QString Name;
  QString Value;
};

class TParameter {
public:
  // The order of shown segments: larger absolute sum first with a money column, else more rows.
  class TClusterComparer {
  public:
    explicit TClusterComparer(const TFinance& AFin) : FFin(AFin) {}
    int Compare(const TCluster* ALeft, const TCluster* ARight) const {
      return CompareFigures(ALeft->Count(), ALeft->Sum(), ARight->Count(), ARight->Sum());
    }
    int CompareFigures(int32_t ALeftCount, double ALeftSum, int32_t ARightCount,
                       double ARightSum) const;
    // A key whose ascending order is that of CompareFigures, for a sum that is a number (one
    // that is not compares equal to any other).
    uint64_t SortKey(int32_t ACount, double ASum) const;
    bool operator()(const TCluster* ALeft, const TCluster* ARight) const {
      return Compare(ALeft, ARight) < 0;
    }

  private:
    const TFinance& FFin;
  };

  // The number of ranges a numerical column is split into.
  static constexpr int NormalizeCount = 7;

  explicit TParameter(TFinance& AFin);
  TParameter(const TParameter&) = delete;
  TParameter& operator=(const TParameter&) = delete;
  virtual ~TParameter();

  TFinance& Fin() const { return *FFin; }

  const QString& Name() const { return FName; }
  // Also opens the column's summary query when the engine's database is open.
  void SetName(const QString& AValue);

  // --- Segments -------------------------------------------------------------------------------

  // Every segment of the column, owned by it. A column loaded with a segment store makes an
  // object of each of its segments here: the column's own passes avoid it.
  const std::vector<std::unique_ptr<TCluster>>& ClustersInitial() const {
    Expand();
    return FClustersInitial;
  }
  int ClustersInitialCount() const;
  // The segment at the index, made as an object when it is in the store.
  TCluster* ClusterInitial(int AIndex) const;
  // Takes a segment: it belongs to this column from now on.
  TCluster* AddClusterInitial(std::unique_ptr<TCluster> ACluster);
  // Calls AVisit with the name and the rows of every segment, in the column's order, without
  // making objects of stored segments.
  using TSegmentVisitor = std::function<void(QStringView AName, std::span<const int32_t> ARows)>;
  void ForEachSegment(const TSegmentVisitor& AVisit) const;
  // Frees the segment at the index.
  void DeleteClusterInitial(int AIndex);
  // Frees every segment.
  void ClearClustersInitial();
  // Orders the segments (a stable sort).
  template <typename Less> void SortClustersInitial(Less ALess);
  // Takes the segments of a text column in compact form, in the order of the store: objects
  // are made only for the segments that are shown, chosen, named or asked for by index. A store
  // of at most FewSegments segments is made objects at once.
  static constexpr int FewSegments = 128;
  void SetSegmentStore(std::unique_ptr<TSegmentStore> AStore);
  bool HasSegmentStore() const { return FStore != nullptr; }

  // The segments shown, in display order; "Others" last when it holds rows.
  const std::vector<TCluster*>& Clusters() const { return FClusters; }
  std::vector<TCluster*>& EditClusters() { return FClusters; }
  TCluster& Others() const { return *FOthers; }
  TCluster* EmptyCluster() const { return FEmptyCluster; }
  void SetEmptyCluster(TCluster* AValue) { FEmptyCluster = AValue; }
  TCluster* LastCluster() const { return FLastCluster; }
  void SetLastCluster(TCluster* AValue) { FLastCluster = AValue; }

  // The segments the user chose to show.
  std::vector<TCluster*>& ClustersVisibleByUser() { return FClustersVisibleByUser; }
  std::vector<TCluster*>& IndexSelected() { return FClustersVisibleByUser; }
  std::vector<TCluster*>& ClustersVisibleDefault() { return FClustersVisibleDefault; }
  int ClustersCount() const { return FClustersCount; }

  // The first segment whose name equals AName ignoring case; a leading arrow and the character
  // after it are skipped. None for an empty name.
  TCluster* FindCluster(const QString& AName) const { return FindSegment(AName, false); }
  // The segment named AName exactly, else FindCluster's: for a name taken from a segment, which
  // others may equal ignoring case.
  TCluster* FindExactCluster(const QString& AName) const { return FindSegment(AName, true); }

  // Forms range segments of a numerical column.
  void Normalize();
  // Chooses and orders the shown segments; -1 for the automatic choice.
  void CalcClusters(int AClustersNum);
  // Recalculates every segment for the engine's periods, then the automatic choice.
  void RecalculateSegments();
  // The segment of the empty text takes its display name.
  void NameEmptySegment();
  // Every segment orders its rows by time (the rows of a store are in time order already).
  // With ARowsInTimeOrder the engine's rows are in time order, so a segment whose rows ascend
  // is in time order too.
  void SortSegmentsByTime(bool ARowsInTimeOrder);
  // The user's segments by their indexes among all segments, then CalcClusters.
  void SetVisibleParams(int AClustersNum, const std::vector<int>& AVisibleIndexes);
  void SetClustersNumCurrent(int AValue);
  TClVisStat ClasterVisibleStatus(int AIndex) const;
  // Statistics of the column; none when no segment is shown.
  const std::vector<TParamProperty>* GetProperties();
  std::vector<TParamProperty>& Properties() { return FProperties; }

  // The column's settings in the project file.
  void SaveToKDX();
  void LoadFromKDX();
  // A user period segment of a date column, or the last one refilled when ATryLast.
  TCluster* AddUserPeriod(TDateTime AFromDate, TDateTime AToDate, bool ATryLast);

  // --- Values ---------------------------------------------------------------------------------

  // One number per row of a numerical column, indexed by TTimon::Index.
  std::vector<double>& Values() { return FValues; }
  const std::vector<double>& Values() const { return FValues; }
  // Range boundaries (the distinct values when not normalized), and those the user chose.
  std::vector<double>& ValuesVertexes() { return FValuesVertexes; }
  std::vector<double>& ManualVertex() { return FManualVertex; }
  // One date per row of a date column, indexed by TTimon::Index; absent for other columns.
  bool HasDateTimes() const { return FDateTimes.has_value(); }
  std::vector<TDateTime>& DateTimes() { return *FDateTimes; }
  const std::vector<TDateTime>& DateTimes() const { return *FDateTimes; }
  // Makes the (empty) date list.
  void NewDateTimes() { FDateTimes.emplace(); }
  // The date of a row; 0 without dates or beyond them.
  TDateTime DateOfRow(int32_t AIndex) const {
    return FDateTimes && std::size_t(AIndex) < FDateTimes->size() ? (*FDateTimes)[AIndex] : 0;
  }

  // --- Plain properties -------------------------------------------------------------------------

  TParameterType ParameterType() const { return FParameterType; }
  void SetParameterType(TParameterType AValue) { FParameterType = AValue; }
  TFieldType FieldType() const { return FFieldType; }
  void SetFieldType(TFieldType AValue) { FFieldType = AValue; }
  int32_t IndexInDataSet() const { return FIndexInDataSet; }
  void SetIndexInDataSet(int32_t AValue) { FIndexInDataSet = AValue; }
  bool IsNormalized() const { return FIsNormalized; }
  void SetIsNormalized(bool AValue) { FIsNormalized = AValue; }
  bool IsSearchFiltered() const { return FIsSearchFiltered; }
  void SetIsSearchFiltered(bool AValue) { FIsSearchFiltered = AValue; }
  bool IsStages() const { return FIsStages; }
  void SetIsStages(bool AValue) { FIsStages = AValue; }
  bool IsDontSort() const { return FIsDontSort; }
  void SetIsDontSort(bool AValue) { FIsDontSort = AValue; }
  bool IsVirtual() const { return FIsVirtual; }
  void SetIsVirtual(bool AValue) { FIsVirtual = AValue; }
  TPeriodClustersType PeriodClustersType() const { return FPeriodClustersType; }
  void SetPeriodClustersType(TPeriodClustersType AValue) { FPeriodClustersType = AValue; }
  int BestIncreaseIndex() const { return FBestIncreaseIndex; }
  void SetBestIncreaseIndex(int AValue) { FBestIncreaseIndex = AValue; }
  int WorstDecreaseIndex() const { return FWorstDecreaseIndex; }
  void SetWorstDecreaseIndex(int AValue) { FWorstDecreaseIndex = AValue; }
  float ColWidth() const { return FColWidth; }
  void SetColWidth(float AValue) { FColWidth = AValue; }
  bool ColVisible() const { return FColVisible; }
  void SetColVisible(bool AValue) { FColVisible = AValue; }
  const QString& VisibleTempStr() const { return FVisibleTempStr; }
  void SetVisibleTempStr(const QString& AValue) { FVisibleTempStr = AValue; }
  // The column-settings element of the project file, none until found or made.
  std::shared_ptr<TKDXCN> KDX() const { return FKDX.lock(); }
  void SetKDX(const std::shared_ptr<TKDXCN>& AValue) { FKDX = AValue; }
  // The summary query over the engine's database, none while it is not open.
  TSQLiteStatement* View() const { return FView.get(); }
  // Replaces the query by one statement on the engine's database (closed without one).
  void SetDbCommand(const QString& ASql);

  // Drops every reference to a segment that is going away.
  void ForgetCluster(const TCluster* ACluster);
  // The name lookup is rebuilt at its next use (a segment was renamed).
  void ForgetLookup() { FLookupValid = false; }

private:
  // The object of a stored segment, made on first use.
  TCluster* StoredCluster(int ASegment) const;
  // Makes every stored segment an object, in the column's order, and drops the store.
  void Expand() const;
  // Calls AUse with the segment's object, or for a segment without one with a stand-in that
  // holds its name and rows: the calculation of ratios takes objects.
  template <typename F> void WithSegment(int ASegment, F AUse) const;
  // The object of a store segment, none while it has not been made.
  TCluster* StoreObject(int ASegment) const;
  // What "Others" held before, when it may serve (TakeReusableOthers): used up by FillOthers.
  struct TPreviousOthers {
    std::vector<int32_t> Segments;
    TRowList Rows;
  };
  // Gives "Others" the rows of the segments at positions of the initial order, in time order.
  void FillOthers(const std::vector<int32_t>& APositions, TPreviousOthers& APrevious);
  // Gathers the rows of the segments at the positions, as FillOthers gives them.
  void GatherOthers(const std::vector<int32_t>& APositions);
  // The rows "Others" holds, taken out of it, with the store segments they were filled from,
  // while the engine is in the generation of that fill; else none. The fill is forgotten.
  TPreviousOthers TakeReusableOthers();
  // Gives "Others" the previous rows without those of the segments it no longer takes, when it
  // takes no new ones and those rows lie in no segment it keeps: the rows of the kept segments,
  // in the same order.
  bool NarrowOthers(const std::vector<int32_t>& APositions, TPreviousOthers& APrevious);
  // The rows of the segment at a position of the initial order.
  std::span<const int32_t> RowsAt(int32_t APosition) const;
  // The rows of a store segment.
  std::span<const int32_t> RowsOfStored(int32_t ASegment) const;
  void BuildRangeClusters();
  // The index of the range (or the distinct number) the value falls in; none outside them.
  std::optional<std::size_t> SegmentOfValue(double AValue) const;
  void ApplyVisibleText();
  void SelectUnsorted();
  bool HasFilterSegments();
  void SelectClustersAuto(int AClustersNum, const std::vector<TParameter*>& ADateColumns,
                          TPreviousOthers& APreviousOthers);
  void CalcBestWorst();
  QString RangeBoundText(double AValue) const;
  void OpenSummaryQuery();

  TFinance* FFin;
  QString FName;
  mutable std::vector<std::unique_ptr<TCluster>> FClustersInitial;
  // A loaded text column's segments: the store, their order (positions to store segments), the
  // objects made so far by store segment, and the stand-in of the segments without one.
  mutable std::unique_ptr<TSegmentStore> FStore;
  mutable std::vector<int32_t> FStoreOrder;
  // Few of a store's segments ever get an object: a segment costs nothing until it does.
  mutable std::unordered_map<int32_t, std::unique_ptr<TCluster>> FStoreObjects;
  // Whether each store segment has an object: the many without one are told so at a glance.
  mutable std::vector<bool> FHasStoreObject;
  mutable std::unique_ptr<TCluster> FStandIn;
  // The store's figures are those of the engine's state during a recalculation, and after it as
  // long as the engine stays in the generation they were calculated in.
  bool FStoreFiguresFresh = false;
  std::optional<uint64_t> FStoreFiguresGeneration;
  std::vector<TCluster*> FClusters;
  std::vector<TCluster*> FClustersVisibleByUser;
  std::vector<TCluster*> FClustersVisibleDefault;
  std::unique_ptr<TCluster> FOthers;
  // What a store column's "Others" was last filled from: the store segments in order, in an
  // engine generation, giving the rows at an address. Widening the shown segments then takes
  // the rows of the newly shown ones out of those rows instead of gathering the rest anew.
  struct TOthersFill {
    uint64_t Generation = 0;
    std::vector<int32_t> Segments;
    const int32_t* Rows = nullptr;
    std::size_t RowCount = 0;
  };
  std::optional<TOthersFill> FOthersFill;
  TCluster* FEmptyCluster = nullptr;
  TCluster* FLastCluster = nullptr;
  std::vector<TParamProperty> FProperties;
  std::vector<double> FValues;
  std::vector<double> FValuesVertexes;
  std::vector<double> FManualVertex;
  std::optional<std::vector<TDateTime>> FDateTimes;
  std::weak_ptr<TKDXCN> FKDX;
  std::unique_ptr<TSQLiteStatement> FView;
  QString FVisibleTempStr;
  TCluster* FindSegment(const QString& AName, bool APreferExact) const;
  // Case-folded segment names to segments, the first segment of each name first; rebuilt after
  // the segments change.
  mutable QMultiHash<QString, TCluster*> FLookup;
  mutable bool FLookupValid = false;
  TParameterType FParameterType = TParameterType::ptString;
  TFieldType FFieldType = TFieldType::ftUnknown;
  TPeriodClustersType FPeriodClustersType = TPeriodClustersType::None;
  int32_t FIndexInDataSet = -1;
  int FBestIncreaseIndex = 0;
  int FWorstDecreaseIndex = 0;
  int FClustersCount = 0;
  float FColWidth = 0;
  bool FColVisible = true;
  bool FIsNormalized = false;
  bool FIsSearchFiltered = false;
  bool FIsStages = false;
  bool FIsDontSort = false;
  bool FIsVirtual = false;
};

template <typename Less> void TParameter::SortClustersInitial(Less ALess) {
  Expand();
  std::stable_sort(FClustersInitial.begin(), FClustersInitial.end(),
                   [&](const std::unique_ptr<TCluster>& a, const std::unique_ptr<TCluster>& b) {
                     return ALess(a.get(), b.get());
                   });
  FLookupValid = false;
}

// A virtual column of periods (months, week days, days, hours, weeks, total).
class TParameterPeriodClusters : public TParameter {
public:
  using TParameter::TParameter;
};

// The engine's "All dates" column: a ratio dated by it counts every row up to the period end.
class TParameterAllDates : public TParameter {
public:
  using TParameter::TParameter;
};
