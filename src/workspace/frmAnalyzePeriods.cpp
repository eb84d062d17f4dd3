// The analysis frame's side of the period controls: fast periods, comparison modes, the
// comparison switch, typed dates, period-cluster columns and the chart's period type.

#include "frmAnalyze.h"

#include "KDXProject.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "dmMain.h"
#include "ovDateUtils.h"
#include "ovTranslate.h"

#include <QToolButton>
#include <algorithm>

namespace {

// The open frames whose engines this engine uses as sub-projects.
std::vector<TFrameAnalyze*> SubProjectFrames(TFinance& AFin,
                                             const std::vector<TFrameAnalyze*>& AOpenFrames) {
  // Engines are matched by address. Null frames and frames without a project are skipped, and the
  // result keeps the order of AOpenFrames.
  std::vector<TFrameAnalyze*> result;
  const std::vector<TFinance*>& subFins = AFin.SubFins();
  for (TFrameAnalyze* frame : AOpenFrames)
    if (frame && frame->Project() &&
        std::ranges::find(subFins, &frame->Project()->Fin()) != subFins.end())
      result.push_back(frame);
  return result;
}

} // namespace

// A snapshot of the settings and dates for the period controls; without a project it holds the
// default values.
TProjectPeriods TFrameAnalyze::ProjectPeriods() const {
  TProjectPeriods periods;
  if (!FProject)
    return periods;
  const TFinance& fin = FProject->Fin();
  periods.PeriodFast = FProject->GetPeriodFast();
  periods.ComparePeriod = FProject->GetComparePeriod();
  periods.IsCompare = fin.IsComparePeriods();
  periods.CurFrom = fin.CurPeriodFrom();
  periods.CurTo = fin.CurPeriodTo();
  periods.BaseFrom = fin.BasePeriodFrom();
  periods.BaseTo = fin.BasePeriodTo();
  periods.UsesDates = fin.IsTimeUsed();
  return periods;
}

// Last step of the period changes: passes this project's period settings to its open sub-projects,
// applies the periods there, then here. The sub-projects go first because this engine uses theirs.
// The caller must have put the new settings into this project already.
void TFrameAnalyze::RecalculateAll(const std::vector<TFrameAnalyze*>& AOpenFrames) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  const bool isCompare = fin.IsComparePeriods();
  for (TFrameAnalyze* frame : SubProjectFrames(fin, AOpenFrames)) {
    // The settings are copied; the sub-project's dates were set with this project's.
    TProject& sub = *frame->Project();
    sub.KDX()->PeriodFast = FProject->GetPeriodFast();
    sub.Fin().SetIsComparePeriods(isCompare);
    // Without a comparison the sub-project keeps its own mode, ready for when comparing is
    // switched on again.
    if (isCompare)
      sub.KDX()->ComparePeriod = FProject->GetComparePeriod();
    frame->ApplyPeriods();
  }
  ApplyPeriods();
  SetNeedSave(true);
}

void TFrameAnalyze::SetFastPeriod(TPeriodFast AValue,
                                  const std::vector<TFrameAnalyze*>& AOpenFrames) {
  if (!FProject)
    return;
  if (RunEngineOperation([&] { FProject->SetPeriodFast(AValue); }))
    RecalculateAll(AOpenFrames);
}

// Stores the choice in the project's settings and does nothing more: unlike SetFastPeriod, it
// neither goes through the engine nor recalculates.
void TFrameAnalyze::SetQuickPeriod(TPeriodFast AValue) {
  if (FProject)
    FProject->KDX()->PeriodFast = AValue;
}

void TFrameAnalyze::SetCompareMode(TComparePeriod AValue,
                                   const std::vector<TFrameAnalyze*>& AOpenFrames) {
  if (!FProject)
    return;
  if (!RunEngineOperation([&] { FProject->SetComparePeriod(AValue); }))
    return;
  // The chart styles are fitted to the comparison before the recalculation, so that what is drawn
  // afterwards already uses them.
  CompareRibbonExecute();
  RecalculateAll(AOpenFrames);
}

