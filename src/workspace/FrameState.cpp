/*
 * Answers questions about what a frame shows and moves that state to and from a view record. A
 * record keeps names while the frame keeps raw pointers, so SaveView writes names and LoadView
 * looks them up again in the engine, with fallbacks for those that are gone. The predicates read
 * the same selection that both of them use. The tables at the top tie tabs to their stored names
 * and ratio controls to their flags.
 */
#include "FrameState.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "ViewRecord.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by TAnalyzeTab, as TabCaptions is too, so both must keep the enum's order with one entry
// per tab. AnalyzeTabName uses the enum value as an index without a check.
constexpr std::array<const char16_t*, 7> TabNames{u"tbData",     u"tbFullPivot", u"tbFastPivot",
                                                  u"tbCrossTable", u"tbRobot",  u"tbFilters",
                                                  u"tbCode"};
// The tabs' captions, which some project files store in place of the component names.
constexpr std::array<const char16_t*, 7> TabCaptions{
    u"Data", u"Kanban", u"Ratios", u"Cross table", u"Artificial Intelligence", u"Filters", u"Code"};

// The five table flags of a ratio and their places in a ratio view.
struct TControlFlag {
  TRatioControl Control;
  // A pointer to member lets SaveView and LoadView walk one table, so both copy the same set of
  // flags.
  bool TViewRatioFlags::*Flag;
};
constexpr std::array<TControlFlag, 5> ControlFlags{{
    {TRatioControl::rcFullPivot, &TViewRatioFlags::FullPivot},
    {TRatioControl::rcFullPivotHint, &TViewRatioFlags::FullPivotHint},
    {TRatioControl::rcInfo, &TViewRatioFlags::Info},
    {TRatioControl::rcFastPivot, &TViewRatioFlags::FastPivot},
    {TRatioControl::rcCrossTable, &TViewRatioFlags::CrossTable},
}};

TParameter* FindParameter(const TFinance& AFin, const QString& AName) {
  return AName.isEmpty() ? nullptr : AFin.FindParameterFromParameters(AName);
}

} // namespace

QString AnalyzeTabName(TAnalyzeTab ATab) {
  return QString::fromUtf16(TabNames[std::size_t(ATab)]);
}

// Component names must match exactly, captions in any letter case: "kanban" gives Kanban, "TBDATA"
// gives nothing.
std::optional<TAnalyzeTab> AnalyzeTabByName(const QString& AName) {
  for (std::size_t i = 0; i < TabNames.size(); ++i)
    if (AName == QStringView(TabNames[i]) ||
        AName.compare(QStringView(TabCaptions[i]), Qt::CaseInsensitive) == 0)
      return TAnalyzeTab(i);
  return std::nullopt;
}

// --- TFrameState --------------------------------------------------------------------------------

TChartStyle TFrameState::ChartStyle() const {
  switch (Selection.SelectedType()) {
  case TSelectedType::Parameter:
    return DiagramParameterType;
  case TSelectedType::Cluster:
    return DiagramClusterType;
  default:
    return TChartStyle::None;
  }
}

bool TFrameState::IsPeriodColumn(const TFinance& AFin) const {
  const TParameter* time = AFin.ParameterTime();
  if (!time)
    return false;
  // On the Ratios tab the answer comes from that tab's parameter, whatever segment is selected.
  if (ActiveTab == TAnalyzeTab::Ratios)
    return RatiosParam == time;
  const TCluster* cluster = Selection.SelectedCluster();
  return cluster && cluster->Parameter() == time;
}

bool TFrameState::IsTrendValid(const TFinance& AFin) const {
  const TCluster* cluster = Selection.SelectedCluster();
  return AFin.IsTimeUsed() && cluster && !cluster->TrendInvalid();
}

bool TFrameState::IsCanHideColumn(const TFinance& AFin, int AColumnIndex,
                                  int ACurrentColumn) const {
  // With AColumnIndex -1 and ACurrentColumn 2, column 2 is tested. If both are negative, the range
  // check below answers false.
  const int index = AColumnIndex < 0 ? ACurrentColumn : AColumnIndex;
  const std::vector<TParameter*>& columns = AFin.Parameters();
  if (index < 0 || std::size_t(index) >= columns.size())
    return false;
  const TParameter* column = columns[std::size_t(index)];
  return column != AFin.ParameterTime() && column != AFin.ParameterMoney();
}

bool TFrameState::IsNumericParam() const {
  const TParameter* parameter = Selection.SelectedParam();
  return parameter && parameter->ParameterType() == TParameterType::ptNumerical;
}

