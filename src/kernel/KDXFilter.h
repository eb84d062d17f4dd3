#pragma once

// Filters: named sets of conditions on columns, with their scoring.

#include "KDXElement.h"
#include "KdxTypes.h"

// A chosen segment of a condition.
class TKDXSegment : public TxmlBaseNamed {
public:
  OV_CLASS(TKDXSegment, TxmlBaseNamed)
};

class TKDXSegments : public TKDXList<TKDXSegment> {
public:
  OV_CLASS(TKDXSegments, TxmlList)
};

// A condition of a filter, named after the column it tests.
class TKDXParameter : public TxmlBaseNamed {
public:
  TCondition Condition = TCondition::None;
  TDateRange DateRange = TDateRange::None;
  TValueDate ValueDate = TValueDate::None;
  double Value = 0;
  QString ValueStr;
  bool Exclude = false;
  bool EmptyInclude = false;
  bool ORCondition = false;
  // Not stored: the segments are named exactly, as a drill-down names the one it goes into.
  bool ExactSegments = false;

  const std::shared_ptr<TKDXSegments>& Segments() const { return FSegments; }
  void SetSegments(std::shared_ptr<TKDXSegments> value) { FSegments = std::move(value); }

  // The condition says nothing: no condition, no date range, no segments, no flags.
  bool IsEmpty() const;

  std::shared_ptr<TxmlBase> Clone() const override { return KdxCloneElement(*this); }

  OV_CLASS(TKDXParameter, TxmlBaseNamed, OV_PROP(Segments), OV_FIELD(Condition),
           OV_FIELD(DateRange), OV_FIELD(ValueDate), OV_FIELD(Value), OV_FIELD(ValueStr),
           OV_FIELD(Exclude), OV_FIELD(EmptyInclude), OV_FIELD(ORCondition))

private:
  std::shared_ptr<TKDXSegments> FSegments = std::make_shared<TKDXSegments>();
};

class TKDXParameters : public TKDXList<TKDXParameter> {
public:
  OV_CLASS(TKDXParameters, TxmlList)
};

// A condition on the column that holds the one segment.
std::shared_ptr<TKDXParameter> NewSegmentCondition(const QString& AColumn, const QString& ASegment);

// The scoring of a filter: probabilities in percent.
class TKDXScoring : public TxmlBaseNamed {
public:
  bool Active = false;
  bool Base = false;
  double Probability = 0;
  double ProbabilityWeight = 0;
  double Sum = 0;
  double SumWeight = 0;
  TAim Aim = TAim::None;
  int32_t Points = 0;

  OV_CLASS(TKDXScoring, TxmlBaseNamed, OV_FIELD(Active), OV_FIELD(Base), OV_FIELD(Probability),
           OV_FIELD(ProbabilityWeight), OV_FIELD(Sum), OV_FIELD(SumWeight), OV_FIELD(Aim),
           OV_FIELD(Points))
};

class TKDXFilter : public TxmlBaseNamed {
public:
  // Made by the program, not by the user.
  bool AutoAdded = false;
  bool Exclude = false;
  // The filter this one extends.
  QString InheritsFilter;

  const std::shared_ptr<TKDXParameters>& Parameters() const { return FParameters; }
  void SetParameters(std::shared_ptr<TKDXParameters> value) { FParameters = std::move(value); }
  const std::shared_ptr<TKDXScoring>& Scoring() const { return FScoring; }
  void SetScoring(std::shared_ptr<TKDXScoring> value) { FScoring = std::move(value); }

  // Removes the conditions that say nothing.
  void DeleteEmptyParameters();

  std::shared_ptr<TxmlBase> Clone() const override { return KdxCloneElement(*this); }

  OV_CLASS(TKDXFilter, TxmlBaseNamed, OV_PROP(Parameters), OV_PROP(Scoring), OV_FIELD(AutoAdded),
           OV_FIELD(Exclude), OV_FIELD(InheritsFilter))

private:
  std::shared_ptr<TKDXParameters> FParameters = std::make_shared<TKDXParameters>();
  std::shared_ptr<TKDXScoring> FScoring = std::make_shared<TKDXScoring>();
};

class TKDXFilters : public TKDXList<TKDXFilter> {
public:
  OV_CLASS(TKDXFilters, TxmlList)
};
