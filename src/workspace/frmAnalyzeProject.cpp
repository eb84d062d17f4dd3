// The analysis frame's operations on its project as a whole: rebuilding the engine, editing the
// source and the options, reloading, saving, the compared periods, rating and scoring filters.

#include "frmAnalyze.h"

#include "ChartStyle.h"
#include "Cluster.h"
#include "FinanceUpdate.h"
#include "KDXFilter.h"
#include "KDXKdxFile.h"
#include "KDXKernel.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "ProjectOptions.h"
#include "Ratio.h"
#include "dmMain.h"
#include "ovConstants.h"
#include "ovDataSourceTypes.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovFunctions.h"
#include "ovSettings.h"
#include "ovTranslate.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {

// Rating points of a filter made from a segment and from a whole column.
constexpr int32_t SegmentRatingPoints = 7;
constexpr int32_t ColumnRatingPoints = 5;
// The weight of the probability of a scoring filter made from a segment.
constexpr double SegmentProbabilityWeight = 40;

QString SegmentCannotBeFilter() {
  return TranslateText(QStringLiteral("Total and Others cannot be added: no filter can name them."));
}

// The segment a filter can name: one of a column's own, neither Total nor "Others".
bool IsNamedSegment(const TCluster& ASegment) {
  // Total and Others are recognised by address, not by name, so a real segment that happens to be
  // called the same still passes. A segment without a column is refused too.
  const TParameter* column = ASegment.Parameter();
  return column && &ASegment != &ASegment.Fin().All() && &column->Others() != &ASegment;
}

// The period ends on or after the day it starts; times of day do not count.
bool EndsOnOrAfterItsStart(const TPeriodRange& APeriod) {
  // From 1 May 18:00 to 1 May 09:00 passes, since both fall on the same date; from 2 May to 1 May
  // does not.
  return DateOf(APeriod.FromDate) <= DateOf(APeriod.ToDate);
}

} // namespace

// --- Engine and source --------------------------------------------------------------------------

bool TFrameAnalyze::UpdateFinanceFromDocument(bool AShowSettings) {
  if (!FProject)
    return false;
  // The engine's segments and ratios go with the rebuild.
  ClearFigures();
  // These pointers lead into the engine's present columns and ratios. They are dropped before the
  // rebuild, so that nothing drawn during or after it can follow a dead one.
  FState.Selection.Reset();
  FState.RatiosParam = nullptr;
  FState.Ratio = nullptr;
  FState.RatioScoring = nullptr;
  // Stays false if the operation breaks off before the assignment, so a failed load leaves the
  // frame without a new board.
  bool loaded = false;
  RunEngineOperation([&] {
    // The helper receives the load and the source dialog as functions. The dialog works on the
    // first document, so there must be one when it is called.
    loaded = UpdateFinanceWithSourceRepeat(
        [&] { return FProject->UpdateFinance(AShowSettings); },
        [this] { return EditSourceDialog(FProject->Documents().front(), true); });
  });
  if (loaded) {
    CreateBoard();
    ShowLoadedProject();
  }
  return loaded;
}

// A source without a dialog counts as accepted and gives true, a cancelled dialog gives false.
// Both set the project's NoIniForm; an accepted dialog leaves it alone.
bool TFrameAnalyze::EditSourceDialog(const std::shared_ptr<IDocument>& ADoc, bool AIsEditing) {
  std::shared_ptr<IDocumentDialog> dialog;
  const bool hasDialog = ADoc && TDataManager::CreateDialog(ADoc, dialog) && dialog;
  // A file source is always edited.
  const bool result = !hasDialog || dialog->Execute(ADoc->GetIsFile() || AIsEditing);
  if (!result || !hasDialog)
    FProject->SetNoIniForm(true);
  return result;
}

bool TFrameAnalyze::EditDocument() {
  if (!FProject || FProject->Documents().empty())
    return false;
  if (!EditSourceDialog(FProject->Documents().front(), true))
    return false;
  // Read before the rebuild, which may change the flag, so that earlier unsaved changes are still
  // remembered afterwards.
  const bool neededSave = NeedSave();
  const bool updated = UpdateFinanceFromDocument(true);
  SetNeedSave(neededSave || updated);
  return updated;
}

// Lets the user change the project's options and rebuilds the engine if the result asks for it.
// The view is saved before and loaded after, so the layout outlasts the rebuild.
void TFrameAnalyze::OpenOptions(bool AUseSettings) {
  if (!FProject || FProject->Documents().empty())
    return;
  TFinance& fin = FProject->Fin();
  const std::shared_ptr<IProjectOptions> options = ProjectOptions();
  IProjectOptions::TResult result;
  RunEngineOperation(
      [&] { result = options->Execute(fin, FProject->Documents().front(), AUseSettings); });
  SetNeedSave(NeedSave() || result.Confirmed);
  // Done even when the dialog is cancelled: without money in use the chart falls back to the count
  // ratio.
  if (!fin.IsMoneyUsed())
    FState.Ratio = fin.RatioByType(TRatioType::Count);
  if (!result.Confirmed)
    return;
  SaveView();
  // The total takes the place of whatever was selected, because a segment or column pointer might
  // not outlive a reload.
  FState.Selection.Reset();
  FState.Selection.Select(&fin.All());
  // The figures go before the engine's segments do. The chart's ratio is then looked up by type in
  // the rebuilt engine, as the former pointer belongs to the old set.
  if (result.NeedReload) {
    ClearFigures();
    if (RunEngineOperation([&] { FProject->UpdateFinance(false); }))
      CreateBoard();
    FState.Ratio = fin.RatioByType(fin.IsMoneyUsed() ? TRatioType::Sum : TRatioType::Count);
  }
  options->RatesRestore();
  LoadView();
}

