#pragma once

// The analysis engine of one loaded data set.

#include "Cash.h"
#include "Cluster.h"
#include "Filter.h"
#include "FormatSettings.h"
#include "KdxTypes.h"
#include "Parameter.h"
#include "Plan.h"
#include "Ratio.h"
#include "StringTable.h"
#include "ovSQLite.h"
#include "ovTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class TCellInfo;
class TCrossArr;
class ICrmScoringDocument;
class TGridArrayWrapper;
class TKDXFilter;
class TKDXKdxFile;
class TKDXKernel;
class TKDXRatio;
class TProject;
class TPropertiesArr;

// The result of loading an engine: loaded; options cancelled; load again (a data error was
// cancelled after the options were shown); rows ignored after a data error; the source changed
// and needs its connection dialog again; a data error cancelled; nothing loaded; the document
// has no data rows.
OV_ENUM(TFinStatus, uint8_t, FinOk, FinSettingsCancel, FinSettingsRepeat, FinPartDataErr,
        FinSrcChanged, FinDataErr, FinNone, FinFatal)

// A ratio listed under a name.
struct TNamedRatio {
  QString Name;
  std::shared_ptr<TRatio> Ratio;
};

// The engine holds the loaded table, its row objects, the columns with their segments, the
// ratios, filters, plan, periods, caches and a working database.
//
// Row objects live in one contiguous array in source order; a row's Index is its position
// there, and every per-row array of the kernel (column values and dates, filter flags) is
// indexed by it. Segments hold row indexes. The engine owns the whole-data segment, the scratch
// and search segments and the row objects; columns own their segments.
//
// Engines find each other (for sub-project ratios) through the process-wide list Finances(),
// used on the main thread only.
//
// State and figures. A figure (a ratio's value over a segment, TCluster::Evaluate) is made from
// the engine's state: rows, columns, the view's filter, the temporary filter and the user
// filters' flags, the current and the base period. Every operation here that changes that
// state counts a new generation (Generation), and a cache serves only the generation it was
// filled in, so no figure outlives the state it was made from and none needs a recalculation
// to become right. A calculation changes no state, so RecalculatePeriods runs the columns'
// passes over their segments side by side, each with caches of its own.
//
// Failures. RecalculatePeriods and the operations that run it (SetFilter, AddFilterTemp,
// AddFilter, DeleteFiltersFrom, UpdateCode, AddWeekParam) raise when it fails: a cancel as the
// EAbort it is, anything else as an Exception naming the pass. The engine is then stale: the
// filtered row list is empty and every calculation raises an Exception naming the failure,
// never a half-rebuilt figure, until a RecalculatePeriods succeeds or the engine is cleared.
// The counts stored in segments (TCluster::Count, Sum) are not figures: they keep what the
// last pass stored.
class TFinance {
public:
  using TOnShowSettingsEvent = std::function<bool(TFinance& AKernel)>;

  TFinance();
  TFinance(const TFinance&) = delete;
  TFinance& operator=(const TFinance&) = delete;
  ~TFinance();

  // Drops user ratios, user filters, the drill-down stack and the rows; with AClearInitialData
  // also the loaded table and every column.
  void Clear(bool AClearInitialData);
  // Empties the scratch text list.
  void Execute();
  QStringList& StrList() { return FStrList; }

  // --- Rows -----------------------------------------------------------------------------------

  const std::vector<TTimon>& Timons() const { return FTimons; }
  TTimon& Timon(int32_t AIndex) { return FTimons[std::size_t(AIndex)]; }
  const TTimon& Timon(int32_t AIndex) const { return FTimons[std::size_t(AIndex)]; }
  // Appends a row object with its Index set; references to rows do not survive it.
  TTimon& AddTimon();
  void ReserveTimons(std::size_t ACount) { FTimons.reserve(ACount); }
  // Appends ACount row objects with their Index set, for the caller to fill (in parallel if it
  // likes); references to rows do not survive it.
  std::span<TTimon> AddTimons(std::size_t ACount);
  // The scoring of the row object at AIndex: an empty one while that row has not been scored.
  const TScoring& RowScoring(int32_t AIndex) const;
  // The scoring of the row object at AIndex to fill in.
  TScoring& EditRowScoring(int32_t AIndex);
  // The scoring of the first row object of row ATableRow of the loaded table: an empty one while
  // that row has not been scored. Row objects are in time order, not in the table's.
  const TScoring& TableRowScoring(int32_t ATableRow) const;

