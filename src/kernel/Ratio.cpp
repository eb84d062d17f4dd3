/*
 * Holds one ratio's settings and derives its texts, row values and checks from them. Setters for
 * type, period, division and second value write the ratio's own field and also the bound element,
 * if there is one; apart from the type's, the matching getters read the element first and fall
 * back to the field. The checks, the description and the row filter use these getters, so a period
 * changed in the element reaches them directly.
 */
#include "Ratio.h"

#include "Filter.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "RatioRequest.h"
#include "ovConstants.h"

#include <cmath>

// The own fields are copied, not the element's values, so the copy answers with what is stored
// here. Func has no own field, and without an element the copy reports None.
std::shared_ptr<TRatio> TRatio::Clone() const {
  auto copy = std::make_shared<TRatio>(FFin);
  copy->SetName(Name());
  copy->FUserSumParameter = FUserSumParameter;
  copy->FUserDateParameter = FUserDateParameter;
  copy->FUserSumParameter2 = FUserSumParameter2;
  copy->FUserDateParameter2 = FUserDateParameter2;
  copy->FRatioType = FRatioType;
  copy->FRatioPeriod = FRatioPeriod;
  copy->FUserSumValue2 = FUserSumValue2;
  copy->FHasUserSumValue2 = FHasUserSumValue2;
  copy->FUserFilter = FUserFilter;
  copy->FUserSymbol = FUserSymbol;
  copy->FDividedBy = FDividedBy;
  copy->FRatio1 = FRatio1;
  copy->FRatio2 = FRatio2;
  copy->FUniqueByColumn = FUniqueByColumn;
  copy->FUserPlan = FUserPlan;
  copy->Controls = Controls;
  copy->Index = Index;
  copy->Valid = Valid;
  copy->FSubFinRatio = FSubFinRatio;
  return copy;
}

void TRatio::SetRatioType(TRatioType AValue) {
  FRatioType = AValue;
  if (const std::shared_ptr<TKDXRatio> element = KDX())
    element->RatioType = AValue;
}

TRatioPeriod TRatio::RatioPeriod() const {
  const std::shared_ptr<TKDXRatio> element = KDX();
  return element ? element->PeriodType : FRatioPeriod;
}

void TRatio::SetRatioPeriod(TRatioPeriod AValue) {
  FRatioPeriod = AValue;
  if (const std::shared_ptr<TKDXRatio> element = KDX())
    element->PeriodType = AValue;
}

TDivideByType TRatio::DividedBy() const {
  const std::shared_ptr<TKDXRatio> element = KDX();
  return element ? element->DividedBy : FDividedBy;
}

void TRatio::SetDividedBy(TDivideByType AValue) {
  FDividedBy = AValue;
  if (const std::shared_ptr<TKDXRatio> element = KDX())
    element->DividedBy = AValue;
}

TRatioFunc TRatio::Func() const {
  const std::shared_ptr<TKDXRatio> element = KDX();
  return element ? element->Func : TRatioFunc::None;
}

// Without an element the value is dropped, since no field of the ratio holds it.
void TRatio::SetFunc(TRatioFunc AValue) {
  if (const std::shared_ptr<TKDXRatio> element = KDX())
    element->Func = AValue;
}

double TRatio::UserSumValue2() const {
  const std::shared_ptr<TKDXRatio> element = KDX();
  return element ? element->Value2 : FUserSumValue2;
}

void TRatio::SetUserSumValue2(double AValue) {
  FUserSumValue2 = AValue;
  if (const std::shared_ptr<TKDXRatio> element = KDX())
    element->Value2 = AValue;
}

QString TRatio::GetUserSymbol() const {
  // A single space, the field's initial value, means no own symbol; an empty string counts as one
  // and is returned.
  if (FUserSymbol != QStringView(u" "))
    return FUserSymbol;
  if (FRatioType == TRatioType::Count)
    return GlobalStrings.PC;
  return FFin ? FFin->CurrencyString() : QString();
}

QString TRatio::GetDescriptionAuto(bool AEnglish) const {
  const TGlobalStrings& texts = AEnglish ? GlobalStringsEnglish : GlobalStrings;
  QString text;
  switch (FRatioType) {
  case TRatioType::Count:
    text = texts.Count;
    break;
  case TRatioType::Sum:
    text = texts.Sum;
    break;
  case TRatioType::Average:
    text = texts.Average;
    break;
  case TRatioType::Max:
    text = texts.Max;
    break;
  case TRatioType::Min:
    text = texts.Min;
    break;
  default:
    break;
  }
  // For a count or a sum the share wording replaces the type's text; other types keep theirs and
  // get a suffix.
  if (DividedBy() == TDivideByType::Allocation) {
    if (FRatioType == TRatioType::Count)
      text = texts.ShareCount;
    else if (FRatioType == TRatioType::Sum)
      text = texts.ShareSum;
    else
      text += QStringLiteral(", ") + texts.ComparedWithAll;
  }
  switch (RatioPeriod()) {
  case TRatioPeriod::Trend:
    text += texts.CommaChange;
    break;
  case TRatioPeriod::Base:
    text += QStringLiteral(", ") + texts.BasePeriod;
    break;
  default:
    break;
  }
  return text;
}

