/*
 * Chooses the ratios the menus offer and writes the picked one into a project's code as a custom
 * ratio. Both choice lists pass through IsChartRatio, and they hold raw pointers to ratios the
 * engine shares, so they should not outlive those. AddSegmentRatio and AddLinkedRatio both start
 * from InsertCustomRatio and then fill in the ratio it returns; the segment one also finds or
 * makes the filter it needs.
 */
#include "RatioMenus.h"

#include "Cluster.h"
#include "EditorSession.h"
#include "KDXFilter.h"
#include "KDXKernel.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"

namespace {

// Whether AFilter holds just the one condition: ASegment of its column.
bool IsSegmentFilter(const TKDXFilter& AFilter, const QString& AColumn, const QString& ASegment) {
  // A filter that excludes, inherits or holds a second condition may pick other rows even though
  // it names the segment, so any of these rules out its reuse.
  const TKDXParameters& conditions = *AFilter.Parameters();
  if (AFilter.Exclude || !AFilter.InheritsFilter.isEmpty() || conditions.Count() != 1)
    return false;
  const TKDXParameter& condition = *conditions.Item(0);
  const TKDXSegments& segments = *condition.Segments();
  return condition.Name == AColumn && condition.Condition == TCondition::None &&
         !condition.Exclude && segments.Count() == 1 && segments.Item(0)->Name == ASegment;
}

// The name of the filter that holds the segment: the one named like it, or a new one.
QString SegmentFilterName(TKDXFilters& AFilters, const QString& AColumn, const QString& ASegment) {
  // A filter that bears the segment's name but holds something else is left untouched, since other
  // ratios may use it; the segment then gets a new filter under a free name.
  if (const TKDXFilter* named = AFilters.GetByName(ASegment))
    if (IsSegmentFilter(*named, AColumn, ASegment))
      return ASegment;
  auto filter = std::make_shared<TKDXFilter>();
  filter->Name = FreeName(AFilters, ASegment);
  filter->Parameters()->Add(NewSegmentCondition(AColumn, ASegment));
  AFilters.Add(filter);
  // FreeName may have altered the name, so the filter's own name is returned and not ASegment.
  return filter->Name;
}

// The name is corrected before it is made free; the other way round, the correction could bring
// back a name already taken. The list and the caller share the ratio, so fields set after the
// insertion reach the project.
std::shared_ptr<TKDXRatio> InsertCustomRatio(TKDXCode& ACode, const QString& AName) {
  TKDXCustomRatios& ratios = *ACode.CustomRatios();
  auto ratio = std::make_shared<TKDXRatio>();
  ratio->Name = FreeName(ratios, CorrectRatioName(AName));
  ratios.Insert(0, ratio);
  return ratio;
}

} // namespace

bool IsChartRatio(const TRatio& ARatio) {
  // A share of Count or Sum passes, a share of any other ratio type does not; ratios that are not
  // divided as a share are not affected by this test.
  const bool shareOfOther = ARatio.DividedBy() == TDivideByType::Share &&
                            ARatio.RatioType() != TRatioType::Count &&
                            ARatio.RatioType() != TRatioType::Sum;
  return ARatio.IsValid() && ARatio.RatioPeriod() == TRatioPeriod::Current && !ARatio.UserPlan() &&
         !shareOfOther;
}

std::vector<TRatio*> ChartRatioChoices(const TFinance& AFin) {
  std::vector<TRatio*> choices;
  for (const std::shared_ptr<TRatio>& ratio : AFin.Ratios())
    if (IsChartRatio(*ratio))
      choices.push_back(ratio.get());
  return choices;
}

std::vector<TRatio*> SegmentRatioChoices(const TFinance& AFin) {
  std::vector<TRatio*> choices;
  for (const std::shared_ptr<TRatio>& ratio : AFin.RatiosHidden())
    if (!ratio->IsUserRatio() && IsChartRatio(*ratio))
      choices.push_back(ratio.get());
  return choices;
}

// Segments are compared by address, not by name, so an ordinary segment that happens to be called
// "Others" is still accepted. The null test on the column must precede the call to Others().
bool CanAddSegmentRatio(const TFinance& AFin, const TCluster& ASegment) {
  const TParameter* column = ASegment.Parameter();
  return &ASegment != &AFin.All() && column && &ASegment != &column->Others();
}

// Segment "Moscow" and ratio "Profit" give "Moscow, Profit" before correction. Only an allocation
// is carried over, as a share; with any other division the new ratio keeps its default. Callers
// should ask CanAddSegmentRatio first: without a column the filter condition would get an empty
// column name.
std::shared_ptr<TKDXRatio> AddSegmentRatio(TKDXCode& ACode, const TCluster& ASegment,
                                           const TRatio& ARatio) {
  const QString column = ASegment.Parameter() ? ASegment.Parameter()->Name() : QString();
  std::shared_ptr<TKDXRatio> ratio =
      InsertCustomRatio(ACode, ASegment.Name() + QStringLiteral(", ") + ARatio.Name());
  ratio->RatioType = ARatio.RatioType();
  if (ARatio.DividedBy() == TDivideByType::Allocation)
    ratio->DividedBy = TDivideByType::Share;
  ratio->Filter = SegmentFilterName(*ACode.Filters(), column, ASegment.Name());
  return ratio;
}

// The link is kept as two names, so it holds the project and the ratio by text and not by pointer.
// Document "Deals.kdx" and ratio "Profit" give the name "Deals.kdx: Profit" before correction.
std::shared_ptr<TKDXRatio> AddLinkedRatio(TKDXCode& ACode, const QString& ADocumentName,
                                          const QString& ASubProject, const QString& ARatioName) {
  std::shared_ptr<TKDXRatio> ratio =
      InsertCustomRatio(ACode, ADocumentName + QStringLiteral(": ") + ARatioName);
  ratio->SubProject = ASubProject;
  ratio->SubProjectRatio = ARatioName;
  return ratio;
}

// Only the ending is tested, in any letter case, so "DEALS.KDX" passes; the disk is not consulted.
bool IsLinkableProjectName(const QString& AProjectName) {
  return AProjectName.endsWith(QStringLiteral(".kdx"), Qt::CaseInsensitive);
}
