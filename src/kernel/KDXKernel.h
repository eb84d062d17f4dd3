#pragma once

// The kernel settings of a project.

#include "KDXFilter.h"
#include "KDXPlan.h"
#include "KDXRatio.h"

class TKDXFormatSettings : public TxmlBase {
public:
  // The currency symbol shown with money values.
  QString CurrencyString;

  OV_CLASS(TKDXFormatSettings, TxmlBase, OV_FIELD(CurrencyString))
};

// Filters, custom ratios and plans.
class TKDXCode : public TxmlBase {
public:
  const std::shared_ptr<TKDXFilters>& Filters() const { return FFilters; }
  void SetFilters(std::shared_ptr<TKDXFilters> value) { FFilters = std::move(value); }
  const std::shared_ptr<TKDXCustomRatios>& CustomRatios() const { return FCustomRatios; }
  void SetCustomRatios(std::shared_ptr<TKDXCustomRatios> value) {
    FCustomRatios = std::move(value);
  }
  const std::shared_ptr<TKDXPlan>& Plan() const { return FPlan; }
  void SetPlan(std::shared_ptr<TKDXPlan> value) { FPlan = std::move(value); }
  const std::shared_ptr<TKDXPlans>& Plans() const { return FPlans; }
  void SetPlans(std::shared_ptr<TKDXPlans> value) { FPlans = std::move(value); }

  OV_CLASS(TKDXCode, TxmlBase, OV_PROP(Filters), OV_PROP(CustomRatios), OV_PROP(Plan),
           OV_PROP(Plans))

private:
  std::shared_ptr<TKDXFilters> FFilters = std::make_shared<TKDXFilters>();
  std::shared_ptr<TKDXCustomRatios> FCustomRatios = std::make_shared<TKDXCustomRatios>();
  std::shared_ptr<TKDXPlan> FPlan = std::make_shared<TKDXPlan>();
  std::shared_ptr<TKDXPlans> FPlans = std::make_shared<TKDXPlans>();
};

// The rating that scoring writes back into the CRM.
class TKDXRating : public TxmlBase {
public:
  TEntityType EntityType = TEntityType::None;
  TRatingType RatingType = TRatingType::None;

  // The CRM field code of the rating ("CORVEXSCORINGDEAL"); empty without an entity type.
  QString NameRating() const;
  // The field code of the rating's details ("CORVEXSCORINGDEALDETAILS").
  QString NameRatingDetails() const;

  OV_CLASS(TKDXRating, TxmlBase, OV_FIELD(EntityType), OV_FIELD(RatingType))
};

class TKDXKernel : public TxmlBase {
public:
  // The time and the money column.
  QString Time;
  QString Money;
  QString URL;
  // The column of the automatic filter.
  QString AutoFilter;
  // The automatic filter is still to be made.
  bool AutoFilterFirst = false;
  // The scoring filters are still to be made.
  bool ScoringFirst = false;
  double ScoringBaseProbability = 0;
  double ScoringBaseSum = 0;
  QString ScoringRatio;
  int32_t GridWidth = 0;

  const std::shared_ptr<TKDXFormatSettings>& FormatSettings() const { return FFormatSettings; }
  void SetFormatSettings(std::shared_ptr<TKDXFormatSettings> value) {
    FFormatSettings = std::move(value);
  }
  const std::shared_ptr<TKDXCode>& Code() const { return FCode; }
  void SetCode(std::shared_ptr<TKDXCode> value) { FCode = std::move(value); }
  const std::shared_ptr<TKDXRating>& Rating() const { return FRating; }
  void SetRating(std::shared_ptr<TKDXRating> value) { FRating = std::move(value); }

  OV_CLASS(TKDXKernel, TxmlBase, OV_PROP(FormatSettings), OV_PROP(Code), OV_PROP(Rating),
           OV_FIELD(Time), OV_FIELD(Money), OV_FIELD(URL), OV_FIELD(AutoFilter),
           OV_FIELD(AutoFilterFirst), OV_FIELD(ScoringFirst), OV_FIELD(ScoringBaseProbability),
           OV_FIELD(ScoringBaseSum), OV_FIELD(ScoringRatio), OV_FIELD(GridWidth))

private:
  std::shared_ptr<TKDXFormatSettings> FFormatSettings = std::make_shared<TKDXFormatSettings>();
  std::shared_ptr<TKDXCode> FCode = std::make_shared<TKDXCode>();
  std::shared_ptr<TKDXRating> FRating = std::make_shared<TKDXRating>();
};