  // The loaded table: row 0 the titles; a row object's Row indexes it.
  TStringTable& InitialData() { return FInitialData; }
  const TStringTable& InitialData() const { return FInitialData; }
  // The text of a row's cell in a column; empty for a column without source.
  QStringView CellText(const TTimon& ATimon, const TParameter& AParameter) const;

  // InitialData rows of the rows that pass the current filters.
  std::vector<int32_t>& InitialDataFiltered() { return FInitialDataFiltered; }
  const std::vector<int32_t>& InitialDataFiltered() const { return FInitialDataFiltered; }

  int32_t Cols() const { return FCols; }
  void SetCols(int32_t AValue) { FCols = AValue; }
  int32_t Rows() const { return FRows; }
  void SetRows(int32_t AValue) { FRows = AValue; }

  // --- Segments -------------------------------------------------------------------------------

  TCluster& All() const { return *FAll; }
  TCluster& ClusterTemp() const { return *FClusterTemp; }
  TCluster& SearchCluster() const { return *FSearchCluster; }
  // The drill-down stack; element 0 is always All.
  std::vector<TCluster*>& Filters() { return FFilters; }
  TCluster* BarCluster() const { return FBarCluster; }
  // Marks the segment's rows as bar rows (and no other row).
  void SetBarCluster(TCluster* AValue);
  // Drops every reference of the engine to a segment that is going away.
  void ForgetCluster(const TCluster* ACluster);

  // --- Columns --------------------------------------------------------------------------------

  // Every column: one per source column plus the virtual ones; owned.
  const std::vector<std::unique_ptr<TParameter>>& ParametersInitial() const {
    return FParametersInitial;
  }
  TParameter* AddParameterInitial(std::unique_ptr<TParameter> AParameter);
  // The analysed columns in display order.
  std::vector<TParameter*>& Parameters() { return FParameters; }
  const std::vector<TParameter*>& Parameters() const { return FParameters; }
  std::vector<TParameter*>& ParametersTimePossible() { return FParametersTimePossible; }
  std::vector<TParameter*>& ParametersSumPossible() { return FParametersSumPossible; }
  TParameterAllDates& ParameterAllDates() const { return *FParameterAllDates; }

  TParameter* ParameterMoney() const { return FParameterMoney; }
  void SetParameterMoney(TParameter* AValue);
  TParameter* ParameterTime() const { return FParameterTime; }
  void SetParameterTime(TParameter* AValue);
  TParameter* ParameterQuality() const { return FParameterQuality; }
  void SetParameterQuality(TParameter* AValue) { FParameterQuality = AValue; }
  int32_t MoneyIndex() const { return FMoneyIndex; }
  void SetMoneyIndex(int32_t AValue) { FMoneyIndex = AValue; }
  int32_t TimeIndex() const { return FTimeIndex; }
  void SetTimeIndex(int32_t AValue) { FTimeIndex = AValue; }
  bool IsTimeUsed() const { return FParameterTime != nullptr; }
  bool IsMoneyUsed() const { return FParameterMoney != nullptr; }

  // Exact (case-sensitive) name lookups; none when absent.
  TParameter* FindParameterFromInitial(const QString& AName) const;
  TParameter* FindParameterFromParameters(const QString& AName) const;
  TParameter* FindParameterFromAll(const QString& AName) const;

  // The field type of a column of the loaded table: AColumn + 2 when AColumnBase is 1, else
  // AColumn, among all columns; ftUnknown past their end.
  TFieldType TryParametersInitialType(int AColumn, int AColumnBase) const;

  // --- Column passes (run by the loader in this order, with the periods in between) ------------

  // Value ranges of numerical columns; date columns other than the time column leave the
  // analysed columns.
  void NormalizeParameters();
  // Every segment of every analysed column orders its rows by time (with a time column).
  void SortClustersByTime();
  // Multi-value columns get one segment per distinct value instead of one per cell text.
  void SplitMultipleValues();
  // Stage columns order their segments by the CRM status order: open, then won, then lost.
  void CalcStages(const std::map<QString, TStatusInfo>& AStatusesFunnel);
  // The segment of the empty text of each analysed column takes its display name.
  void NameEmptySegments();
  // Funnel columns: each shown stage also holds the rows of the later stages reached from it.
  void CalcFunnel(const std::map<QString, TStatusInfo>& AStatusesFunnel);

