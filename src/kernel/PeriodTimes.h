#pragma once

// Segments that are periods: a period of another segment, a segment with its own current and
// base period, and the segments of the engine's period columns.

#include "Cluster.h"

OV_ENUM(TTimeType, uint8_t, ttDefault, ttDay, ttWeek, ttMonth, ttYear, ttCurPeriod, ttBasePeriod,
        ttUser, ttBadDate)

// The current or the base period (PeriodType) of its owner segment.
class TPeriod : public TCluster {
public:
  using TCluster::TCluster;

  TCluster* Owner() const { return FOwner; }
  void SetOwner(TCluster* AValue) { FOwner = AValue; }

  TDateTime BeginDate() const override;
  TDateTime EndDate() const override;

private:
  TCluster* FOwner = nullptr;
};

// A segment with its own period and base period, and the rows of its base period.
class TPeriodTimes : public TPeriod {
public:
  using TPeriod::TPeriod;

  void Clear() override;
  TDateTime BeginDate() const override { return FBegin; }
  TDateTime EndDate() const override { return FEnd; }
  TDateTime BeginDateBase() const override { return FBeginBase; }
  TDateTime EndDateBase() const override { return FEndBase; }

  void SetPeriod(TDateTime ABegin, TDateTime AEnd) {
    FBegin = ABegin;
    FEnd = AEnd;
  }
  void SetBasePeriod(TDateTime ABegin, TDateTime AEnd) {
    FBeginBase = ABegin;
    FEndBase = AEnd;
  }
  TDateTime Begin() const { return FBegin; }
  TDateTime End() const { return FEnd; }
  TTimeType TimeType() const { return FTimeType; }
  void SetTimeType(TTimeType AValue) { FTimeType = AValue; }

  // The base period by the kind of period, and the rows of the whole data in it.
  void CalcBasePeriod();
  const TRowList& TimonsBase() const { return FTimonsBase; }

  // The begin moved back by one unit of the kind (a day, a week, a month, a year); 0 for other
  // kinds.
  TDateTime StepBack(TDateTime AValue) const;

private:
  TDateTime FBegin = 0;
  TDateTime FBeginBase = 0;
  TDateTime FEnd = 0;
  TDateTime FEndBase = 0;
  TTimeType FTimeType = TTimeType::ttDefault;
  TRowList FTimonsBase;
};

// A segment of a period column: a ratio over it splits the whole data by the ratio's dates.
// Its periods never reach outside the engine's current and base periods.
class TPeriodTimesSpecial : public TPeriodTimes {
public:
  using TPeriodTimes::TPeriodTimes;

  TDateTime BeginDate() const override;
  TDateTime EndDate() const override;
  TDateTime BeginDateBase() const override;
  TDateTime EndDateBase() const override;
};