void TFrameAnalyze::SwitchComparison(const std::vector<TFrameAnalyze*>& AOpenFrames) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  // The switch is flipped first, so the test below sees the new state and applies just when
  // comparing has been turned on.
  fin.SetIsComparePeriods(!fin.IsComparePeriods());
  // Without rows there is no first day to compare with.
  if (fin.IsComparePeriods() && !fin.All().Timons().empty() &&
      DateOf(fin.BasePeriodTo()) < DateOf(fin.CalcFirstDay())) {
    // The base period ends before the data begins: with a first day of 1 June, a base ending 31
    // May comes here and one ending 1 June does not. SetCompareMode fits the styles and
    // recalculates itself, hence the return.
    SetCompareMode(TComparePeriod::days28, AOpenFrames);
    return;
  }
  CompareRibbonExecute();
  RecalculateAll(AOpenFrames);
}

// Checks the typed dates first and returns any errors with nothing changed. Otherwise it writes
// one period, the current or the base one as ACurrentChanged says, and leaves the other as it was.
// ADates must hold both dates of that period, since apply dereferences them.
TPeriodErrors TFrameAnalyze::ApplyEditorPeriods(const TPeriodEditorDates& ADates,
                                                bool ACurrentChanged,
                                                const std::vector<TFrameAnalyze*>& AOpenFrames) {
  if (!FProject)
    return {};
  const TPeriodErrors errors = ValidatePeriodEditors(ADates, FProject->Fin().IsComparePeriods());
  if (errors.Any())
    return errors;
  const auto apply = [&](TProject& AProject) {
    TFinance& fin = AProject.Fin();
    if (ACurrentChanged) {
      fin.SetCurPeriodFrom(*ADates.CurFrom);
      fin.SetCurPeriodTo(*ADates.CurTo);
    } else {
      fin.SetBasePeriodFrom(*ADates.BaseFrom);
      fin.SetBasePeriodTo(*ADates.BaseTo);
    }
    // Typed dates belong to no preset, so the mode becomes Custom; while comparing, RecalculateAll
    // copies that mode to the sub-projects.
    AProject.SetComparePeriod(TComparePeriod::Custom);
  };
  for (TFrameAnalyze* frame : SubProjectFrames(FProject->Fin(), AOpenFrames)) {
    // The sub-projects get the dates here because RecalculateAll copies settings and no dates.
    frame->RunEngineOperation([&] { apply(*frame->Project()); });
    frame->ApplyPeriods();
  }
  if (RunEngineOperation([&] { apply(*FProject); }))
    RecalculateAll(AOpenFrames);
  return errors;
}

void TFrameAnalyze::SetPeriodClusters(TPeriodClustersType AType) {
  if (!FProject)
    return;
  TFinance& fin = FProject->Fin();
  const auto wait = TdmMain::CursorWait();
  TParameter* column = nullptr;
  if (!RunEngineOperation([&] { column = fin.AddPeriodClusters(AType); }))
    return;
  // The engine may return no new column. The first existing one then takes its place, and with no
  // columns at all the total is selected.
  if (!column && !fin.Parameters().empty())
    column = fin.Parameters().front();
  if (column) {
    FState.Selection.Select(column);
    FState.RatiosParam = column;
  } else {
    FState.Selection.Select(&fin.All());
  }
  RefreshAll();
  const std::vector<TParameter*>& columns = fin.Parameters();
  // The board numbers its columns as Parameters() does, so the third column is activated as 2. The
  // search runs after RefreshAll, on the columns as they then stand.
  const auto place = std::ranges::find(columns, column);
  if (FBoard && place != columns.end())
    FBoard->ActivateColumn(int(place - columns.begin()));
}

// The chart is redrawn in any case; the button's caption changes just when both a matching action
// and the button are found.
void TFrameAnalyze::SetChartPeriodType(TBarType AValue) {
  FState.BarType = AValue;
  DrawChart();
  if (const TPeriodAction* action =
          FindPeriodAction(TPeriodActionKind::ChartPeriod, uint8_t(AValue)))
    if (auto* button = Chart->findChild<QToolButton*>(QStringLiteral("pbChartPeriods")))
      button->setText(TranslateText(action->Caption));
}