void TFrameAnalyze::Reload(bool AShowDialog) {
  if (!FProject || !FProject->Reload(AShowDialog))
    return;
  FProject->SetIsReLoading(true);
  // The flag falls on each way out of here, a failed load included.
  const auto reloaded = qScopeGuard([this] { FProject->SetIsReLoading(false); });
  // Saved while the old columns still exist; after a successful load the view stored in the
  // project file is laid over the new ones.
  SaveView();
  if (UpdateFinanceFromDocument(false))
    LoadView(FProject->KdxFile()->View().get());
}

// --- Saving -------------------------------------------------------------------------------------

bool TFrameAnalyze::Save(bool ANeedSaveAs) {
  if (!FProject)
    return false;
  QString fileName = DocumentFullName();
  // A name is asked for on Save As, when the project did not come from a project file, or when it
  // has no name yet.
  if (ANeedSaveAs || !IsProjectFile() || fileName.isEmpty()) {
    const std::vector<std::shared_ptr<IDocument>>& documents = FProject->Documents();
    const bool isFile = !documents.empty() && documents.front()->GetIsFile();
    QString suggested;
    if (isFile && !fileName.isEmpty()) {
      // The suggestion stays in the source's folder and loses the last extension: orders.may.csv
      // suggests orders.may.
      suggested = QFileInfo(fileName).dir().filePath(QFileInfo(DocumentName()).completeBaseName());
    } else {
      try {
        suggested = ValidFileName(DocumentName());
      } catch (const std::exception&) {
        // A name with nothing usable suggests no name.
      }
    }
    // An empty answer means the user gave no name: nothing is written and the need to save stays
    // as it was.
    fileName = AskSaveFileName(suggested);
    if (fileName.isEmpty())
      return false;
    // The ending is added when the check turns the name down, so report becomes report.kdx.
    if (!TProject::IsKdxFileCheck(fileName))
      fileName += QStringLiteral(".kdx");
  }
  // View and column settings are moved into the project before it is written; done later, they
  // would miss the file.
  SaveView();
  FProject->SaveColumnSettingAndCache({});
  bool saved = false;
  try {
    // A file that cannot be written is told by the project itself.
    saved = FProject->SaveToFile(fileName);
  } catch (const std::exception& e) {
    ShowError(GlobalStrings.FileCannotBeSaved + u'\n' + ExceptionMessage(e));
  }
  if (!saved) {
    SetNeedSave(true);
    return false;
  }
  // Asked again after saving, because a successful save can have given the project a new name and
  // kind.
  if (IsProjectFile())
    FSettings.AddRecentDocument(DocumentFullName());
  SetNeedSave(false);
  return true;
}

// --- Compared periods ---------------------------------------------------------------------------

void TFrameAnalyze::ComparePeriods(const TPeriodRange& ABasePeriod,
                                   const TPeriodRange& ACurrentPeriod) {
  if (!FProject)
    return;
  // Both periods are checked before any date is set, so one impossible period leaves the engine's
  // four dates unchanged.
  if (!EndsOnOrAfterItsStart(ABasePeriod) || !EndsOnOrAfterItsStart(ACurrentPeriod)) {
    ShowWarning(GlobalStrings.ImpossiblePeriods);
    return;
  }
  TFinance& fin = FProject->Fin();
  fin.SetBasePeriodFrom(ABasePeriod.FromDate);
  fin.SetBasePeriodTo(ABasePeriod.ToDate);
  fin.SetCurPeriodFrom(ACurrentPeriod.FromDate);
  fin.SetCurPeriodTo(ACurrentPeriod.ToDate);
  ApplyPeriods();
}

// Fits the chart styles to whether periods are being compared. SetCompareMode and SwitchComparison
// call it after changing that state and before recalculating.
void TFrameAnalyze::CompareRibbonExecute() {
  if (FProject)
    FitChartStylesToComparison(FState, FProject->Fin().IsComparePeriods());
}

TComparePeriod TFrameAnalyze::ComparePeriodType() const {
  return FProject ? FProject->GetComparePeriod() : TComparePeriod::NoCompare;
}

// Setting the present mode again does nothing, which spares a recalculation. Unlike
// SetCompareMode, this neither touches the chart styles nor passes the mode on to sub-projects.
void TFrameAnalyze::SetComparePeriodType(TComparePeriod AValue) {
  if (!FProject || AValue == ComparePeriodType())
    return;
  if (RunEngineOperation([&] { FProject->SetComparePeriod(AValue); }))
    ApplyPeriods();
}