  // --- Ratios ---------------------------------------------------------------------------------

  // Every ratio offered: user ratios first, then the standard ratios.
  std::vector<std::shared_ptr<TRatio>>& Ratios() { return FRatios; }
  const std::vector<std::shared_ptr<TRatio>>& Ratios() const { return FRatios; }
  // The 30 standard ratios.
  const std::vector<std::shared_ptr<TRatio>>& RatiosHidden() const { return FRatiosHidden; }
  // Makes the 30 standard ratios with their roles, controls and change links.
  void CreateStandardRatios();
  // The first ratio named exactly so; none when absent.
  std::shared_ptr<TRatio> FindRatio(const QString& AName) const;
  // The undivided standard current-period ratio of the type.
  TRatio* RatioByType(TRatioType ARatioType) const;
  // A user ratio built from its element and put first; missing columns and filters are
  // warned of and left out. Raises when the ratio cannot be built (it is then not listed).
  std::shared_ptr<TRatio> AddCustomRatio(const std::shared_ptr<TKDXRatio>& AElement);
  // The user filters again (a new ratio may name a new filter), then the ratio.
  void AddRatioFromFullPivot(const std::shared_ptr<TKDXRatio>& AKDXRatio);
  // Rebuilds the plan and every user ratio from the project file, in element order, each
  // simple one followed by its change ratio. A ratio that fails is reported and left out.
  void ReadUserRatios();
  // Rebuilds the plan values from the project file.
  void ReadPlan();
  // Names with their ratios: every ratio by its name; with AAddProjName only the user's own,
  // as "project: name"; with AFromOtherFiles those of every other engine, so prefixed.
  void FillStringsWithRatios(std::vector<TNamedRatio>& AList, bool AFromOtherFiles,
                             bool AAddProjName) const;

  TRatio* RatioSum() const { return FRatioSum; }
  TRatio* RatioSumTrend() const { return FRatioSumTrend; }
  TRatio* RatioCount() const { return FRatioCount; }
  TRatio* RatioCountBase() const { return FRatioCountBase; }
  TRatio* RatioCountTrend() const { return FRatioCountTrend; }
  TRatio* RatioSumShareBase() const { return FRatioSumShareBase; }
  TRatio* RatioSumShareCur() const { return FRatioSumShareCur; }
  TRatio* RatioCountShareBase() const { return FRatioCountShareBase; }
  TRatio* RatioCountShareCur() const { return FRatioCountShareCur; }
  // The chosen default ratio, else the sum ratio with a money column, else the count ratio.
  TRatio* RatioDefault() const;
  void SetRatioDefault(const std::shared_ptr<TRatio>& AValue) { FRatioDefault = AValue; }
  // The ratio whose drill-down is being prepared.
  std::shared_ptr<TRatio> RatioTemp() const { return FRatioTemp.lock(); }
  void SetRatioTemp(const std::shared_ptr<TRatio>& AValue) { FRatioTemp = AValue; }
  bool HasUserRatios() const { return FHasUserRatios; }
  void SetHasUserRatios(bool AValue) { FHasUserRatios = AValue; }

  // --- Filters and plan -----------------------------------------------------------------------

  // One filter per filter element of the project (the first is always the filter "Filter"
  // without conditions), plus the temporary filter while there is one. Existing filters keep
  // their objects; only those that depend on dates are computed again.
  void ReadUserFilters();
  // Rebuilds filters, plan and user ratios after the project's filters, ratios or plan changed,
  // chooses the view's filter again and recalculates the periods.
  void UpdateCode();
  // The user filter named exactly so; none when absent.
  std::shared_ptr<TFilter> FindUserFilter(const QString& AName) const;
  // The temporary filter of a drill-down into ACluster (and ACluster2) for ARatio: the ratio's
  // own filter (completed by the view's) or the view's, the ratio's date column limited to the
  // current period, and the segments. Its element belongs to the engine, never to the project
  // file. The rows that pass it become the filtered row list.
  void AddFilterTemp(TCluster* ACluster, const std::shared_ptr<TRatio>& ARatio, TCluster* ACluster2,
                     bool AIsSearch);
  void FilterTempSet(TCluster* ACluster, const std::shared_ptr<TRatio>& ARatio, TCluster* ACluster2,
                     bool AIsSearch) {
    AddFilterTemp(ACluster, ARatio, ACluster2, AIsSearch);
  }
  // Drops the temporary filter (without recalculating).
  void RemoveFilterTemp();
  // The filters of the kernel's AutoFilter column, one per segment; the second view gets the
  // largest while AutoFilterFirst is set.
  void AddAutoFilter();
  // The drill-down stack: pushes a segment, or removes every segment from AFilterIndex up
  // (All stays); each recalculates the periods.
  void AddFilter(TCluster* AFilter);
  void DeleteFiltersFrom(int AFilterIndex);

