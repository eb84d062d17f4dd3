#pragma once

// Accumulators of a ratio over a segment's rows, per period, kept so that further ratios of the
// same kind over the same segment reuse them.

#include "KdxTypes.h"
#include "ovDateTimeType.h"

#include <QString>
#include <cstdint>
#include <memory>

class TCluster;
class TFilter;
class TFinance;
class TParameter;
class TRatio;

// The accumulation of one period.
class TCashPeriod {
public:
  void Clear();
  // Adds a row's value; AFirst for the first row added. The no-value marker adds only the count.
  void Add(bool AFirst, double AValue);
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
  double FMax = 0;
  double FMin = 0;
  double FMedian = 0;
  double FSum = 0;
  TDateTime FDate = 0;
  TDateTime FDateTo = 0;
  QString FText;
  int32_t FCount = 0;
  // Whether a value was added since the last Clear.
  bool FHasValue = false;
};

// The accumulators of one segment for one kind of ratio (same columns, filter and function).
class TCash {
public:
  // Clears the accumulators; valid for no segment.
  void Clear();
  // Remembers the columns, filter and function of the ratio.
  void Prepare(const TRatio& ARatio);
  // Whether the accumulation serves the ratio over the segment: the same segment, columns,
  // filter, function and unique-count column. A division is applied after the accumulation, so
  // a divided ratio reuses it too.
  bool IsCashValid(const TCluster* ACluster, const TRatio& ARatio) const;

  const TCluster* Cluster() const { return FCluster; }
  void SetCluster(const TCluster* AValue) { FCluster = AValue; }

  TCashPeriod& CurPeriod() { return FCurPeriod; }
  TCashPeriod& BasePeriod() { return FBasePeriod; }
  TCashPeriod& CurPeriod2() { return FCurPeriod2; }
  TCashPeriod& BasePeriod2() { return FBasePeriod2; }

private:
  TCashPeriod FBasePeriod;
  TCashPeriod FCurPeriod;
  TCashPeriod FCurPeriod2;
  TCashPeriod FBasePeriod2;
  const TCluster* FCluster = nullptr;
  const TParameter* FUserSumParameter = nullptr;
  const TParameter* FUserDateParameter = nullptr;
  const TParameter* FUserParameter2 = nullptr;
  const TParameter* FUniqueByColumn = nullptr;
  const TParameter* FUserDateParameter2 = nullptr;
  std::weak_ptr<TFilter> FUserFilter;
  TRatioFunc FFunc = TRatioFunc::None;
};