TPeriodRange TFrameAnalyze::CompareBase() const {
  if (!FProject)
    return {};
  const TFinance& fin = FProject->Fin();
  return {fin.BasePeriodFrom(), fin.BasePeriodTo()};
}

TPeriodRange TFrameAnalyze::CompareCurrent() const {
  if (!FProject)
    return {};
  const TFinance& fin = FProject->Fin();
  return {fin.CurPeriodFrom(), fin.CurPeriodTo()};
}

// --- Rating and scoring filters -----------------------------------------------------------------

bool TFrameAnalyze::AddToRating() {
  if (!FProject)
    return false;
  auto filter = std::make_shared<TKDXFilter>();
  // A selected segment comes before a selected column. The segment gives a condition naming it and
  // 7 points; the column gives a condition met by any value that is not empty, and 5 points.
  if (TCluster* segment = FState.Selection.SelectedCluster()) {
    if (!IsNamedSegment(*segment)) {
      ShowWarning(SegmentCannotBeFilter());
      return false;
    }
    filter->Name = segment->Name();
    filter->Parameters()->Add(NewSegmentCondition(segment->Parameter()->Name(), segment->Name()));
    filter->Scoring()->Points = SegmentRatingPoints;
  } else if (TParameter* column = FState.Selection.SelectedParam()) {
    filter->Name = column->Name();
    auto condition = std::make_shared<TKDXParameter>();
    condition->Name = column->Name();
    condition->Condition = TCondition::NotEmpty;
    filter->Parameters()->Add(condition);
    filter->Scoring()->Points = ColumnRatingPoints;
  } else {
    return false;
  }
  return AddCodeFilter(filter);
}

bool TFrameAnalyze::AddToScoring() {
  if (!FProject)
    return false;
  TCluster* segment = FState.Selection.SelectedCluster();
  if (!segment)
    return false;
  if (!IsNamedSegment(*segment)) {
    ShowWarning(SegmentCannotBeFilter());
    return false;
  }
  // The probability is calculated from this ratio, so without one there is nothing to store.
  if (!FState.RatioScoring) {
    ShowWarning(TranslateText(QStringLiteral("Choose the scoring ratio first.")));
    return false;
  }
  auto filter = std::make_shared<TKDXFilter>();
  filter->Name = segment->Name();
  filter->Parameters()->Add(NewSegmentCondition(segment->Parameter()->Name(), segment->Name()));
  // Starts as the no-value mark, so a calculation yielding nothing leaves the filter's probability
  // at its default. A result of 0.35 is stored; NaN or infinity is not.
  double probability = NoValueFloat;
  if (!RunEngineOperation(
          [&] { probability = segment->CalculateRatioAsDouble(*FState.RatioScoring); }))
    return false;
  // A value that is no number gives no probability (0 is none to the scoring).
  if (probability != NoValueFloat && std::isfinite(probability))
    filter->Scoring()->Probability = probability;
  filter->Scoring()->ProbabilityWeight = SegmentProbabilityWeight;
  return AddCodeFilter(filter);
}

// Adds the filter to the project and has the engine rebuild its user ratios. Filters are told
// apart by name, so a second one with the same name is refused before anything changes. The
// project must exist, which both callers check.
bool TFrameAnalyze::AddCodeFilter(const std::shared_ptr<TKDXFilter>& AFilter) {
  const std::shared_ptr<TKDXFilters> filters = FProject->KdxFile()->Filters();
  if (!filters || filters->ElementsByName(AFilter->Name)) {
    ShowWarning(GlobalStrings.AlreadyAdded);
    return false;
  }
  filters->Add(AFilter);
  TFinance& fin = FProject->Fin();
  // The engine makes its user ratios anew: the chart's and the scoring's are found by name.
  const auto nameOf = [](const TRatio* ARatio) { return ARatio ? ARatio->Name() : QString(); };
  const QString ratio = nameOf(FState.Ratio);
  const QString ratioScoring = nameOf(FState.RatioScoring);
  // Nulled before the rebuild because the ratios they point to may be destroyed by it; the names
  // saved above bring them back.
  FState.Ratio = nullptr;
  FState.RatioScoring = nullptr;
  ClearFigures();
  const bool rebuilt = RunEngineOperation([&fin] { fin.UpdateCode(); });
  // The filter is in the project by now, so saving is needed whether or not the rebuild succeeds.
  SetNeedSave(true);
  if (!rebuilt)
    return false;
  // Gives null for an empty name or a ratio that no longer exists. The shared pointer ends with
  // the call, so the raw one relies on the engine keeping the ratio alive.
  const auto find = [&fin](const QString& AName) {
    const std::shared_ptr<TRatio> found = AName.isEmpty() ? nullptr : fin.FindRatio(AName);
    return found.get();
  };
  FState.Ratio = find(ratio);
  FState.RatioScoring = find(ratioScoring);
  LoadView();
  return true;
}

void TFrameAnalyze::DocumentLoaded() {
  throw Exception(QStringLiteral("Loaded document not used"));
}
