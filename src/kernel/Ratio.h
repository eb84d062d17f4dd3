#pragma once

// A key figure computed per segment.

#include "KdxTypes.h"
#include "nnNamed.h"
#include "ovTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class TFilter;
class TFinance;
class TKDXRatio;
class TKDXif_;
class TParameter;
struct TTimon;

// A custom ratio keeps its element of the project file; the element's period, division,
// function and second value win over the ratio's own. Links to other ratios, to filters and to
// the element are weak: they read empty once their target is gone.
class TRatio : public TnnNamed {
public:
  TRatio() = default;
  explicit TRatio(TFinance* AFin) : FFin(AFin) {}

  // A copy bound to no element: columns, type, period, operands, filter, symbol, division,
  // controls, index, validity and sub-project ratio.
  std::shared_ptr<TRatio> Clone() const;

  TFinance* Fin() const { return FFin; }
  void SetFin(TFinance* AValue) { FFin = AValue; }

  // The custom-ratio element, none for standard ratios.
  std::shared_ptr<TKDXRatio> KDX() const { return FKDX.lock(); }
  void SetKDX(const std::shared_ptr<TKDXRatio>& AValue) { FKDX = AValue; }

  TRatioType RatioType() const { return FRatioType; }
  void SetRatioType(TRatioType AValue);
  TRatioPeriod RatioPeriod() const;
  void SetRatioPeriod(TRatioPeriod AValue);
  TDivideByType DividedBy() const;
  void SetDividedBy(TDivideByType AValue);
  TRatioFunc Func() const;
  void SetFunc(TRatioFunc AValue);
  double UserSumValue2() const;
  void SetUserSumValue2(double AValue);

  // The unit symbol: the own one, else "pc" for a count and the engine's currency otherwise.
  QString GetUserSymbol() const;
  const QString& UserSymbol() const { return FUserSymbol; }
  void SetUserSymbol(const QString& AValue) { FUserSymbol = AValue; }
  // The description made of type, division and period, in English or translated.
  QString GetDescriptionAuto(bool AEnglish) const;
  // The English description of a standard ratio, else the name.
  QString GetNameEnglish() const;

  // The row's number in the ratio's sum column; the no-value marker without one.
  double GetSum(const TTimon& ATimon) const;
  // The own sum column, else the engine's money column.
  TParameter* SumParameter() const;
  // The row passes the engine filter and the ratio's own filter.
  bool IsFilterAllowed(const TTimon& ATimon) const;
  bool IsRatioByRatio() const;
  // An own date column is set, or the own filter depends on dates.
  bool IsTimeChanged() const;
  bool IsValid() const;
  bool IsShowInControl(TRatioControl AControl) const;
  bool IsCanWithoutName() const;
  // The index of the IF case that applies to AValue: the first whose bound is at most AValue,
  // else the last; -1 without cases and for a value that is not a number.
  int IfCaseIndex(double AValue) const;
  // The grade of the IF case that applies to AValue; None without one.
  TEvaluation GetEvaluation(double AValue) const;

  // --- Columns, filter and operands -------------------------------------------------------

