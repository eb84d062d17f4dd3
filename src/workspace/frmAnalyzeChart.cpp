/*
 * Builds and shows the analysis frame's chart and ties its buttons, menus and hints to the frame's
 * state. The handlers for kind, ratio, legend and bar type first change that state, then call
 * RedrawChart. From there DrawChart gathers the settings into a TChartInput, has BuildChart make
 * the model, keeps it in FChart and hands it to ChartView. FChart outlives the draw: the next
 * build, the hints and the button states read it. ConnectChart must have run before the buttons
 * and menus react.
 */
#include "frmAnalyze.h"

#include "ChartBuilder.h"
#include "ChartRatioMenu.h"
#include "ChartStyle.h"
#include "ChartView.h"
#include "Cluster.h"
#include "Filter.h"
#include "KDXKdxFile.h"
#include "KDXView.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "Ratio.h"
#include "dmMain.h"
#include "ovConstants.h"

#include <QActionGroup>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

// The HTML report's picture leaves this much of the frame's width to the chart and of its
// height to the chart area.
constexpr int ReportChartWidth = 1100;
constexpr int ReportChartAreaHeight = 300;

// Pairs a button's object name with the kind it draws. Both SyncChartButtons and ConnectChart look
// the buttons up by these names and skip a name that isn't found, so a renamed button goes dead
// without an error.
const std::pair<const char*, TChartStyle> ChartKindButtons[] = {
    {"sbLine", TChartStyle::Line},
    {"sbPie", TChartStyle::Pie},
    {"sbCompareLines", TChartStyle::CompareLines},
    {"sbHistogram", TChartStyle::CompareHistogram},
    {"sbMulti", TChartStyle::MultiLine}};

} // namespace

// A null ACluster means the segment is taken from the selection. The early returns leave FChart
// and the view untouched, so a call while the engine loads or updates keeps the previous picture.
void TFrameAnalyze::DrawChart(TCluster* ACluster) {
  if (!FProject || !FState.Ratio)
    return;
  TFinance& fin = FProject->Fin();
  if (fin.IsLoading() || fin.IsUpdating() || FProject->IsReLoading())
    return;
  const TFrameSelection& selection = FState.Selection;
  TCluster* segment = ACluster;
  if (!segment) {
    // The first segment of the selected column, else of the last selected segment's.
    TParameter* column = selection.SelectedParam();
    if (!column && selection.SelectedCell())
      column = selection.SelectedCell()->Parameter();
    if (!column || column->Clusters().empty())
      return;
    // For a column with segments A, B and C this picks A. An empty column has already returned, so
    // front() is valid.
    segment = column->Clusters().front();
  }
  const auto wait = TdmMain::CursorWait();
  // This changes the frame's state, not just this draw: without time in use the pie stays the
  // column's kind for later draws too.
  if (!fin.IsTimeUsed())
    FState.DiagramParameterType = TChartStyle::Pie;

  TChartInput input;
  input.Segment = segment;
  // The parameter is passed only if the selection itself is a column. For a selected cell it stays
  // null, even though the segment above may have come from that cell's column.
  input.Parameter =
      selection.SelectedType() == TSelectedType::Parameter ? selection.SelectedParam() : nullptr;
  input.SegmentKind = FState.DiagramClusterType;
  input.ParameterKind = FState.DiagramParameterType;
  input.Ratio = FState.Ratio;
  input.BarType = FState.BarType;
  input.HideLegend = FHideLegend;
  input.InvertSort = FState.InvertSort;
  input.ShowEmptyValue = FProject->KdxFile()->Project()->EmptyValueShowInChart;
  input.IsTrendValid = IsTrendValid();
  FProject->KdxFile()->View()->ChartRatios()->FillStringList(input.ChartRatios);
  if (const std::shared_ptr<TFilter>& filter = fin.Filter())
    input.FilterName = filter->Name();
  input.Format = fin.FormatSet();
  input.OtherName = GlobalStrings.Others;

  // The old model goes into the build and is replaced once the new one is returned. If the
  // operation fails, a blank model made from the old one is shown instead, so the view doesn't
  // keep a picture that no longer fits the state.
  const bool drawn = RunEngineOperation([&] { FChart = BuildChart(FChart, fin, input); });
  if (!drawn)
    FChart = TChartModel::Empty(FChart, true);
  ChartView->Show(FChart);
  // Runs after the build because the drawn kind and HideLegendEnabled come from the new model.
  SyncChartButtons();
}

void TFrameAnalyze::RedrawChart() {
  // DrawChart can return before its own sync, for instance with no ratio set, so the buttons are
  // brought in line here first.
  SyncChartButtons();
  DrawChart(FState.Selection.SelectedCluster());
}