  std::vector<std::shared_ptr<TFilter>>& UserFilters() { return FUserFilters; }
  // The view's filter: stored, named in the current view, then the periods are recalculated.
  const std::shared_ptr<TFilter>& Filter() const { return FFilter; }
  void SetFilter(const std::shared_ptr<TFilter>& AValue);
  const std::shared_ptr<TFilter>& FilterTemp() const { return FFilterTemp; }
  void SetFilterTemp(const std::shared_ptr<TFilter>& AValue) {
    FFilterTemp = AValue;
    StateChanged();
  }
  // The row passes the view's filter and the temporary filter.
  bool IsFilterAllowed(const TTimon& ATimon) const { return IsFilterAllowed(ATimon.Index); }
  bool IsFilterAllowed(int32_t AIndex) const {
    return (!FFilter || FFilter->IsValid(AIndex)) && (!FFilterTemp || FFilterTemp->IsValid(AIndex));
  }
  // The same over the base-period flags.
  bool IsFilterAllowedBase(int32_t AIndex) const {
    return (!FFilter || FFilter->IsValidBase(AIndex)) &&
           (!FFilterTemp || FFilterTemp->IsValidBase(AIndex));
  }
  TFilterTime& PeriodCurrent() const { return *FPeriodCurrent; }
  TFilterTime& PeriodBase() const { return *FPeriodBase; }
  bool IsDateFilters() const { return FIsDateFilters; }
  void SetIsDateFilters(bool AValue) { FIsDateFilters = AValue; }
  TPlan* Plan() const { return FPlan.get(); }
  void SetPlan(std::unique_ptr<TPlan> AValue) { FPlan = std::move(AValue); }

  // --- Periods --------------------------------------------------------------------------------

  TDateTime CurPeriodFrom() const { return FCurPeriodFrom; }
  void SetCurPeriodFrom(TDateTime AValue) {
    FCurPeriodFrom = AValue;
    StateChanged();
  }
  TDateTime CurPeriodTo() const { return FCurPeriodTo; }
  void SetCurPeriodTo(TDateTime AValue) {
    FCurPeriodTo = AValue;
    StateChanged();
  }
  TDateTime BasePeriodFrom() const { return FBasePeriodFrom; }
  void SetBasePeriodFrom(TDateTime AValue) {
    FBasePeriodFrom = AValue;
    StateChanged();
  }
  TDateTime BasePeriodTo() const { return FBasePeriodTo; }
  void SetBasePeriodTo(TDateTime AValue) {
    FBasePeriodTo = AValue;
    StateChanged();
  }
  // Stored only from 1975 on.
  TDateTime DateTimeMin() const { return FDateTimeMin; }
  void SetDateTimeMin(TDateTime AValue);
  // Stored only up to the end of next year.
  TDateTime DateTimeMax() const { return FDateTimeMax; }
  void SetDateTimeMax(TDateTime AValue);
  // The project's comparison of periods; false without a project file.
  bool IsComparePeriods() const;
  void SetIsComparePeriods(bool AValue);
  TEnumSet<TPeriodClustersType>& PeriodClusters() { return FPeriodClusters; }