QString TRatio::GetNameEnglish() const {
  if (!FIsUserRatio && !FAutoFromUserRatio) {
    const QString description = GetDescriptionAuto(true);
    if (!description.isEmpty())
      return description;
  }
  return Name();
}

TParameter* TRatio::SumParameter() const {
  if (!FFin)
    return nullptr;
  return FUserSumParameter ? FUserSumParameter : FFin->ParameterMoney();
}

double TRatio::GetSum(const TTimon& ATimon) const {
  const TParameter* sum = SumParameter();
  if (!sum)
    return NoValueFloat;
  if (sum->ParameterType() != TParameterType::ptNumerical)
    throw Exception(QStringLiteral("Error: [GetSum] parameter ") + sum->Name() +
                    QStringLiteral(" is not Numeric type"));
  const std::vector<double>& values = sum->Values();
  // The test for a negative index comes first, because the cast would turn it into a huge number.
  // With 5 values, 0 to 4 pass and 5 throws.
  if (ATimon.Index < 0 || std::size_t(ATimon.Index) >= values.size())
    throw Exception(QStringLiteral("Error: [GetSum]) for Parameter %1 values count is %2, Index "
                                   "out of range: %3. All rows: %4. Ratio: %5")
                        .arg(sum->Name())
                        .arg(values.size())
                        .arg(ATimon.Index)
                        .arg(FFin->All().Timons().size())
                        .arg(Name()));
  return values[std::size_t(ATimon.Index)];
}

bool TRatio::IsFilterAllowed(const TTimon& ATimon) const {
  if (!FFin || !FFin->IsFilterAllowed(ATimon))
    return false;
  const std::shared_ptr<TFilter> filter = UserFilter();
  if (!filter)
    return true;
  // The base flags apply only when the filter depends on dates and the ratio looks at the base
  // period.
  const TPassFlags& flags = filter->IsTimeUsed() && RatioPeriod() == TRatioPeriod::Base
                                ? filter->FilterBase()
                                : filter->Filter();
  // A row beyond the flags counts as filtered out, and so does a negative index, which the cast
  // makes huge.
  return std::size_t(ATimon.Index) < flags.size() && flags[std::size_t(ATimon.Index)] != 0;
}

bool TRatio::IsRatioByRatio() const {
  return Ratio1() || Ratio2();
}

bool TRatio::IsTimeChanged() const {
  return TRatioRequest(*this).IsTimeChanged();
}

bool TRatio::IsValid() const {
  if (!FFin)
    return false;
  const TRatioPeriod period = RatioPeriod();
  // Text and Days need no amounts for the current period; in other periods they go through the
  // checks below like the rest.
  if ((FRatioType == TRatioType::Text || FRatioType == TRatioType::Days) &&
      period == TRatioPeriod::Current)
    return true;
  if (period != TRatioPeriod::Current && !FFin->IsComparePeriods())
    return false;
  // A count needs no amounts. Other types need the engine's money, an own sum column or a
  // function: a Sum with none of the three is invalid.
  return !(FRatioType != TRatioType::Count && !FFin->IsMoneyUsed() && !FUserSumParameter &&
           Func() == TRatioFunc::None);
}

bool TRatio::IsShowInControl(TRatioControl AControl) const {
  return IsValid() && Controls.Contains(AControl);
}

bool TRatio::IsCanWithoutName() const {
  const TRatioPeriod period = RatioPeriod();
  return FKanbanDefault ||
         (!FIsUserRatio && (period == TRatioPeriod::Current || period == TRatioPeriod::Trend) &&
          (FRatioType == TRatioType::Count || FRatioType == TRatioType::Sum));
}

int TRatio::IfCaseIndex(double AValue) const {
  const std::shared_ptr<TKDXRatio> element = KDX();
  // NaN is caught here because it fails every comparison below and would end up in the last case.
  if (!element || element->CaseIF()->IsEmpty() || std::isnan(AValue))
    return -1;
  const TKDXCaseIF& cases = *element->CaseIF();
  // The first match wins, so the order of the cases matters. With bounds 100, 50 and 0, the value
  // 70 skips 100 and stops at 50, index 1; -5 meets none and gets the last, index 2.
  for (int i = 0; i < cases.Count(); ++i) {
    if (cases.Item(i)->ifValue <= AValue)
      return i;
  }
  return cases.Count() - 1;
}

TEvaluation TRatio::GetEvaluation(double AValue) const {
  const int index = IfCaseIndex(AValue);
  return index < 0 ? TEvaluation::None : KDX()->CaseIF()->Item(index)->Evaluation;
}
