/*
 * Captures how a ratio is to be evaluated: the constructor reads the ratio's getters once, and
 * each With method changes one field in a copy, leaving the original request as it was.
 */
#include "RatioRequest.h"

#include "Filter.h"
#include "Ratio.h"

// The ratio is held by a plain pointer and must outlive the request. The text column is taken only
// for Text ratios, so it can't make the columns of other types compare unequal.
TRatioRequest::TRatioRequest(const TRatio& ARatio)
    : Ratio(&ARatio), Period(ARatio.RatioPeriod()), Division(ARatio.DividedBy()),
      Func(ARatio.Func()),
      OwnFilter(ARatio.UserFilter()), Columns{ARatio.SumParameter(),
                                              ARatio.UserDateParameter(),
                                              ARatio.UserSumParameter2(),
                                              ARatio.UserDateParameter2(),
                                              ARatio.UniqueByColumn(),
                                              ARatio.RatioType() == TRatioType::Text
                                                  ? ARatio.TextColumn()
                                                  : nullptr} {}

TRatioRequest TRatioRequest::WithPeriod(TRatioPeriod AValue) const {
  TRatioRequest request = *this;
  request.Period = AValue;
  return request;
}

TRatioRequest TRatioRequest::WithDivision(TDivideByType AValue) const {
  TRatioRequest request = *this;
  request.Division = AValue;
  return request;
}

TRatioRequest TRatioRequest::WithOwnFilter(std::shared_ptr<TFilter> AValue) const {
  TRatioRequest request = *this;
  request.OwnFilter = std::move(AValue);
  return request;
}

// Asks the request's filter, not the ratio's, so WithOwnFilter can change the answer.
bool TRatioRequest::IsTimeChanged() const {
  return Columns.Date || (OwnFilter && OwnFilter->IsTimeUsed());
}