void TFrameState::SaveView(const TProject& AProject, TViewRecord& ARecord) const {
  const TFinance& fin = AProject.Fin();
  ARecord.TabName = AnalyzeTabName(ActiveTab);
  ARecord.Filter = fin.Filter() ? fin.Filter()->Name() : QString();
  const TSelectedType selected = Selection.SelectedType();
  if (const TCluster* cell = Selection.SelectedCell()) {
    // A selected column blanks both segment names even though the selection still has a cell.
    const bool isCell = selected != TSelectedType::Parameter;
    ARecord.ClusterName = isCell ? cell->Name() : QString();
    ARecord.ClusterParameter = isCell && cell->Parameter() ? cell->Parameter()->Name() : QString();
  }
  ARecord.SelectedColumn.clear();
  if (selected == TSelectedType::Parameter)
    ARecord.SelectedColumn = Selection.SelectedParam()->Name();
  // Overrides the name written just above: on the Ratios tab the record's column is that tab's
  // parameter, which LoadView puts back into RatiosParam.
  if (ActiveTab == TAnalyzeTab::Ratios && RatiosParam)
    ARecord.SelectedColumn = RatiosParam->Name();
  ARecord.Sort = SortByRatiosTab;
  ARecord.ChartClusterType = DiagramClusterType;
  ARecord.ChartParamterType = DiagramParameterType;
  ARecord.ChartSelectedType = selected;
  ARecord.DrawChartStyle = DrawChartStyle;
  ARecord.ChartRatio = Ratio ? Ratio->GetNameEnglish() : QString();
  ARecord.ScoringRatio = RatioScoring ? RatioScoring->Name() : QString();
  ARecord.ChartTimePeriod = BarType;
  ARecord.ChangeColumsRows = ChangeColumsRows;
  // One entry per ratio of the engine, in ratio order; the Ratios table's width and sort place
  // of a ratio stay with it.
  std::vector<TViewRatioFlags> ratioViews;
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios()) {
    TViewRatioFlags flags;
    flags.Name = ratio->GetNameEnglish();
    // Searches the record's old list, which is why the new one is built apart and moved in only
    // after the loop. A ratio without an entry keeps the default width and sort place, and entries
    // for ratios the engine no longer has drop out.
    const auto stored = std::ranges::find(ARecord.RatioViews, flags.Name, &TViewRatioFlags::Name);
    if (stored != ARecord.RatioViews.end()) {
      flags.WidthInRatio = stored->WidthInRatio;
      flags.SortInRatio = stored->SortInRatio;
    }
    for (const TControlFlag& flag : ControlFlags)
      flags.*flag.Flag = ratio->Controls.Contains(flag.Control);
    ratioViews.push_back(std::move(flags));
  }
  ARecord.RatioViews = std::move(ratioViews);
  ARecord.LeadersInRed = LeadersInRed;
  ARecord.InvertSort = InvertSort;
  ARecord.IsConversion = AProject.GetIsBars();
  ARecord.NotBarsShare = !fin.IsBarsShare();
}

void TFrameState::LoadView(TProject& AProject, const TViewRecord& ARecord) {
  TFinance& fin = AProject.Fin();
  AProject.SetIsBars(ARecord.IsConversion);
  fin.SetIsBarsShare(!ARecord.NotBarsShare);
  // A stored None leaves the frame's current style as it is.
  const auto takeStyle = [](TChartStyle& AStyle, TChartStyle AStored) {
    if (AStored != TChartStyle::None)
      AStyle = AStored;
  };
  takeStyle(DiagramClusterType, ARecord.ChartClusterType);
  takeStyle(DiagramParameterType, ARecord.ChartParamterType);
  takeStyle(DrawChartStyle, ARecord.DrawChartStyle);
  BarType = ARecord.ChartTimePeriod;
  ChangeColumsRows = ARecord.ChangeColumsRows;
  SortByRatiosTab = ARecord.Sort;
  if (const std::optional<TAnalyzeTab> tab = AnalyzeTabByName(ARecord.TabName))
    ActiveTab = *tab;
  LeadersInRed = ARecord.LeadersInRed;
  InvertSort = ARecord.InvertSort;

  TCluster* cell = nullptr;
  // SaveView writes an empty parameter name for a selected column. Nothing is found for it here,
  // so the fallbacks below choose the segment.
  if (const TParameter* parameter = FindParameter(fin, ARecord.ClusterParameter))
    cell = parameter->FindCluster(ARecord.ClusterName);
  if (!cell && !fin.Parameters().empty() && !fin.Parameters().front()->Clusters().empty())
    cell = fin.Parameters().front()->Clusters().front();
  if (!cell)
    cell = &fin.All();
  if (TParameter* column = FindParameter(fin, ARecord.SelectedColumn))
    RatiosParam = column;
  // The segment is the selection when the view says so; otherwise its column (or the Ratios
  // tab's parameter) is, and the segment stays the last selected one.
  Selection.Reset();
  Selection.Select(cell);
  Selection.SetColActive(ARecord.ChartSelectedType == TSelectedType::Parameter);
  // The segment is selected before this step, so that SelectedParam is asked of a selection that
  // already has one.
  if (ARecord.ChartSelectedType != TSelectedType::Cluster)
    Selection.Select(RatiosParam ? RatiosParam : Selection.SelectedParam());

  TRatio* chartRatio = nullptr;
  // The chart ratio is matched by its English name and the scoring ratio by Name(), the same two
  // forms that SaveView writes. Without a match RatioScoring keeps its value.
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios()) {
    if (!ARecord.ChartRatio.isEmpty() && ratio->GetNameEnglish() == ARecord.ChartRatio)
      chartRatio = ratio.get();
    if (!ARecord.ScoringRatio.isEmpty() && ratio->Name() == ARecord.ScoringRatio)
      RatioScoring = ratio.get();
    // Standard ratios keep their own flags. The two matches above come first because a standard
    // ratio can still be the chart or scoring ratio.
    if (ratio->IsStandard())
      continue;
    const auto stored =
        std::ranges::find(ARecord.RatioViews, ratio->GetNameEnglish(), &TViewRatioFlags::Name);
    if (stored == ARecord.RatioViews.end())
      continue;
    for (const TControlFlag& flag : ControlFlags) {
      if ((*stored).*flag.Flag)
        ratio->Controls.Include(flag.Control);
      else
        ratio->Controls.Exclude(flag.Control);
    }
  }
  // A named ratio that was not found is replaced by the default even if the frame already has a
  // ratio. An empty name leads to the default only when the frame has none.
  if (!chartRatio && (!ARecord.ChartRatio.isEmpty() || !Ratio))
    chartRatio = fin.RatioByType(fin.IsMoneyUsed() ? TRatioType::Sum : TRatioType::Count);
  if (chartRatio)
    Ratio = chartRatio;
}
