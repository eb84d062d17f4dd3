#pragma once

// Plans: planned values of ratios per segment.

#include "KDXElement.h"

// The planned values of one segment.
class TKDXRow : public TxmlBaseNamed {
public:
  double Value = 0;
  double Value2 = 0;
  double Value3 = 0;
  double Value4 = 0;
  double Value5 = 0;

  OV_CLASS(TKDXRow, TxmlBaseNamed, OV_FIELD(Value), OV_FIELD(Value2), OV_FIELD(Value3),
           OV_FIELD(Value4), OV_FIELD(Value5))
};

// The plan of one column: its rows, the default and the total value, the planned ratios.
class TKDXPlan : public TKDXList<TKDXRow> {
public:
  double Value = 0;
  double Total = 0;
  QString Ratio;
  QString Ratio2;
  QString Ratio3;
  QString Ratio4;
  QString Ratio5;
  QString Parameter;

  OV_CLASS(TKDXPlan, TxmlList, OV_FIELD(Value), OV_FIELD(Total), OV_FIELD(Ratio), OV_FIELD(Ratio2),
           OV_FIELD(Ratio3), OV_FIELD(Ratio4), OV_FIELD(Ratio5), OV_FIELD(Parameter))
};

// A planned ratio of a plan parameter.
class TKDXPlanRatio : public TxmlBaseNamed {
public:
  QString Index;

  OV_CLASS(TKDXPlanRatio, TxmlBaseNamed, OV_FIELD(Index))
};

class TKDXPlanRatios : public TKDXList<TKDXPlanRatio> {
public:
  OV_CLASS(TKDXPlanRatios, TxmlList)
};

// The planned value of a ratio, named after the ratio.
class TKDXPlanValue : public TxmlBaseNamed {
public:
  double Value = 0;

  OV_CLASS(TKDXPlanValue, TxmlBaseNamed, OV_FIELD(Value))
};

class TKDXPlanValues : public TKDXList<TKDXPlanValue> {
public:
  OV_CLASS(TKDXPlanValues, TxmlList)
};

// The planned values of one segment.
class TKDXPlanSegment : public TxmlBaseNamed {
public:
  const std::shared_ptr<TKDXPlanValues>& PlanValues() const { return FPlanValues; }
  void SetPlanValues(std::shared_ptr<TKDXPlanValues> value) { FPlanValues = std::move(value); }

  OV_CLASS(TKDXPlanSegment, TxmlBaseNamed, OV_PROP(PlanValues))

private:
  std::shared_ptr<TKDXPlanValues> FPlanValues = std::make_shared<TKDXPlanValues>();
};

class TKDXPlanSegments : public TKDXList<TKDXPlanSegment> {
public:
  OV_CLASS(TKDXPlanSegments, TxmlList)
};

// The plan of one column, named after it.
class TKDXPlanParam : public TxmlBaseNamed {
public:
  const std::shared_ptr<TKDXPlanRatios>& PlanRatios() const { return FPlanRatios; }
  void SetPlanRatios(std::shared_ptr<TKDXPlanRatios> value) { FPlanRatios = std::move(value); }
  const std::shared_ptr<TKDXPlanSegments>& PlanSegments() const { return FPlanSegments; }
  void SetPlanSegments(std::shared_ptr<TKDXPlanSegments> value) {
    FPlanSegments = std::move(value);
  }

  OV_CLASS(TKDXPlanParam, TxmlBaseNamed, OV_PROP(PlanRatios), OV_PROP(PlanSegments))

private:
  std::shared_ptr<TKDXPlanRatios> FPlanRatios = std::make_shared<TKDXPlanRatios>();
  std::shared_ptr<TKDXPlanSegments> FPlanSegments = std::make_shared<TKDXPlanSegments>();
};

class TKDXPlans : public TKDXList<TKDXPlanParam> {
public:
  OV_CLASS(TKDXPlans, TxmlList)
};
