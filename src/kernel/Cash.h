#pragma once

// Accumulators of a ratio over a segment's rows, per period, kept so that further ratios of the
// same kind over the same segment reuse them, and the final value of a ratio made from them.

#include "KdxTypes.h"
#include "RatioRequest.h"
#include "StringColumn.h"
#include "ovDateTimeType.h"
#include "ovNoValue.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TCluster;
class TFilter;
class TFinance;
class TParameter;
class TRatio;
class TStringTable;

// The accumulation of one period.
class TCashPeriod {
public:
  // The column whose distinct cell texts are counted instead of rows, and the column whose
  // cell texts are joined; none for either. Read through ARow of Add.
  void SetColumns(const TStringColumn* AUnique, const TStringColumn* AText);
  void Clear();
  // Adds a row: AValue its number, ARow its row of the loaded table (read only with a
  // unique-count or a text column; a row outside the table reads as empty). AFirst for the
  // first row added. The no-value marker adds only to the count; with a unique-count column a
  // row whose text was seen before, or is empty, adds only to the maximum and the minimum.
  void Add(bool AFirst, double AValue, qsizetype ARow);
  // The same for a period bound to no unique-count and no text column.
  void AddPlain(bool AFirst, double AValue) {
    if (AFirst)
      FHasValue = false;
    ++FCount;
    if (AValue != NoValueFloat)
      AddValue(AValue, true);
  }
  void Assign(const TCashPeriod& ASource);
  // The value of a ratio type: count, sum, average, maximum or minimum; 0 for other types.
  double GetValue(TRatioType ARatioType) const;
  double GetAverage() const { return FCount > 0 ? FSum / FCount : 0; }

  int32_t Count() const { return FCount; }
  void SetCount(int32_t AValue) { FCount = AValue; }
  double Sum() const { return FSum; }
  void SetSum(double AValue) { FSum = AValue; }
  double Max() const { return FMax; }
  void SetMax(double AValue) { FMax = AValue; }
  double Min() const { return FMin; }
  void SetMin(double AValue) { FMin = AValue; }
  double Median() const { return FMedian; }
  void SetMedian(double AValue) { FMedian = AValue; }
  const QString& Text() const { return FText; }
  void SetText(const QString& AValue) { FText = AValue; }
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime AValue) { FDate = AValue; }
  TDateTime DateTo() const { return FDateTo; }
  void SetDateTo(TDateTime AValue) { FDateTo = AValue; }

private:
  // Whether the row's text in the unique-count column is new (and not empty); marks it seen.
  bool IsNewUnique(qsizetype ARow);
  // A number to the sum (when ANew) and to the maximum and the minimum.
  void AddValue(double AValue, bool ANew) {
    if (ANew)
      FSum += AValue;
    if (!FHasValue) {
      FMax = FMin = AValue;
      FHasValue = true;
    } else {
      if (FMax < AValue)
        FMax = AValue;
      if (FMin > AValue)
        FMin = AValue;
    }
  }

  double FMax = 0;
  double FMin = 0;
  double FMedian = 0;
  double FSum = 0;
  TDateTime FDate = 0;
  TDateTime FDateTo = 0;
  QString FText;
  const TStringColumn* FUnique = nullptr;
  const TStringColumn* FTextColumn = nullptr;
  // Distinct texts of the unique-count column seen: a flag per id of the column's values, and
  // the ids flagged, so that Clear resets only those.
  std::vector<uint8_t> FUniqueSeen;
  std::vector<TStringColumn::TId> FUniqueIds;
  int32_t FCount = 0;
  // Whether a value was added since the last Clear.
  bool FHasValue = false;
};

// The part of a request that decides an accumulation. Period, type, division and the final
// function are applied after it, so one accumulation serves them all.
struct TAccumulationKey {
  explicit TAccumulationKey(const TRatioRequest& ARequest);

  TRatioColumns Columns;
  const TFilter* OwnFilter;
  TRatioFunc Func;

  bool operator==(const TAccumulationKey&) const = default;
};

// The accumulators of one segment for one accumulation key, made in one generation of the
// engine's state: they serve a request only with the same segment, key and generation.
class TCash {
public:
  // Clears the accumulators; they serve no request.
  void Clear();
  // Remembers the request's key and binds the accumulators to its unique-count and text columns
  // of the loaded table; they serve no request until Filled.
  void Prepare(const TRatioRequest& ARequest, const TStringTable& ATable);
  // The accumulators hold the rows of the segment in the engine's generation.
  void Filled(const TCluster& ACluster, uint64_t AGeneration);
  // Whether the accumulation serves the request over the segment in the generation. A scoring
  // segment is accumulated anew each time.
  bool Serves(const TCluster& ACluster, const TRatioRequest& ARequest, uint64_t AGeneration) const;

  // The text and the unrounded value of a request from the accumulators: its operands combined
  // by its function, its plan and IF cases, or the change from the base to the current period.
  // ACluster is the segment operands and plans are taken over; none for a series point of a
  // ratio without operand ratios. AWantText false leaves the text empty where only the value is
  // needed. Operand ratios may refill these accumulators: what is needed of them is read first.
  QString GetValue(const TRatioRequest& ARequest, TCluster* ACluster, TCalculationContext& AContext,
                   double& AValue, bool AWantText);

  // The segment the accumulators serve; none when they serve no request.
  const TCluster* Cluster() const { return FCluster; }

  // Whole days of the current and of the base period accumulated, both ends counted.
  void SetPeriodDays(double ACurrent, double ABase) {
    FCurDays = ACurrent;
    FBaseDays = ABase;
  }
  // How often the accumulators were filled from rows: one pass over a segment's rows each.
  int64_t Accumulations() const { return FAccumulations; }
  void CountAccumulation() { ++FAccumulations; }

  TCashPeriod& CurPeriod() { return FCurPeriod; }
  TCashPeriod& BasePeriod() { return FBasePeriod; }
  TCashPeriod& CurPeriod2() { return FCurPeriod2; }
  TCashPeriod& BasePeriod2() { return FBasePeriod2; }

private:
  // The first or the second operand of the request; AStandard is its value from the
  // accumulators.
  double GetOperand(const TRatioRequest& ARequest, bool AFirst, double AStandard,
                    TCluster* ACluster, TCalculationContext& AContext) const;

  TCashPeriod FBasePeriod;
  TCashPeriod FCurPeriod;
  TCashPeriod FCurPeriod2;
  TCashPeriod FBasePeriod2;
  const TCluster* FCluster = nullptr;
  uint64_t FGeneration = 0;
  std::optional<TAccumulationKey> FKey;
  // Tells a filter gone from one made later at the same address.
  std::weak_ptr<TFilter> FOwnFilter;
  double FCurDays = 1;
  double FBaseDays = 1;
  int64_t FAccumulations = 0;
};
