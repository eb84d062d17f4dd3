#pragma once

// A segment of a column: the rows that hold one value, one value range or one period.

#include "KdxTypes.h"
#include "RatioRequest.h"
#include "ovDateTimeType.h"
#include "ovTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class TCash;
class TFinance;
class TParameter;
class TRatio;

// Rows of a segment: indexes into the engine's row objects (TTimon::Index).
using TRowList = std::vector<int32_t>;

// Advice attached to a segment by the workspace.
struct TAIInfo {
  QString Comment;
  QString Action;
};

// Adds a number of steps (days, weeks, months or years) to a date: the step of a chart series.
using TDateIncFunction = TDateTime (*)(TDateTime AValue, int ASteps);

class TCluster {
public:
  explicit TCluster(TFinance& AFin);
  TCluster(const TCluster&) = delete;
  TCluster& operator=(const TCluster&) = delete;
  virtual ~TCluster();

  TFinance& Fin() const { return *FFin; }

  const QString& Name() const { return FName; }
  void SetName(const QString& AValue);
  // The owning column; none for the whole-data segment.
  TParameter* Parameter() const { return FParameter; }
  void SetParameter(TParameter* AValue) { FParameter = AValue; }

  // The rows, in the segment's order. A segment may read another's list (the whole data's, when
  // it holds every row) until either of them changes its rows: the changed one copies it first.
  const TRowList& Timons() const { return FTimons ? *FTimons : NoRows; }
  void AddTimon(int32_t AIndex) { OwnTimons().push_back(AIndex); }
  void AddTimons(std::span<const int32_t> ARows) {
    TRowList& rows = OwnTimons();
    rows.insert(rows.end(), ARows.begin(), ARows.end());
  }
  void AddTimons(const TRowList& ARows) { AddTimons(std::span<const int32_t>(ARows)); }
  void SetTimons(TRowList ARows) { FTimons = std::make_shared<TRowList>(std::move(ARows)); }
  // The rows, moved out when no other segment reads them; the segment is left without rows.
  TRowList TakeTimons();
  // Replaces the rows, keeping the room already held.
  void AssignTimons(std::span<const int32_t> ARows);
  void ReserveTimons(std::size_t ACount) { OwnTimons().reserve(ACount); }
  // Empties the rows (the row objects stay with the engine).
  void ClearRows();
  // Reads ASource's rows, without a copy, until one of the two changes its rows.
  void ShareTimons(const TCluster& ASource) { FTimons = ASource.FTimons; }
  bool SharesTimonsWith(const TCluster& AOther) const {
    return FTimons && FTimons == AOther.FTimons;
  }
  // A segment of every row in the whole data's order reads the whole data's list.
  void ShareTimonsIfWhole();

  // Empties the rows, the stored count and sum and the chart caches; the engine's caches drop
  // their accumulations of the segment.
  virtual void Clear();
  void ClearCounts();

  // The current and the base period of the segment: the engine's by default.
  virtual TDateTime BeginDate() const;
  virtual TDateTime EndDate() const;
  virtual TDateTime BeginDateBase() const;
  virtual TDateTime EndDateBase() const;

  // Stored by UpdateCounts.
  int32_t Count() const { return FCount; }
  void SetCount(int32_t AValue) { FCount = AValue; }
  double Sum() const { return FSum; }
  void SetSum(double AValue) { FSum = AValue; }

  // The standard count over the segment, rounded; the standard sum, rounded half to even.
  int32_t GetCount();
  double GetSum();
  // Stores the sum (with a money column) and the count.
  void UpdateCounts();

  // Display texts of the stored count, of the sum in currency, of the share of the whole sum.
  QString strItemCount() const;
  QString strSum();
  QString strShare();
  // '+' when the trend of sum (or count) is above 1 or not a number, '-' below 1, else empty.
  QString strSign();

  // The current-period share of sum (with a money column) or of count, as a positive fraction.
  double CurrentShare();
  double ShareCashed() const;
  double ShareByCountCashed() const;

  // The text and the value of a request over the segment. Changes nothing: not the ratio, not
  // its element, not the engine, whose caches only keep accumulations. Raises when the
  // engine's figures are stale (see TFinance). AContext is the calculation the request is part
  // of: operand, division and sub-project ratios pass it on.
  TRatioValue Evaluate(const TRatioRequest& ARequest, TCalculationContext& AContext,
                       bool AWantText = true);
  TRatioValue Evaluate(const TRatioRequest& ARequest, bool AWantText = true);

