#pragma once

// Filters: pass flags per row, built from the project's filter elements; the engine's period
// filters; the conditions of a filter.

#include "KdxTypes.h"
#include "nnNamed.h"
#include "ovDateTimeType.h"
#include "ovTypes.h"

#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

class TFinance;
class TKDXFilter;
class TParameter;
class TParamCondition;

// One byte per row, indexed by TTimon::Index: 1 passes.
using TPassFlags = std::vector<uint8_t>;

class TFilter : public TnnNamed {
public:
  using TnnNamed::TnnNamed;

  virtual bool IsApplicable() const { return true; }

  // The flags must be recomputed when the periods change.
  bool IsRealculateNeeded() const { return FIsTimeUsed; }
  // The row's current-period flag; false for a row beyond the flags.
  bool IsValid(const TTimon& ATimon) const { return IsValid(ATimon.Index); }
  bool IsValid(int32_t AIndex) const {
    return std::size_t(AIndex) < FFilter.size() && FFilter[std::size_t(AIndex)] != 0;
  }
  // The row's base-period flag (the current one for a filter without base flags); false for a
  // row beyond the flags.
  bool IsValidBase(int32_t AIndex) const {
    if (FFilterBase.empty())
      return IsValid(AIndex);
    return std::size_t(AIndex) < FFilterBase.size() && FFilterBase[std::size_t(AIndex)] != 0;
  }

  // Pass flags for the current and for the base period.
  TPassFlags& Filter() { return FFilter; }
  const TPassFlags& Filter() const { return FFilter; }
  TPassFlags& FilterBase() { return FFilterBase; }
  const TPassFlags& FilterBase() const { return FFilterBase; }
  // Drops both flag arrays.
  void ClearFlags();

  bool IsTimeUsed() const { return FIsTimeUsed; }
  void SetIsTimeUsed(bool AValue) { FIsTimeUsed = AValue; }
  bool IsTimeUsedAndReloadNeeded() const { return FIsTimeUsedAndReloadNeeded; }
  void SetIsTimeUsedAndReloadNeeded(bool AValue) { FIsTimeUsedAndReloadNeeded = AValue; }
  bool IsExclude() const { return FIsExclude; }
  void SetIsExclude(bool AValue) { FIsExclude = AValue; }
  // Its element of the project file; none once the element is gone.
  std::shared_ptr<TKDXFilter> KDXFilter() const { return FKDXFilter.lock(); }
  void SetKDXFilter(const std::shared_ptr<TKDXFilter>& AValue) { FKDXFilter = AValue; }
  // The columns its conditions name, and the date columns of its date ranges.
  std::vector<TParameter*>& Parameters() { return FParameters; }
  std::vector<TParameter*>& DateParams() { return FDateParams; }
  std::vector<std::shared_ptr<TParamCondition>>& ParamConditions() { return FParamConditions; }
  std::vector<int32_t>& FilterIndexes() { return FFilterIndexes; }

private:
  TPassFlags FFilter;
  TPassFlags FFilterBase;
  std::vector<int32_t> FFilterIndexes;
  std::vector<std::shared_ptr<TParamCondition>> FParamConditions;
  std::vector<TParameter*> FDateParams;
  std::vector<TParameter*> FParameters;
  std::weak_ptr<TKDXFilter> FKDXFilter;
  bool FIsTimeUsed = false;
  bool FIsExclude = false;
  bool FIsTimeUsedAndReloadNeeded = false;
};

// A condition of a filter on one column.
class TParamCondition : public TnnNamed {
public:
  using TnnNamed::TnnNamed;

  TCondition Condition() const { return FCondition; }
  void SetCondition(TCondition AValue) { FCondition = AValue; }
  const QVariant& Value() const { return FValue; }
  void SetValue(const QVariant& AValue) { FValue = AValue; }
  // Segment names, kept sorted.
  const QStringList& ClusterNames() const { return FClusterNames; }
  void SetClusterNames(QStringList AValue);
  TParameter* Parameter() const { return FParameter; }
  void SetParameter(TParameter* AValue) { FParameter = AValue; }
  TDateRange DateRange() const { return FDateRange; }
  void SetDateRange(TDateRange AValue) { FDateRange = AValue; }
  std::shared_ptr<TFilter> Filter() const { return FFilter.lock(); }
  void SetFilter(const std::shared_ptr<TFilter>& AValue) { FFilter = AValue; }

private:
  QVariant FValue;
  QStringList FClusterNames;
  TParameter* FParameter = nullptr;
  std::weak_ptr<TFilter> FFilter;
  TCondition FCondition = TCondition::None;
  TDateRange FDateRange = TDateRange::None;
};

// A filter on the dates of the time column ("Current period", "Base period").
class TFilterTime : public TFilter {
public:
  explicit TFilterTime(QString AName, TFinance* AFin = nullptr);

  // Whether the row's date in the time column lies in AFrom..ATo by whole days; false without
  // a time column. Raises for a row beyond the column's dates.
  bool IsInPeriod(const TTimon& ATimon, TDateTime AFrom, TDateTime ATo) const;

  TFinance* Fin() const { return FFin; }
  void SetFin(TFinance* AValue) { FFin = AValue; }
  TParameter* ParameterTime() const { return FParameterTime; }
  void SetParameterTime(TParameter* AValue) { FParameterTime = AValue; }

private:
  TParameter* FParameterTime = nullptr;
  TFinance* FFin;
};