  // Money and time columns named by the project file's kernel element, among the eligible ones.
  void UpdateTimeMoney();
  // The column of the list named by the alias (a field path turned into its title when the
  // data's aliases are paths), ignoring case; AIndex -1 when absent.
  bool FindParameterByAlias(const std::vector<TParameter*>& AList, const QString& AAlias,
                            int& AIndex) const;
  // The first non-zero time of All's rows in their order; 0 when none.
  TDateTime CalcFirstDay() const;
  // The current period over all the data, the base period of the same length before it, and
  // the standard period segments of the time column. Needs the time column and a row.
  void CreateTimePeriods();
  // Row periods, caches and the filtered row list; with AIsCalcClusters also every column's
  // segment counts and shown segments. Raises when it fails, and leaves the figures stale
  // (see the class comment).
  void RecalculatePeriods(bool AIsCalcClusters);
  // Switches a period column on (made or rebuilt, at position 1 of the analysed columns, and
  // returned) or off (left out of the analysed columns; none returned).
  TParameter* AddPeriodClusters(TPeriodClustersType APeriodClustersType);
  // A column of the week days, Monday first, holding the rows of each day; then the periods.
  void AddWeekParam();

  // --- Cells and tables -----------------------------------------------------------------------
  // The cell of a ratio over a segment: value and text; with compared periods the base value
  // (a count or sum scaled to the current period's length), the change and its grade. Segments
  // other than All raise the ratio's Max to their values.
  std::unique_ptr<TCellInfo> CreateCellInfo(TCluster& ACluster, TRatio& ARatio);
  // Fills the table of the column's shown segments and the total row of All against the ratios
  // shown in the quick table, with the current view's trigger. The column is left as it was.
  void GetRatiosTable(TParameter& AParameter, TPropertiesArr& ATable);
  // Fills the cross table of ARatio: the corner and a cell per column segment, then per row
  // segment its own cell and a cell per column segment over the rows both hold; each cell with
  // the cells of the ratios shown in cross tables. Each column takes part with its automatic
  // choice of up to the larger of its shown count and ClustersNumberInTables segments; the
  // columns are left as they were, and ATable.Columns() lists the column segments.
  void GetCrossTable(TCrossArr& ATable, TParameter& ACols, TParameter& ARows, TRatio& ARatio);
  // The search segment of the segments whose names hold the text (ignoring case), in the column
  // or in the first column that has any; its rows become the temporary filter. None when nothing
  // matches. An empty text detaches the search segment from its column.
  TCluster* SetSearchCluster(const QString& ASearch, TParameter* AParameter);

  // --- Scoring --------------------------------------------------------------------------------

  // Rates every row of All by the project's rating type: a probability, a forecast, an
  // evaluation and a class from the scoring filters (SCORING, the default), a points total with
  // its problems, next steps and done items (QUALITY), or the first filter passed (ABC), each
  // with its details. Filters whose weight is not positive are warned of and pass over the
  // rows. ARatio is not used.
  void CalcScoring(TRatio* ARatio);
  // The "Class" column, made or emptied, with a segment per class holding the rows of that mark.
  void FillScoringData();
  // The CRM document the rows came from, not owned; none for other data. Scoring takes the
  // rows' record ids and the funnel's statuses from it.
  const ICrmScoringDocument* CrmDocument() const { return FCrmDocument; }
  void SetCrmDocument(const ICrmScoringDocument* AValue) { FCrmDocument = AValue; }

  // --- Caches and database --------------------------------------------------------------------

  TCash& Cash() { return FCash; }
  TCash& CashAll() { return FCashAll; }
  // The cache of a segment: while the periods recalculate a column's segments, each segment's
  // own and one of All for the column; else CashAll for All, the cache a shown segment was left
  // by the last recalculation, and Cash for the others. A cache serves a request only in the
  // generation it was filled in.
  TCash& CashFor(const TCluster& ACluster);
  // Drops what the caches hold of the segment: its rows are about to change.
  void ForgetSegmentCash(const TCluster& ACluster);
  // Takes out the cache a shown segment was left by the last recalculation; none when it holds
  // none, or in a column pass.
  std::unique_ptr<TCash> TakeShownCash(const TCluster& ASegment);
  // Gives a shown segment back the cache taken from it, its rows again those the cache was
  // accumulated over; a cache it was given since stays.
  void PutBackShownCash(const TCluster& ASegment, std::unique_ptr<TCash> ACash);
  // Whether a cache outside the column passes holds figures of the segment; it is found by
  // address, so the segment may be gone.
  bool HoldsSegmentCash(const TCluster* ACluster) const;
  // Counts the changes of the state that figures are made from.
  uint64_t Generation() const { return FGeneration; }
  // A change of that state made through a mutable accessor (a row object, a column's values or
  // segments, a filter's flags): no figure made before it is read again.
  void StateChanged() { ++FGeneration; }
  // Raises when the figures are stale.
  void CheckFiguresReadable() const;
  // Opens the working database file (the previous one is closed).
  void SetDbConnectionString(const QString& ADataBase);
  TSQLiteConnection& Connection() { return FConnection; }
  const TSQLiteConnection& Connection() const { return FConnection; }

