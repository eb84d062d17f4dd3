#include "FrameState.h"

#include "Cluster.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char16_t*, 7> TabNames{u"tbData",     u"tbFullPivot", u"tbFastPivot",
                                                  u"tbCrossTable", u"tbRobot",  u"tbFilters",
                                                  u"tbCode"};
// The tabs' captions, which some project files store in place of the component names.
constexpr std::array<const char16_t*, 7> TabCaptions{
    u"Data", u"Kanban", u"Ratios", u"Cross table", u"Artificial Intelligence", u"Filters", u"Code"};

// The five table flags of a ratio and their places in a ratio view.
struct TControlFlag {
  TRatioControl Control;
  bool TKDXRatioView::*Flag;
};
constexpr std::array<TControlFlag, 5> ControlFlags{{
    {TRatioControl::rcFullPivot, &TKDXRatioView::FullPivot},
    {TRatioControl::rcFullPivotHint, &TKDXRatioView::FullPivotHint},
    {TRatioControl::rcInfo, &TKDXRatioView::Info},
    {TRatioControl::rcFastPivot, &TKDXRatioView::FastPivot},
    {TRatioControl::rcCrossTable, &TKDXRatioView::CrossTable},
}};

TParameter* FindParameter(const TFinance& AFin, const QString& AName) {
  return AName.isEmpty() ? nullptr : AFin.FindParameterFromParameters(AName);
}

} // namespace

QString AnalyzeTabName(TAnalyzeTab ATab) {
  return QString::fromUtf16(TabNames[std::size_t(ATab)]);
}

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

void TFrameState::SaveView(const TProject& AProject, TKDXView& AView) const {
  const TFinance& fin = AProject.Fin();
  AView.TabName = AnalyzeTabName(ActiveTab);
  AView.Filter = fin.Filter() ? fin.Filter()->Name() : QString();
  const TSelectedType selected = Selection.SelectedType();
  if (const TCluster* cell = Selection.SelectedCell()) {
    auto cluster = std::make_shared<TKDXCluster>();
    if (selected != TSelectedType::Parameter) {
      cluster->Name = cell->Name();
      cluster->Parameter = cell->Parameter() ? cell->Parameter()->Name() : QString();
    }
    AView.SetCluster(cluster);
  }
  AView.SelectedColumn.clear();
  if (selected == TSelectedType::Parameter)
    AView.SelectedColumn = Selection.SelectedParam()->Name();
  if (ActiveTab == TAnalyzeTab::Ratios && RatiosParam)
    AView.SelectedColumn = RatiosParam->Name();
  AView.Sort = SortByRatiosTab;
  AView.ChartClusterType = DiagramClusterType;
  AView.ChartParamterType = DiagramParameterType;
  AView.ChartSelectedType = selected;
  AView.DrawChartStyle = DrawChartStyle;
  AView.ChartRatio = Ratio ? Ratio->GetNameEnglish() : QString();
  AView.ScoringRatio = RatioScoring ? RatioScoring->Name() : QString();
  AView.ChartTimePeriod = BarType;
  AView.ChangeColumsRows = ChangeColumsRows;
  AView.Tables()->Clear();
  TKDXRatiosViews& ratioViews = *AView.RatioViews();
  ratioViews.Clear();
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios()) {
    auto ratioView = std::make_shared<TKDXRatioView>();
    ratioView->Name = ratio->GetNameEnglish();
    for (const TControlFlag& flag : ControlFlags)
      (*ratioView).*flag.Flag = ratio->Controls.Contains(flag.Control);
    ratioViews.Add(ratioView);
  }
  AView.LeadersInRed = LeadersInRed;
  AView.InvertSort = InvertSort;
  AView.Conversion()->IsConversion = AProject.GetIsBars();
  AView.Conversion()->NotBarsShare = !fin.IsBarsShare();
}

void TFrameState::LoadView(TProject& AProject, const TKDXView& AView) {
  TFinance& fin = AProject.Fin();
  AProject.SetIsBars(AView.Conversion()->IsConversion);
  fin.SetIsBarsShare(!AView.Conversion()->NotBarsShare);
  const auto takeStyle = [](TChartStyle& AStyle, TChartStyle AStored) {
    if (AStored != TChartStyle::None)
      AStyle = AStored;
  };
  takeStyle(DiagramClusterType, AView.ChartClusterType);
  takeStyle(DiagramParameterType, AView.ChartParamterType);
  takeStyle(DrawChartStyle, AView.DrawChartStyle);
  BarType = AView.ChartTimePeriod;
  ChangeColumsRows = AView.ChangeColumsRows;
  SortByRatiosTab = AView.Sort;
  if (const std::optional<TAnalyzeTab> tab = AnalyzeTabByName(AView.TabName))
    ActiveTab = *tab;
  LeadersInRed = AView.LeadersInRed;
  InvertSort = AView.InvertSort;

  TCluster* cell = nullptr;
  if (const std::shared_ptr<TKDXCluster>& stored = AView.Cluster())
    if (const TParameter* parameter = FindParameter(fin, stored->Parameter))
      cell = parameter->FindCluster(stored->Name);
  if (!cell && !fin.Parameters().empty() && !fin.Parameters().front()->Clusters().empty())
    cell = fin.Parameters().front()->Clusters().front();
  if (TParameter* column = FindParameter(fin, AView.SelectedColumn))
    RatiosParam = column;
  // The segment is the selection when the view says so; otherwise its column (or the Ratios
  // tab's parameter) is, and the segment stays the last selected one.
  Selection.Reset();
  Selection.Select(cell);
  Selection.SetColActive(AView.ChartSelectedType == TSelectedType::Parameter);
  if (AView.ChartSelectedType != TSelectedType::Cluster)
    Selection.Select(RatiosParam ? RatiosParam : Selection.SelectedParam());
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios()) {
    if (!AView.ChartRatio.isEmpty() && ratio->GetNameEnglish() == AView.ChartRatio)
      Ratio = ratio.get();
    if (!AView.ScoringRatio.isEmpty() && ratio->Name() == AView.ScoringRatio)
      RatioScoring = ratio.get();
    if (ratio->IsStandard())
      continue;
    if (const std::shared_ptr<TKDXRatioView> stored =
            AView.RatioViews()->ElementsByName(ratio->GetNameEnglish()))
      for (const TControlFlag& flag : ControlFlags) {
        if ((*stored).*flag.Flag)
          ratio->Controls.Include(flag.Control);
        else
          ratio->Controls.Exclude(flag.Control);
      }
  }
}
