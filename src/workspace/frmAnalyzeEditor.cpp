// The analysis frame's way into the editor of filters, ratios, plans and views.

#include "frmAnalyze.h"

#include "EditorEngine.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Project.h"
#include "Ratio.h"
#include "fmFiltersRatiosPlan.h"

#include <QScopeGuard>

void TFrameAnalyze::OpenFiltersRatios(bool AViewsPage, const TRatio* AColorIFs) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  TfmFiltersRatiosPlan& editor = FiltersRatiosPlanEditor(window());
  editor.FillFromKDX(*FProject->KdxFile(), fin);
  // The condition row is chosen after FillFromKDX, so that it refers to the rows of this project.
  editor.SetParameterIndex(ConditionRowOfColumn(fin, SelectedParam()));
  if (AViewsPage)
    editor.ShowPage(TEditorPage::Views);
  std::optional<TEditorReplaced> replaced;
  {
    // While the editor is open the flag makes DrawChart return at once. The guard clears it even
    // on an exception, and the block ends before ApplyEditedCode so that its refresh can draw
    // again.
    fin.SetIsUpdating(true);
    const auto updated = qScopeGuard([&fin] { fin.SetIsUpdating(false); });
    const std::shared_ptr<TKDXRatio> element = AColorIFs ? AColorIFs->KDX() : nullptr;
    replaced = editor.Execute(element.get());
  }
  // An empty result means there is nothing to apply, so the project isn't marked for saving.
  if (replaced)
    ApplyEditedCode();
}

void TFrameAnalyze::ApplyEditedCode() {
  SetNeedSave(true);
  TFinance& fin = FProject->Fin();
  TKDXKdxFile& kdxFile = *FProject->KdxFile();
  // The frame's state goes into the working view; the filter stays the one the editor left.
  const std::shared_ptr<TKDXView> working = kdxFile.View();
  const QString filter = working->Filter;
  SaveView(working.get());
  working->Filter = filter;
  // UpdateCode replaces the ratio objects, so the names are kept and the plain pointers cleared
  // before it runs; otherwise they would dangle.
  const QString ratio = FState.Ratio ? FState.Ratio->Name() : QString();
  const QString scoringRatio = FState.RatioScoring ? FState.RatioScoring->Name() : QString();
  FState.Ratio = nullptr;
  FState.RatioScoring = nullptr;
  const std::shared_ptr<TKDXRating> rating =
      kdxFile.Kernel() ? kdxFile.Kernel()->Rating() : nullptr;
  EngineRebuilt();
  const bool rebuilt = RunEngineOperation([&] {
    fin.UpdateCode();
    if (rating && rating->RatingType != TRatingType::None)
      fin.CalcScoring(nullptr);
  });
  // The user ratios are made anew: the state names them again.
  const std::shared_ptr<TRatio> shown = fin.FindRatio(ratio);
  // If the shown ratio was renamed or deleted, the frame falls back to Sum when money is used and
  // to Count otherwise. A scoring ratio that isn't found stays null.
  FState.Ratio = shown ? shown.get()
                       : fin.RatioByType(fin.IsMoneyUsed() ? TRatioType::Sum : TRatioType::Count);
  if (const std::shared_ptr<TRatio> scoring = fin.FindRatio(scoringRatio))
    FState.RatioScoring = scoring.get();
  FillFilterList();
  if (rebuilt)
    RefreshAll();
}