  // --- Project --------------------------------------------------------------------------------

  // The project file model and its kernel element; links are empty once they are gone.
  std::shared_ptr<TKDXKdxFile> KdxFile() const { return FKdxFile.lock(); }
  void SetKdxFile(const std::shared_ptr<TKDXKdxFile>& AValue) { FKdxFile = AValue; }
  std::shared_ptr<TKDXKernel> KDX() const { return FKDX.lock(); }
  void SetKDX(const std::shared_ptr<TKDXKernel>& AValue) { FKDX = AValue; }
  // Writes every analysed column's settings into the project file.
  void SaveToKDX();
  TProject* Project() const { return FProject; }
  void SetProject(TProject* AValue) { FProject = AValue; }
  const QString& ProjectName() const { return FProjectName; }
  void SetProjectName(const QString& AValue) { FProjectName = AValue; }
  // Engines whose ratios this engine uses, and engines that use this engine's ratios.
  std::vector<TFinance*>& SubFins() { return FSubFins; }
  std::vector<TFinance*>& UsedInFins() { return FUsedInFins; }
  // Links this engine to an engine whose ratio it uses (both directions, each once).
  void LinkSubFin(TFinance& ASubFin);

  // --- Settings and state ---------------------------------------------------------------------

  FormatSettings& FormatSet() { return FFormatSet; }
  const FormatSettings& FormatSet() const { return FFormatSet; }
  const QString& CurrencyString() const { return FFormatSet.CurrencyString; }
  void SetCurrencyString(const QString& AValue) { FFormatSet.CurrencyString = AValue; }
  // The loaded document's data, not owned; none when the engine was filled otherwise.
  const TGridArrayWrapper* DataWrapper() const { return FDataWrapper; }
  void SetDataWrapper(const TGridArrayWrapper* AValue) { FDataWrapper = AValue; }
  const THeaderData& HeaderData() const { return FHeaderData; }
  void SetHeaderData(const THeaderData& AValue) { FHeaderData = AValue; }
  int32_t DataBottomAuto() const { return FDataBottomAuto; }
  void SetDataBottomAuto(int32_t AValue) { FDataBottomAuto = AValue; }
  // Where the engine's warnings go (a column or filter the project names that the data lacks, a
  // custom ratio that cannot be built); without a receiver they are logged. Each text goes once
  // per load.
  using TOnWarningEvent = std::function<void(const QString& AText)>;
  void SetOnWarning(TOnWarningEvent AValue) { FOnWarning = std::move(AValue); }
  void Warn(const QString& AText);
  const TOnShowSettingsEvent& OnShowSettings() const { return FOnShowSettings; }
  void SetOnShowSettings(TOnShowSettingsEvent AValue) { FOnShowSettings = std::move(AValue); }
  bool IsBarsShare() const { return FIsBarsShare; }
  void SetIsBarsShare(bool AValue) { FIsBarsShare = AValue; }
  TBarsRatio BarsRatio() const { return FBarsRatio; }
  void SetBarsRatio(TBarsRatio AValue) { FBarsRatio = AValue; }
  TDurationType DurationType() const { return FDurationType; }
  void SetDurationType(TDurationType AValue) { FDurationType = AValue; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& AValue) { FFileName = AValue; }
  const QString& URL() const { return FURL; }
  void SetURL(const QString& AValue) { FURL = AValue; }
  std::vector<int32_t>& ColIndexes() { return FColIndexes; }
  bool IsTemplate() const { return FIsTemplate; }
  void SetIsTemplate(bool AValue) { FIsTemplate = AValue; }
  bool IsTutorialForm() const { return FIsTutorialForm; }
  void SetIsTutorialForm(bool AValue) { FIsTutorialForm = AValue; }
  bool IsTutorial() const { return FIsTutorial; }
  void SetIsTutorial(bool AValue) { FIsTutorial = AValue; }
  bool IsUpdating() const { return FIsUpdating; }
  void SetIsUpdating(bool AValue) { FIsUpdating = AValue; }
  bool IsLoading() const { return FIsLoading; }
  void SetIsLoading(bool AValue) { FIsLoading = AValue; }