void TFrameAnalyze::SyncChartButtons() {
  // The kind really drawn wins over the one asked for; the state's kind counts only while the
  // model has none.
  const TChartStyle kind = FChart.Kind != TChartStyle::None ? FChart.Kind : FState.ChartStyle();
  for (const auto& [name, shown] : ChartKindButtons)
    if (auto* button = Chart->findChild<QToolButton*>(QString::fromLatin1(name)))
      button->setChecked(kind == shown ||
                         (shown == TChartStyle::MultiLine && kind == TChartStyle::MultiRatio));
  // The ratio button names the ratio drawn.
  if (auto* ratios = Chart->findChild<QToolButton*>(QStringLiteral("pbRates")))
    ratios->setText(FState.Ratio ? FState.Ratio->Name() : QStringLiteral("Ratios"));
  if (auto* legend = Chart->findChild<QToolButton*>(QStringLiteral("sbLegend"))) {
    legend->setChecked(!FHideLegend);
    // The model decides if the legend can be switched, so this follows FChart while the check mark
    // follows FHideLegend.
    legend->setEnabled(FChart.HideLegendEnabled);
  }
}

// The leading :: is needed to reach the free function, since this method hides it by having the
// same name.
void TFrameAnalyze::SetChartStyle(TChartStyle AKind) {
  if (!FProject)
    return;
  ::SetChartStyle(FState, AKind, FProject->Fin().All());
}

void TFrameAnalyze::ApplyChartStyle(TChartStyle AKind) {
  FState.DrawChartStyle = AKind;
  SetChartStyle(AKind);
  // A kind about one segment starts its lines afresh.
  if (ChartKindSubject(AKind) == TChartSubject::Segment)
    FChart.MultiLineParameter = nullptr;
  RedrawChart();
}

void TFrameAnalyze::SetDrawChartStyle(TChartStyle AKind) {
  // On the Ratios tab the kinds about a whole column show the tab's parameter.
  const bool showsColumn = AKind == TChartStyle::Pie || AKind == TChartStyle::CompareHistogram ||
                           AKind == TChartStyle::Bar;
  // The selection has to change before ApplyChartStyle, whose redraw reads the column from it.
  if (FProject && FState.ActiveTab == TAnalyzeTab::Ratios && showsColumn)
    if (TParameter* parameter = RatiosParameter())
      FState.Selection.Select(parameter);
  ApplyChartStyle(AKind);
}

// FState.Ratio is a plain pointer that owns nothing. The loop finds the shared pointer that
// SetRatioDefault takes; a ratio outside the engine's list leaves the default as it was.
void TFrameAnalyze::SetRatio(TRatio* ARatio) {
  FState.Ratio = ARatio;
  if (FProject) {
    TFinance& fin = FProject->Fin();
    for (const std::shared_ptr<TRatio>& ratio : fin.Ratios())
      if (ratio.get() == ARatio)
        fin.SetRatioDefault(ratio);
  }
  RedrawChart();
}

void TFrameAnalyze::SetHideLegend(bool AValue) {
  if (FHideLegend == AValue)
    return;
  FHideLegend = AValue;
  RedrawChart();
}

void TFrameAnalyze::SetSeriesPointerSelected(std::optional<TChartHover> APoint) {
  ChartView->SetEnlargedMarker(APoint);
}

QRectF TFrameAnalyze::ChartRect() const {
  return ChartView->PlotRect();
}

TSplitterSizesGuard TFrameAnalyze::SetChartSizeForHTML() {
  // Made before either setSizes call, while the splitters still have their current sizes, and
  // returned so that it lives on in the caller.
  TSplitterSizesGuard guard{Splitter1, Splitter2};
  const QList<int> area = Splitter1->sizes();
  const int height = area.value(0) + area.value(1);
  const auto [tabs, chartArea] =
      ClampedSplit(height, this->height() - ReportChartAreaHeight,
                   TabControl1->minimumSizeHint().height(), ChartMinSize);
  Splitter1->setSizes({tabs, chartArea});
  const QList<int> panes = Splitter2->sizes();
  const int width = panes.value(0) + panes.value(1);
  QWidget* info = Splitter2->widget(1);
  // The info pane is asked to take what the frame has beyond ReportChartWidth. With a frame of
  // 1400 and panes totalling 1390, the chart's request is 1390 - (1400 - 1100) = 1090, leaving 300
  // for the info pane; the minimum widths go along as limits.
  const auto [chart, infoWidth] =
      ClampedSplit(width, width - (this->width() - ReportChartWidth),
                   Chart->minimumSizeHint().width(), info->minimumSizeHint().width());
  Splitter2->setSizes({chart, infoWidth});
  return guard;
}

