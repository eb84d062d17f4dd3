#pragma once

// Custom ratios of a project.

#include "KDXElement.h"
#include "KdxTypes.h"

// One case of a conditional ratio: from ifValue on, the ratio is thenValue.
class TKDXif_ : public TxmlBase {
public:
  double ifValue = 0;
  double thenValue = 0;
  TEvaluation Evaluation = TEvaluation::None;

  OV_CLASS(TKDXif_, TxmlBase, OV_FIELD(ifValue), OV_FIELD(thenValue), OV_FIELD(Evaluation))
};

class TKDXCaseIF : public TKDXList<TKDXif_> {
public:
  OV_CLASS(TKDXCaseIF, TxmlList)
};

// A custom ratio, named.
class TKDXRatio : public TxmlBaseNamed {
public:
  TRatioType RatioType = TRatioType::Count;
  // The filter the ratio counts in.
  QString Filter;
  TRatioPeriod PeriodType = TRatioPeriod::Current;
  TDivideByType DividedBy = TDivideByType::None;
  QString DateParam;
  QString SumParam;
  QString SumParam2;
  // Unit shown after the value.
  QString Symbol;
  // How Ratio1 and Ratio2 combine.
  TRatioFunc Func = TRatioFunc::None;
  QString Ratio1;
  QString Ratio2;
  // Counts the distinct values of this column.
  QString UniqueByColumn;
  QString TextColumn;
  double Value1 = NoValueFloat;
  double Value2 = NoValueFloat;
  QString Plan;
  QString PlanRatio;
  TRatioScoringChange Scoring = TRatioScoringChange::None;
  bool Automatic = false;
  bool KanbanDefault = false;
  double Width = 0;
  // Another project and its ratio that this ratio shows.
  QString SubProject;
  QString SubProjectRatio;
  bool HideBars = false;
  QString ElementID;
  QString Color;

  const std::shared_ptr<TKDXCaseIF>& CaseIF() const { return FCaseIF; }
  void SetCaseIF(std::shared_ptr<TKDXCaseIF> value) { FCaseIF = std::move(value); }

  std::shared_ptr<TxmlBase> Clone() const override { return KdxCloneElement(*this); }

  OV_CLASS(TKDXRatio, TxmlBaseNamed, OV_PROP(CaseIF), OV_FIELD(RatioType), OV_FIELD(Filter),
           OV_FIELD(PeriodType), OV_FIELD(DividedBy), OV_FIELD(DateParam), OV_FIELD(SumParam),
           OV_FIELD(SumParam2), OV_FIELD(Symbol), OV_FIELD(Func), OV_FIELD(Ratio1),
           OV_FIELD(Ratio2), OV_FIELD(UniqueByColumn), OV_FIELD(TextColumn), OV_FIELD(Value1),
           OV_FIELD(Value2), OV_FIELD(Plan), OV_FIELD(PlanRatio), OV_FIELD(Scoring),
           OV_FIELD(Automatic), OV_FIELD(KanbanDefault), OV_FIELD(Width), OV_FIELD(SubProject),
           OV_FIELD(SubProjectRatio), OV_FIELD(HideBars), OV_FIELD(ElementID), OV_FIELD(Color))

private:
  std::shared_ptr<TKDXCaseIF> FCaseIF = std::make_shared<TKDXCaseIF>();
};

class TKDXCustomRatios : public TKDXList<TKDXRatio> {
public:
  bool AutoAdded = false;

  // Whether some ratio counts in the filter of that name.
  bool HasReferenceToFilter(const QString& filterName) const;
  // Whether some ratio combines the ratio of that name.
  bool HasReferenceToRatio(const QString& ratioName) const;
  void RenameFilter(const QString& oldName, const QString& newName);

  OV_CLASS(TKDXCustomRatios, TxmlList, OV_FIELD(AutoAdded))
};

// The name given to a new custom ratio: rouble signs become the Cyrillic letter er, and a name
// that starts with a digit gets "_" in front.
QString CorrectRatioName(const QString& name);