  TReliabilityTypes ReliabilityTypes{TReliabilityType::rlHigh};
  TMarkTypes MarkTypes{TMarkType::mtGood, TMarkType::mtBad};
  TPriorityTypes PriorityTypes{TPriorityType::ptUrgent, TPriorityType::ptRecommended};

private:
  // Marks the figures stale when the filters of restored periods cannot be read.
  friend class TEnginePeriodsGuard;

  void ClearColumnsData();
  void RemoveUserRatios();
  // Fills the search segment from the matching segments of a column; none when none match.
  TCluster* SearchColumn(TParameter& AColumn, const QString& ASearch, const QString& ALowerSearch);
  void ResetSearch();
  void LinkSubProjectRatio(TRatio& ARatio, const TKDXRatio& AElement);
  // Widens DateTimeMin and DateTimeMax to the column's dates.
  void WidenDatesBy(const TParameter& ADateColumn);
  void AddChangeRatios();
  // The pass flags of one user filter from its element.
  void CalcUserFilter(TFilter& AFilter, TKDXFilter& AElement);
  void RebuildInitialDataFiltered();
  void InsertAnalysedColumn(TParameter& AColumn);
  void AddMonthSegments(TParameter& AColumn);
  void AddDaySegments(TParameter& AColumn);
  void AddWeekSegments(TParameter& AColumn);
  void UnlinkEngines();
  // Every analysed column's segment counts and shown segments; the columns side by side.
  void RecalculateColumns();
  // Calls AWork(0) ... AWork(ACount - 1). AInParallel: on the calling thread and on free threads
  // of the pool, each call in a pass of its own whose All cache starts from the engine's, so
  // that calculations over different segments run side by side; else one after the other.
  void ForEachInOwnPass(int ACount, bool AInParallel, const std::function<void(int)>& AWork);
  // In a pass: the segment's cache starts as the last recalculation left it, as it does outside
  // passes, so that figures accumulated there are not accumulated again.
  void StartPassFromShownCash(const TCluster& ASegment);
  // The cell CreateCellInfo makes, leaving the ratio's Max as it is.
  std::unique_ptr<TCellInfo> MakeCellInfo(TCluster& ACluster, TRatio& ARatio);
  // After a failed recalculation: empty filtered rows, and figures that raise naming ACause.
  void MarkStale(const QString& ACause);

  // Set while the destructor runs: segments going away need not be forgotten one by one.
  bool FDestroying = false;

  QStringList FStrList;
  TStringTable FInitialData;
  std::vector<TTimon> FTimons;
  // One per row object once a row is scored, none before: most loads are never scored.
  std::vector<TScoring> FRowScorings;
  // By row of the loaded table, its first row object, or -1; made with the scorings.
  std::vector<int32_t> FRowObjectOfTableRow;
  std::vector<int32_t> FInitialDataFiltered;
  std::vector<int32_t> FColIndexes;

  TDateTime FCurPeriodFrom = 0;
  TDateTime FCurPeriodTo = 0;
  TDateTime FBasePeriodFrom = 0;
  TDateTime FBasePeriodTo = 0;
  TDateTime FDateTimeMin = 0;
  TDateTime FDateTimeMax = 0;

  TCash FCash;
  TCash FCashAll;
  uint64_t FGeneration = 0;
  // Why the figures are stale; empty while they are readable.
  QString FStaleCause;
  // The caches of one column's pass over its segments: each segment's own, so that its counts,
  // shown segments and changes reuse one pass over its rows, and All's, started from the
  // engine's. A thread runs one column's pass at a time; the calculations of a pass touch no
  // other cache, so passes run side by side.
  using TSegmentCashes = std::unordered_map<const TCluster*, std::unique_ptr<TCash>>;
  struct TColumnCashes {
    TSegmentCashes Segments;
    TCash All;
  };
  // The caches of the shown segments as the last column passes left them: the standard ratios
  // that every board and table reads of them are accumulated there, in parallel.
  TSegmentCashes FShownCashes;
  // The column pass the calling thread runs for this engine; none outside one.
  TColumnCashes* ColumnPassOfThread() const;
  struct TColumnPass {
    const TFinance* Fin = nullptr;
    TColumnCashes* Cashes = nullptr;
  };
  static thread_local TColumnPass FThreadColumnPass;
  std::shared_ptr<TFilterTime> FPeriodCurrent;
  std::shared_ptr<TFilterTime> FPeriodBase;
  std::vector<std::shared_ptr<TFilter>> FUserFilters;
  std::shared_ptr<TFilter> FFilter;
  std::shared_ptr<TFilter> FFilterTemp;
  std::unique_ptr<TPlan> FPlan;
  // The element of the temporary filter: the engine's, never part of the project file.
  std::shared_ptr<TKDXFilter> FKDXFilterTemp;
  TOnWarningEvent FOnWarning;
  QSet<QString> FWarned;

