/*
 * Each rename settles a free name, writes it on the element and then rewrites every stored
 * reference it looks after. References are plain strings compared whole, so the old name is copied
 * before the element changes and serves as the search key. Ratios take a longer route than the
 * rest, because a reference may also name their change ratio. All edits land in the session's
 * copy.
 */
#include "EditorRenames.h"

#include "ovConstants.h"

namespace {

// The new name of a reference to a ratio: the ratio itself or the change ratio the engine
// makes of it (its name followed by ", change", in the running language or in English).
void FollowRatio(QString& AReference, const QString& AOld, const QString& ANew) {
  // The match is exact and case sensitive: renaming "Margin" leaves a reference to "Margin2"
  // alone.
  if (AReference == AOld) {
    AReference = ANew;
    return;
  }
  // The suffix that matched is put back, so a reference keeps the language it was written in: with
  // the English suffix, "Margin, change" becomes "Yield, change" even when the program runs in
  // another language.
  for (const QString* suffix : {&GlobalStrings.CommaChange, &GlobalStringsEnglish.CommaChange})
    if (AReference == AOld + *suffix) {
      AReference = ANew + *suffix;
      return;
    }
}

template <typename List>
void FollowRatioNames(List& AList, const QString& AOld, const QString& ANew) {
  for (auto& item : AList.All())
    FollowRatio(item.Name, AOld, ANew);
}

void FollowRatioInViews(TKDXViews& AViews, const QString& AOld, const QString& ANew) {
  for (TKDXView& view : AViews.All()) {
    FollowRatio(view.ChartRatio, AOld, ANew);
    FollowRatio(view.ScoringRatio, AOld, ANew);
    FollowRatioNames(*view.ChartRatios(), AOld, ANew);
    FollowRatioNames(*view.RatioViews(), AOld, ANew);
    FollowRatio(view.Trigger()->Ratio, AOld, ANew);
    FollowRatio(view.CrossTable()->Ratios, AOld, ANew);
  }
}

// Works on text alone, so it can run after the ratio already carries its new name. The loop
// includes the renamed ratio itself.
void FollowRatioEverywhere(TEditorSession& ASession, const QString& AOld, const QString& ANew) {
  for (TKDXRatio& ratio : ASession.Ratios().All()) {
    FollowRatio(ratio.Ratio1, AOld, ANew);
    FollowRatio(ratio.Ratio2, AOld, ANew);
  }
  FollowRatio(ASession.ScoringRatio, AOld, ANew);
  // The plan element is optional; without one this step is passed over.
  if (const std::shared_ptr<TKDXPlan>& plan = ASession.Code().Plan())
    for (QString* name : {&plan->Ratio, &plan->Ratio2, &plan->Ratio3, &plan->Ratio4, &plan->Ratio5})
      FollowRatio(*name, AOld, ANew);
  FollowRatioInViews(ASession.Views(), AOld, ANew);
}

// For names without a change variant: filters, plan figures and views.
void Follow(QString& AReference, const QString& AOld, const QString& ANew) {
  if (AReference == AOld)
    AReference = ANew;
}

} // namespace

bool RenameFilter(TEditorSession& ASession, int AIndex, const std::optional<QString>& AAnswer) {
  TKDXFilters& filters = ASession.Filters();
  if (AIndex < 0 || AIndex >= filters.Count() || !AAnswer)
    return false;
  TKDXFilter& filter = *filters.Elements(AIndex);
  // A copy, not a reference: the assignment to filter.Name would otherwise change the search key
  // too.
  const QString oldName = filter.Name;
  if (*AAnswer == oldName)
    return false;
  const QString newName = FreeNameBeside(filters, filter, *AAnswer);
  filter.Name = newName;
  ASession.Ratios().RenameFilter(oldName, newName);
  for (TKDXFilter& other : filters.All())
    Follow(other.InheritsFilter, oldName, newName);
  for (TKDXView& view : ASession.Views().All())
    Follow(view.Filter, oldName, newName);
  return true;
}

bool RenameRatio(TEditorSession& ASession, int AIndex, const QString& AName) {
  TKDXCustomRatios& ratios = ASession.Ratios();
  if (AIndex < 0 || AIndex >= ratios.Count())
    return false;
  TKDXRatio& ratio = *ratios.Elements(AIndex);
  const QString oldName = ratio.Name;
  // An empty name is let through as it is. Made free, it would turn into "2" as soon as another
  // ratio has no name.
  const QString newName = AName.isEmpty() ? AName : FreeNameBeside(ratios, ratio, AName);
  // Compared after the name is made free: a ratio "Margin2" given "Margin", which another ratio
  // has, comes back as "Margin2" and counts as unchanged.
  if (newName == oldName)
    return false;
  ratio.Name = newName;
  // Nothing names a ratio without a name, and a ratio losing its name leaves no name to follow.
  if (!oldName.isEmpty() && !newName.isEmpty())
    FollowRatioEverywhere(ASession, oldName, newName);
  return true;
}

bool RenamePlanFigure(TEditorSession& ASession, TKDXPlanParam& APlan, int AColumn,
                      const std::optional<QString>& AAnswer) {
  TKDXPlanRatios& figures = *APlan.PlanRatios();
  // Column 0 gives -1 here and is turned away by the range check.
  const int index = AColumn - 1;
  if (index < 0 || index >= figures.Count() || !AAnswer)
    return false;
  TKDXPlanRatio& figure = *figures.Elements(index);
  const QString oldName = figure.Name;
  if (*AAnswer == oldName)
    return false;
  const QString newName = FreeNameBeside(figures, figure, *AAnswer);
  figure.Name = newName;
  for (TKDXPlanSegment& segment : APlan.PlanSegments()->All())
    for (TKDXPlanValue& value : segment.PlanValues()->All())
      Follow(value.Name, oldName, newName);
  // Figure names are free only within their own plan, so a ratio on another plan may use the same
  // text for a different figure and must keep it.
  for (TKDXRatio& ratio : ASession.Ratios().All())
    if (ratio.Plan == APlan.Name)
      Follow(ratio.PlanRatio, oldName, newName);
  return true;
}

bool RenameView(TEditorSession& ASession, int AIndex, const QString& AName) {
  TKDXViews& views = ASession.Views();
  if (AIndex < 0 || AIndex >= views.Count())
    return false;
  TKDXView& view = *views.Elements(AIndex);
  // WorkingView finds this view by its name, so a renamed one would no longer be found.
  if (view.Name == WorkingViewName())
    return false;
  const QString oldName = view.Name;
  const QString newName = FreeNameBeside(views, view, AName);
  if (newName == oldName)
    return false;
  view.Name = newName;
  Follow(views.ActiveView, oldName, newName);
  return true;
}