  // Requests of the ratio as it stands. The value text and the value in AValue; AIsSeries: the
  // engine's period is narrowed to one chart point; ACacheAllowed: the accumulation may be
  // reused.
  QString CalculateRatio(const TRatio& ARatio, double& AValue, bool AIsSeries, bool ACacheAllowed);
  // The text; with ANumbers the value in the program's number format.
  QString CalculateRatio(const TRatio& ARatio, bool ANumbers);
  double CalculateRatioAsDouble(const TRatio& ARatio);
  // A current-period ratio's value over the base period; NaN, after a message, for a ratio of
  // another period.
  double CalculateRatioAsDoubleBase(const TRatio& ARatio);
  // The value text with its whole digits grouped by no-break spaces; divided, percent,
  // duration and very large values keep their formatted text, a Text ratio its text.
  QString CalculateSmart(const TRatio& ARatio, bool ACanCash);
  // "Medium", and with a money column the base-period share of sum.
  void Importance(double& AValue, QString& AText);

  // The bar of this segment within ACluster: the value of the rows both hold, and its percentage.
  void CalcBar(TCluster* ACluster, QString& AValueAsStr, TRatio* ARatio, double& AProcent);
  // Sum and count of the rows of chart point ATimeStep; false before a series was built.
  bool CalcPoint(TRatio& ARatio, int ATimeStep, double& ASum, int32_t& ACount) const;
  // The values of a ratio over the segment, one per chart point (a day, a week, a month or a
  // year; ABarType Auto chooses by the length of the ratio's period), appended to AValues with
  // the points' start dates to ADates; the first and the last point cover only the days that
  // lie in the period. Duration values are expressed in the engine's DurationType, which
  // AIsFirst chooses afresh. AClearCash empties the points' caches first; a series keeps the
  // accumulator of its ratio's period in the cache of each point, so that a series of the base
  // period completes the points of a current one. Returns the bar type used. The engine's
  // periods stay as they are, but while the flags of a filter that follow the periods are read
  // for a point. A segment without dated rows has no points.
  TBarType GetDatesSeries(const TRatio& ARatio, TBarType ABarType, std::vector<double>& AValues,
                          std::vector<TDateTime>& ADates, bool AIsFirst, bool AClearCash);
  // The same for a request: its period and division in place of the ratio's own.
  TBarType GetDatesSeries(const TRatioRequest& ARequest, TBarType ABarType,
                          std::vector<double>& AValues, std::vector<TDateTime>& ADates,
                          bool AIsFirst, bool AClearCash);
  // The label of the chart point starting on ADate: with a daily step the day's short name
  // before it, with a weekly step the week's last day and its number after it.
  QString DateLabel(TDateTime ADate, const QString& ADTFormat) const;
  // The header of chart point ATimeStep (ARatioPeriod chooses the current or the base series'
  // point) and, unless AExitAfterHeader, in AHint the lines of ARatio (bold) and of the engine's
  // other ratios over the point's period; with AIsComparison each with its change from the
  // point of the base series. Empty without such a point.
  QString FillHintNew(const TRatio* ARatio, TRatioPeriod ARatioPeriod,
                      std::vector<THintData>& AHint, int ATimeStep, const QString& ADTFormat,
                      bool AIsComparison, bool AExitAfterHeader);
  // The segment's name, and in AHint the lines of its row of the ratios table: the user ratios,
  // or the count, sum and average (of the base period for Base), with the changes for Trend.
  QString FillRateHint(std::vector<THintData>& AHint, TRatioPeriod ACurrentOrBase);
  // A line of the ratio's value (the base value for Base), with AIsComparison followed by its
  // change from the base period; APeriods those of a chart point, else the engine's.
  void AddHintLine(std::vector<THintData>& AHint, const TRatio& ARatio, bool ABold,
                   TRatioPeriod ARatioPeriod, bool AIsComparison,
                   const std::optional<TRatioPeriods>& APeriods = std::nullopt);
  // Good above a change of 10% of the default ratio, bad below -10%, else satisfactory.
  void Mark(TMarkType& AValue, QString& AText);
  // By the rows of both periods: high above 19, medium above 8, else low; the text with the
  // number of rows.
  void Reliability(TReliabilityType& AValue, QString& AText);