  std::vector<std::shared_ptr<TRatio>> FRatios;
  std::vector<std::shared_ptr<TRatio>> FRatiosHidden;
  TRatio* FRatioSum = nullptr;
  TRatio* FRatioSumTrend = nullptr;
  TRatio* FRatioCount = nullptr;
  TRatio* FRatioCountBase = nullptr;
  TRatio* FRatioCountTrend = nullptr;
  TRatio* FRatioSumShareBase = nullptr;
  TRatio* FRatioSumShareCur = nullptr;
  TRatio* FRatioCountShareBase = nullptr;
  TRatio* FRatioCountShareCur = nullptr;
  std::weak_ptr<TRatio> FRatioDefault;
  std::weak_ptr<TRatio> FRatioTemp;

  std::unique_ptr<TCluster> FAll;
  std::unique_ptr<TCluster> FClusterTemp;
  std::unique_ptr<TCluster> FSearchCluster;
  std::vector<TCluster*> FFilters;
  TCluster* FBarCluster = nullptr;

  std::unique_ptr<TParameterAllDates> FParameterAllDates;
  std::vector<std::unique_ptr<TParameter>> FParametersInitial;
  std::vector<TParameter*> FParameters;
  std::vector<TParameter*> FParametersTimePossible;
  std::vector<TParameter*> FParametersSumPossible;
  TParameter* FParameterMoney = nullptr;
  TParameter* FParameterTime = nullptr;
  TParameter* FParameterQuality = nullptr;

  std::weak_ptr<TKDXKdxFile> FKdxFile;
  std::weak_ptr<TKDXKernel> FKDX;
  TProject* FProject = nullptr;
  const TGridArrayWrapper* FDataWrapper = nullptr;
  const ICrmScoringDocument* FCrmDocument = nullptr;
  QString FProjectName;
  std::vector<TFinance*> FSubFins;
  std::vector<TFinance*> FUsedInFins;

  TSQLiteConnection FConnection;
  FormatSettings FFormatSet;
  THeaderData FHeaderData;
  TOnShowSettingsEvent FOnShowSettings;
  QString FFileName;
  QString FURL;
  TEnumSet<TPeriodClustersType> FPeriodClusters;
  int32_t FMoneyIndex = -1;
  int32_t FTimeIndex = -1;
  int32_t FDataBottomAuto = -1;
  int32_t FCols = 0;
  int32_t FRows = 0;
  TBarsRatio FBarsRatio = TBarsRatio::brCount;
  TDurationType FDurationType = TDurationType::dtNotDuration;
  bool FIsBarsShare = true;
  bool FIsTemplate = false;
  bool FIsTutorialForm = false;
  bool FIsTutorial = false;
  bool FIsUpdating = false;
  bool FIsLoading = false;
  bool FIsDateFilters = false;
  bool FHasUserRatios = false;
};

// Every engine of the process, in order of creation (main thread only).
const std::vector<TFinance*>& Finances();

// The index of the first column (or filter) whose name equals AName ignoring case; -1 if none.
int IndexOfParameter(const std::vector<TParameter*>& AList, const QString& AName);
int IndexOfParameter(const std::vector<std::unique_ptr<TParameter>>& AList, const QString& AName);
int IndexOfFilter(const std::vector<std::shared_ptr<TFilter>>& AList, const QString& AName);

// Empties a column's segments: names, shown and user lists, every segment, "Others", values,
// boundaries; best and worst indexes to 0.
void ClearParameterSegments(TParameter& AParameter);
// Drops a column's statistics.
void ClearParameterProperties(TParameter& AParameter);