  TParameter* UserSumParameter() const { return FUserSumParameter; }
  void SetUserSumParameter(TParameter* AValue) { FUserSumParameter = AValue; }
  TParameter* UserDateParameter() const { return FUserDateParameter; }
  void SetUserDateParameter(TParameter* AValue) { FUserDateParameter = AValue; }
  TParameter* UserSumParameter2() const { return FUserSumParameter2; }
  void SetUserSumParameter2(TParameter* AValue) { FUserSumParameter2 = AValue; }
  TParameter* UserDateParameter2() const { return FUserDateParameter2; }
  void SetUserDateParameter2(TParameter* AValue) { FUserDateParameter2 = AValue; }
  TParameter* UniqueByColumn() const { return FUniqueByColumn; }
  void SetUniqueByColumn(TParameter* AValue) { FUniqueByColumn = AValue; }
  TParameter* UserPlan() const { return FUserPlan; }
  void SetUserPlan(TParameter* AValue) { FUserPlan = AValue; }
  TParameter* TextColumn() const { return FTextColumn; }
  void SetTextColumn(TParameter* AValue) { FTextColumn = AValue; }
  std::shared_ptr<TFilter> UserFilter() const { return FUserFilter.lock(); }
  void SetUserFilter(const std::shared_ptr<TFilter>& AValue) { FUserFilter = AValue; }
  std::shared_ptr<TRatio> Ratio1() const { return FRatio1.lock(); }
  void SetRatio1(const std::shared_ptr<TRatio>& AValue) { FRatio1 = AValue; }
  std::shared_ptr<TRatio> Ratio2() const { return FRatio2.lock(); }
  void SetRatio2(const std::shared_ptr<TRatio>& AValue) { FRatio2 = AValue; }
  std::shared_ptr<TRatio> ChangeRatio() const { return FChangeRatio.lock(); }
  void SetChangeRatio(const std::shared_ptr<TRatio>& AValue) { FChangeRatio = AValue; }
  // The ratio of another engine that this ratio shows.
  std::shared_ptr<TRatio> SubFinRatio() const { return FSubFinRatio.lock(); }
  void SetSubFinRatio(const std::shared_ptr<TRatio>& AValue) { FSubFinRatio = AValue; }
  bool HasUserSumValue2() const { return FHasUserSumValue2; }
  void SetHasUserSumValue2(bool AValue) { FHasUserSumValue2 = AValue; }

  // --- Flags and bookkeeping ------------------------------------------------------------------

  bool IsUserRatio() const { return FIsUserRatio; }
  void SetIsUserRatio(bool AValue) { FIsUserRatio = AValue; }
  bool AutoFromUserRatio() const { return FAutoFromUserRatio; }
  void SetAutoFromUserRatio(bool AValue) { FAutoFromUserRatio = AValue; }
  bool IsStandard() const { return FIsStandard; }
  void SetIsStandard(bool AValue) { FIsStandard = AValue; }
  bool KanbanDefault() const { return FKanbanDefault; }
  void SetKanbanDefault(bool AValue) { FKanbanDefault = AValue; }
  double Max() const { return FMax; }
  void SetMax(double AValue) { FMax = AValue; }
  double MaxInClusters() const { return FMaxInClusters; }
  void SetMaxInClusters(double AValue) { FMaxInClusters = AValue; }
  int32_t WidthInRatio() const { return FWidthInRatio; }
  void SetWidthInRatio(int32_t AValue) { FWidthInRatio = AValue; }
  int32_t SortInRatio() const { return FSortInRatio; }
  void SetSortInRatio(int32_t AValue) { FSortInRatio = AValue; }

  // Where the ratio is shown.
  TRatioControls Controls;
  // Position among the engine's ratios.
  int32_t Index = 0;
  // Kept for the engine.
  bool Valid = false;

private:
  TFinance* FFin = nullptr;
  std::weak_ptr<TKDXRatio> FKDX;
  TParameter* FUserSumParameter = nullptr;
  TParameter* FUserDateParameter = nullptr;
  TParameter* FUserSumParameter2 = nullptr;
  TParameter* FUserDateParameter2 = nullptr;
  TParameter* FUniqueByColumn = nullptr;
  TParameter* FUserPlan = nullptr;
  TParameter* FTextColumn = nullptr;
  std::weak_ptr<TFilter> FUserFilter;
  std::weak_ptr<TRatio> FRatio1;
  std::weak_ptr<TRatio> FRatio2;
  std::weak_ptr<TRatio> FChangeRatio;
  std::weak_ptr<TRatio> FSubFinRatio;
  QString FUserSymbol = QStringLiteral(" ");
  double FUserSumValue2 = NoValueFloat;
  double FMax = NoValueFloat;
  double FMaxInClusters = 0;
  int32_t FWidthInRatio = 0;
  int32_t FSortInRatio = 0;
  TRatioType FRatioType = TRatioType::Count;
  TRatioPeriod FRatioPeriod = TRatioPeriod::Current;
  TDivideByType FDividedBy = TDivideByType::None;
  bool FHasUserSumValue2 = false;
  bool FIsUserRatio = false;
  bool FAutoFromUserRatio = false;
  bool FIsStandard = false;
  bool FKanbanDefault = false;
};