void TFrameAnalyze::SetChartHintCallbacks(TShowChartHint AShow, THideChartHint AHide) {
  ChartView->SetHintCallbacks(std::move(AShow), std::move(AHide));
}

// Call it once, after the child widgets exist: a second call would connect every click again, and
// the legend button would then toggle twice.
void TFrameAnalyze::ConnectChart() {
  ChartView->chart()->setTitle(tr("Corvex charts"));
  SetChartHintCallbacks(
      [this](const TChartHint& AHint, const QPoint& AGlobalPos, int ACalloutLength) {
        ShowChartHint(AHint, AGlobalPos, ACalloutLength);
      },
      [this] { HideHint(); });
  // Ratio and selection are read at the moment of the hover, not when connecting. If the engine
  // operation fails before a hint is assigned, the result stays empty.
  ChartView->SetHintSource([this](const TChartHover& APoint) -> std::optional<TChartHint> {
    TChartHintContext context;
    context.Ratio = FState.Ratio;
    context.SelectedSegment = FState.Selection.SelectedCluster();
    context.IsParameterSelected = FState.Selection.SelectedType() == TSelectedType::Parameter;
    std::optional<TChartHint> hint;
    RunEngineOperation([&] { hint = ChartHint(FChart, APoint, context); });
    return hint;
  });
  // ASeries indexes FChart.Series directly, so the view must be showing the model held in FChart,
  // as DrawChart arranges.
  connect(ChartView, &TChartView::SeriesVisibilityChanged, this,
          [this](int ASeries, bool AActive) { FChart.Series[ASeries].Active = AActive; });

  for (const auto& [name, kind] : ChartKindButtons)
    if (auto* button = Chart->findChild<QToolButton*>(QString::fromLatin1(name)))
      connect(button, &QToolButton::clicked, this, [this, kind] { SetDrawChartStyle(kind); });
  if (auto* multi = Chart->findChild<QToolButton*>(QStringLiteral("sbMulti"))) {
    auto* menu = new QMenu(multi);
    menu->addAction(tr("Compare cells, multi-series lines"), this,
                    [this] { SetDrawChartStyle(TChartStyle::MultiLine); });
    menu->addAction(tr("Compare ratios, charts"), this,
                    [this] { SetDrawChartStyle(TChartStyle::MultiRatio); });
    multi->setMenu(menu);
    // In this mode only the arrow opens the menu. A click on the button itself still draws
    // MultiLine through the connection made in the loop above.
    multi->setPopupMode(QToolButton::MenuButtonPopup);
  }
  if (auto* legend = Chart->findChild<QToolButton*>(QStringLiteral("sbLegend")))
    connect(legend, &QToolButton::clicked, this, [this] { SetHideLegend(!FHideLegend); });

  if (auto* periods = Chart->findChild<QToolButton*>(QStringLiteral("pbChartPeriods"))) {
    auto* menu = new QMenu(periods);
    auto* group = new QActionGroup(menu);
    for (const auto& [text, bar] :
         {std::pair{"Automatic", TBarType::Auto}, std::pair{"Day", TBarType::Day},
          std::pair{"Week", TBarType::Week}, std::pair{"Month", TBarType::Month},
          std::pair{"Year", TBarType::Year}}) {
      // The copy bar = bar is there because a structured binding can't be captured by plain name
      // before C++20.
      QAction* action = menu->addAction(tr(text), this, [this, bar = bar] {
        SetBarType(bar);
        RedrawChart();
      });
      action->setCheckable(true);
      action->setData(int(bar));
      group->addAction(action);
    }
    // The check marks are set from FState each time the menu opens, so code that changes the bar
    // type elsewhere needn't update them. The stored int is what links an action to its type.
    connect(menu, &QMenu::aboutToShow, this, [this, group] {
      for (QAction* action : group->actions())
        action->setChecked(action->data().toInt() == int(FState.BarType));
    });
    periods->setMenu(menu);
    periods->setPopupMode(QToolButton::InstantPopup);
  }
  if (auto* ratios = Chart->findChild<QToolButton*>(QStringLiteral("pbRates"))) {
    auto* menu = new QMenu(ratios);
    // Refilled at each opening because the engine's ratios can be made anew, as ApplyEditedCode
    // does. The choice comes back as a name, so it needs no pointer to a ratio that may be gone.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      menu->clear();
      if (FProject)
        FillChartRatioMenu(*menu, FProject->Fin(), FState.Ratio,
                           [this](const QString& AName) { SetRatio(AName); });
    });
    ratios->setMenu(menu);
    ratios->setPopupMode(QToolButton::InstantPopup);
  }
}