  // AResult receives the rows of this segment flagged as bar rows or cross rows.
  void Intersect(TCluster& AResult, TIntersectType AIntersectType) const;
  // Whether a row of the segment lies in the current period of one of the date columns.
  bool IsInclude(const std::vector<TParameter*>& ATimeParameters) const;
  // Names an unnamed segment, rebuilds the rows of the engine's period segments, stores counts.
  void RecalculatePeriods();
  // An unnamed segment is the column's segment of the empty text and is named so.
  void NameIfEmpty();
  // Orders the rows by time.
  void SortByTime();

  // The display name: the column name for a check mark, "Not" and the column name for a box.
  QString NameExt() const;
  // Name and column: "name (column)".
  QString GetCaption() const;
  // The matching segment of the engine of a sub-project ratio (its whole for the whole), none
  // when there is none.
  TCluster* GetSubCluster(const TRatio& ARatio) const;
  // A user period's trend ratios are not valid.
  bool IsTrendInvalid(int ATrend) const;

  bool TrendInvalid() const { return FTrendInvalid; }
  void SetTrendInvalid(bool AValue) { FTrendInvalid = AValue; }
  TPeriodType PeriodType() const { return FPeriodType; }
  void SetPeriodType(TPeriodType AValue) { FPeriodType = AValue; }
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime AValue) { FDate = AValue; }
  TDateTime Date2() const { return FDate2; }
  void SetDate2(TDateTime AValue) { FDate2 = AValue; }
  bool IsScoring() const { return FIsScoring; }
  void SetIsScoring(bool AValue) { FIsScoring = AValue; }

  // Chart series (start, step and one cache per point).
  TDateTime BeginDateSeries() const;
  void SetBeginDateSeries(TDateTime AValue);
  TDateIncFunction DateIncFunction() const;
  void SetDateIncFunction(TDateIncFunction AValue);
  // The kind of the last series' step; Auto before one.
  TBarType SeriesStep() const;
  std::vector<std::unique_ptr<TCash>>& CashSeries();

  int32_t AlterOrder() const { return FAlterOrder; }
  void SetAlterOrder(int32_t AValue) { FAlterOrder = AValue; }

  // Kept for the workspace.
  bool OkValue() const;
  void SetOkValue(bool AValue);
  bool IsCombined() const;
  void SetIsCombined(bool AValue);
  int32_t RowNo() const;
  void SetRowNo(int32_t AValue);
  QString AlterColor() const;
  void SetAlterColor(const QString& AValue);
  double TagValue() const;
  void SetTagValue(double AValue);
  const TAIInfo* AIInfo() const;
  void SetAIInfo(std::unique_ptr<TAIInfo> AValue);
  TRowList& Rows();

private:
  // Divides stored segments' shares by the whole data's value as a division does.
  friend class TSegmentFigures;

  // The rows to split and accumulate for a request, and their accumulation into the cache.
  void Accumulate(const TRatioRequest& ARequest, TCash& ACash) const;
  // The text and the unrounded value: a division divides by the unrounded whole.
  QString EvaluateUnrounded(const TRatioRequest& ARequest, TCalculationContext& AContext,
                            double& AValue, bool AWantText);

  // What charts and the workspace keep: made on first use, so that the segments of columns
  // of many distinct values stay small.
  struct TExtras;
  TExtras& Extras();

  TFinance* FFin;
  TParameter* FParameter = nullptr;
  QString FName;
  // Whether the rows are a list no other segment reads, which a change may alter in place.
  bool OwnsTimons() const { return FTimons && FTimons.use_count() == 1; }
  // That list, copied first from the one read with others (made for a segment without rows).
  TRowList& OwnTimons() {
    if (OwnsTimons()) [[likely]]
      return *FTimons;
    return UnshareTimons();
  }
  TRowList& UnshareTimons();
  inline static const TRowList NoRows{};

  // None for a segment without rows.
  std::shared_ptr<TRowList> FTimons;
  double FSum = 0;
  TDateTime FDate = 0;
  TDateTime FDate2 = 0;
  std::unique_ptr<TExtras> FExtras;
  int32_t FCount = 0;
  int32_t FAlterOrder = 0;
  TPeriodType FPeriodType = TPeriodType::ptDefault;
  bool FTrendInvalid = false;
  bool FIsScoring = false;
};

// Orders segments by their TagValue, the largest first (with ASmallestFirst the smallest), and
// those without a number last; equal values keep their order.
void SortClustersByTagValue(std::vector<TCluster*>& AList, bool ASmallestFirst);
