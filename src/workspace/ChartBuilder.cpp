/*
 * Computes series and segment values through the engine and lays them out as a chart model, which
 * later answers hints by series tag and point index. BuildChart is the way in for a whole frame:
 * it settles the kind, calls the builder for it, then sets the title, the axis labels and the
 * legend switch itself. Each builder starts from TChartModel::Empty with the previous model, which
 * is how line visibility survives a redraw. The tags and the segment list hold plain pointers into
 * the engine, so a model must not be used after those objects are gone.
 */
#include "ChartBuilder.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"
#include "RatioRequest.h"
#include "ovDateUtils.h"

#include <algorithm>

namespace {

// The length limit for line titles when a chart has one line per segment or per ratio. A segment
// name of 40 characters keeps its first 27.
constexpr int LineTitleLength = 27;

// Expects the bar type a series came back with, not the one asked for, since Auto names no spacing
// of its own. Each call overwrites both fields, so in a chart of several lines the last one
// decides.
void SetDateAxis(TChartAxes& AAxes, TBarType AUsed) {
  const TDateAxisFormat format = DateAxisFormat(AUsed);
  AAxes.DateFormat = format.Format;
  AAxes.IncrementDays = format.IncrementDays;
}

QString PeriodTitle(TDateTime ABegin, TDateTime AEnd, const FormatSettings& AFormat) {
  return FormatDateTime(AFormat.ShortDateFormat, ABegin, AFormat) + QStringLiteral(" - ") +
         FormatDateTime(AFormat.ShortDateFormat, AEnd, AFormat);
}

// A dated series of ARequest over ASegment.
struct TDatedSeries {
  // Filled together with Dates by one GetDatesSeries call, and handed on with it to
  // DatedLinePoints.
  std::vector<double> Values;
  std::vector<TDateTime> Dates;
  TBarType Used = TBarType::Auto;
};
// AIsFirst and AClearCash go straight to the engine. Charts with many lines pass AIsFirst for
// their first line alone, while the period comparison passes it for both of its lines and turns
// AClearCash off for the second.
TDatedSeries DatedSeries(TCluster& ASegment, const TRatioRequest& ARequest, TBarType ABarType,
                         bool AIsFirst, bool AClearCash) {
  TDatedSeries series;
  series.Used = ASegment.GetDatesSeries(ARequest, ABarType, series.Values, series.Dates, AIsFirst,
                                        AClearCash);
  return series;
}

// The longest line counts, because lines may differ in length: 12, 9 and 0 points give 12. It must
// run after the points are filled.
int DateCount(const TChartModel& AModel) {
  size_t count = 0;
  for (int i = FirstLineSeries; i < ChartSeriesCount; ++i)
    count = std::max(count, AModel.Series[i].Points.size());
  return static_cast<int>(count);
}

// The histogram of ASegments, its series tagged with ATag.
TChartModel HistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                           const std::vector<TSortedSegment>& ASegments, const TRatio& ARatio,
                           const THistogramChoice& AChoice, const TChartTag& ATag,
                           bool AShortMarks) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::CompareHistogram;
  FillHistogram(model, HistogramBars(ASegments, ARatio, AChoice.WithComparison, AShortMarks));
  // ChartHint finds the segment of a bar by the bar's index in this list, so it keeps the order in
  // which ASegments went to HistogramBars.
  for (const TSortedSegment& segment : ASegments)
    model.Segments.push_back(segment.Segment);
  TChartSeries& current = model.Series[HistogramCurrentSeries];
  // The titles are escaped so that an ampersand or angle bracket in them is shown as text and not
  // read as markup.
  current.Title = AChoice.CurrentTitle.toHtmlEscaped();
  current.Tag = ATag;
  if (AChoice.WithComparison) {
    TChartSeries& base = model.Series[HistogramBaseSeries];
    base.Title = AChoice.BaseTitle.toHtmlEscaped();
    base.Tag = ATag;
  }
  SetBottomAxisLabels(model.Axes, true, model.Kind);
  model.LegendVisible = IsChartLegendVisible(model.Kind, AChoice.HideLegend, 0);
  return model;
}

} // namespace

TChartModel BuildLineChart(const TChartModel& APrevious, bool AResetVisibility, TCluster& ASegment,
                           const TRatio& ARatio, TBarType ABarType, bool AHideLegend) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::Line;
  // The series comes before the axis because only its result tells which bar type was used.
  const TDatedSeries series = DatedSeries(ASegment, TRatioRequest(ARatio), ABarType, true, true);
  SetDateAxis(model.Axes, series.Used);
  SetBottomAxisLabels(model.Axes, false, model.Kind);

  TChartSeries& line = model.Series[FirstLineSeries];
  line.Points = DatedLinePoints(series.Dates, series.Values);
  line.Tag = &ASegment;
  line.Active = true;
  model.LegendVisible =
      IsChartLegendVisible(model.Kind, AHideLegend, static_cast<int>(series.Dates.size()));
  model.HideLegendEnabled = false;
  return model;
}

TChartModel BuildCompareLinesChart(const TChartModel& APrevious, bool AResetVisibility,
                                   TCluster& ASegment, const TRatio& ARatio, TBarType ABarType,
                                   bool AHideLegend, const FormatSettings& AFormat) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::CompareLines;
  SetBottomAxisLabels(model.Axes, false, model.Kind);
  const TRatioRequest request(ARatio);
  // The current period is computed first and clears the cache, which the base series then relies
  // on. Its bar type alone sets the date axis.
  const TDatedSeries currentSeries =
      DatedSeries(ASegment, request.WithPeriod(TRatioPeriod::Current), ABarType, true, true);
  SetDateAxis(model.Axes, currentSeries.Used);
  const QString dateFormat = model.Axes.DateFormat;
  TChartSeries& current = model.Series[FirstLineSeries];
  // The text of each date is made now, in the axis format, because X is replaced by a plain index
  // further down.
  current.Points = DatedLinePoints(currentSeries.Dates, currentSeries.Values, [&](TDateTime ADate) {
    return FormatDateTime(dateFormat, ADate, AFormat);
  });
  current.Title = PeriodTitle(ASegment.BeginDate(), ASegment.EndDate(), AFormat);

  // The base series completes the points of the current one: the cache is kept.
  const TDatedSeries baseSeries =
      DatedSeries(ASegment, request.WithPeriod(TRatioPeriod::Base), ABarType, true, false);
  TChartSeries& base = model.Series[ComparisonBaseSeries];
  base.Points = DatedLinePoints(baseSeries.Dates, baseSeries.Values);
  base.Title = PeriodTitle(ASegment.BeginDateBase(), ASegment.EndDateBase(), AFormat);

  // The two periods lie on different dates, so both lines are placed by point number instead. The
  // third point of either line gets X = 2, and the two are drawn above each other.
  model.Axes.IndexedX = true;
  for (TChartSeries* line : {&current, &base}) {
    for (size_t i = 0; i < line->Points.size(); ++i)
      line->Points[i].X = static_cast<double>(i);
    line->Tag = &ASegment;
    // The flag is added with OR so that flags already in TagNumber survive.
    line->TagNumber |= ChartTagComparison;
    line->Active = line->InLegend = true;
  }
  model.LegendVisible = IsChartLegendVisible(model.Kind, AHideLegend,
                                             static_cast<int>(currentSeries.Dates.size()));
  return model;
}

TChartModel BuildHistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                                TParameter& AParameter, const TRatio& ARatio,
                                const THistogramChoice& AChoice) {
  return HistogramChart(APrevious, AResetVisibility,
                        SortedByRatio(AParameter, ARatio, AChoice.Segments), ARatio, AChoice,
                        &AParameter, false);
}

TChartModel BuildSegmentHistogramChart(const TChartModel& APrevious, bool AResetVisibility,
                                       TCluster& ASegment, const TRatio& ARatio,
                                       const THistogramChoice& AChoice) {
  // A list of one lets the shared histogram code serve a single segment. The tag is then the
  // segment and not a parameter, which ChartHint uses to tell the two apart.
  const std::vector<TSortedSegment> segment{
      {&ASegment, ASegment.Name(), ASegment.Evaluate(TRatioRequest(ARatio), false).Value}};
  return HistogramChart(APrevious, AResetVisibility, segment, ARatio, AChoice, &ASegment, true);
}

TChartModel BuildPieChart(const TChartModel& APrevious, bool AResetVisibility,
                          TParameter& AParameter, const TRatio& ARatio, bool AShowEmptyValue,
                          bool AHideLegend, const QString& AOtherName) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::Pie;
  // The second flag is the inverted sort, which stays off here: the donut does not follow the
  // user's sort choice.
  const std::vector<TSortedSegment> segments =
      SortedByRatio(AParameter, ARatio, {false, false, AShowEmptyValue});
  const TRatioRequest share = TRatioRequest(ARatio).WithDivision(TDivideByType::Allocation);
  std::vector<TPieSlice> slices;
  for (const TSortedSegment& segment : segments) {
    // The share is a second computation per segment, so it is made only for names longer than
    // PieMarkNameLength. Other slices leave ShareText empty.
    TPieSlice slice{segment.Name, segment.Value, {}};
    if (segment.Name.size() > PieMarkNameLength)
      slice.ShareText = segment.Segment->Evaluate(share).Text;
    slices.push_back(std::move(slice));
  }
  // FillPie answers with indexes into slices, which run parallel to segments. An answer of 0 and 2
  // puts the first and third segments into the model, so that point 1 leads to the third.
  for (const int index : FillPie(model, slices, AOtherName))
    model.Segments.push_back(segments[index].Segment);
  model.Series[PieSeries].Tag = &AParameter;
  SetBottomAxisLabels(model.Axes, true, model.Kind);
  model.LegendVisible = IsChartLegendVisible(model.Kind, AHideLegend, 0);
  return model;
}

TChartModel BuildMultiLineChart(const TChartModel& APrevious, bool AResetVisibility,
                                TParameter& AParameter, const TRatio& ARatio, TBarType ABarType,
                                bool AShowEmptyValue, bool AHideLegend) {
  TChartModel model = TChartModel::Empty(APrevious, AResetVisibility);
  model.Kind = TChartStyle::MultiLine;
  // Kept so that the next BuildChart can tell whether the same parameter is drawn again and the
  // user's visibility choices still hold.
  model.MultiLineParameter = &AParameter;
  std::vector<TCluster*> segments = AParameter.Clusters();
  // The list is a copy, so the parameter keeps its empty-value segment.
  if (!AShowEmptyValue)
    std::erase(segments, AParameter.EmptyCluster());

  const TRatioRequest request(ARatio);
  int index = FirstLineSeries;
  for (TCluster* segment : segments) {
    if (index >= ChartSeriesCount)
      break;
    const TDatedSeries series =
        DatedSeries(*segment, request, ABarType, index == FirstLineSeries, true);
    TChartSeries& line = model.Series[index++];
    line.Points = DatedLinePoints(series.Dates, series.Values);
    line.Tag = segment;
    line.TagNumber |= ChartTagMultiLine;
    line.InLegend = true;
    line.Name = segment->Name().left(LineTitleLength);
    line.Title = line.Name.toHtmlEscaped();
    // Without a reset Active is left as Empty carried it over, so a line the user switched off
    // stays off.
    if (AResetVisibility)
      line.Active = true;
    SetDateAxis(model.Axes, series.Used);
  }
  // An earlier chart may have used more lines than this one. With three segments, every line
  // series after the third is switched off here.
  for (; index < ChartSeriesCount; ++index)
    model.Series[index].Active = false;
  SetBottomAxisLabels(model.Axes, true, model.Kind);
  model.LegendCheckBoxes = true;
  model.LegendVisible = IsChartLegendVisible(model.Kind, AHideLegend, DateCount(model));
  return model;
}

TChartModel BuildMultiRatioChart(const TChartModel& APrevious, TCluster& ASegment,
                                 TRatio& AChartRatio, const QStringList& AChartRatios,
                                 TBarType ABarType, bool AHideLegend) {
  TChartModel model = TChartModel::Empty(APrevious, false);
  model.Kind = TChartStyle::MultiRatio;
  // Visibility is carried over from the previous chart, so base bars switched on by an earlier
  // histogram could otherwise stay on. The line series need no such step, as each is set by
  // addLine or by the closing loop.
  model.Series[HistogramBaseSeries].Active = false;
  int index = FirstLineSeries;
  // The ratios drawn so far, by address. A name listed twice gives one line, and a listed ratio is
  // not offered again among the rest.
  std::vector<const TRatio*> shown;
  // Takes the next free series without checking that there is one, so each caller tests index
  // first. The series is computed before index moves on, because the first line is recognised by
  // it.
  const auto addLine = [&](TRatio& ARatio, bool AActive) {
    const TDatedSeries series =
        DatedSeries(ASegment, TRatioRequest(ARatio), ABarType, index == FirstLineSeries, true);
    TChartSeries& line = model.Series[index++];
    line.Points = DatedLinePoints(series.Dates, series.Values);
    line.Tag = &ARatio;
    line.Title = ChartLabel(ARatio.Name(), LineTitleLength);
    line.Name = ARatio.Name();
    line.InLegend = true;
    line.Active = AActive;
    SetDateAxis(model.Axes, series.Used);
    shown.push_back(&ARatio);
  };
  const TFinance& fin = ASegment.Fin();
  for (const QString& name : AChartRatios)
    if (const std::shared_ptr<TRatio> ratio = fin.FindRatio(name);
        ratio && index < ChartSeriesCount && std::ranges::find(shown, ratio.get()) == shown.end())
      addLine(*ratio, true);
  // Without a listed ratio the chart's own one is drawn, so that the chart is not empty.
  if (shown.empty() && index < ChartSeriesCount)
    addLine(AChartRatio, true);
  // These lines are filled with points although they are off, so switching one on needs no new
  // computation.
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios())
    if (index < ChartSeriesCount && ratio->RatioPeriod() == TRatioPeriod::Current &&
        std::ranges::find(shown, ratio.get()) == shown.end())
      addLine(*ratio, false);
  for (; index < ChartSeriesCount; ++index)
    model.Series[index].Active = false;
  SetBottomAxisLabels(model.Axes, false, model.Kind);
  model.LegendCheckBoxes = true;
  // The legend's check boxes are the only way to the ratios offered switched off.
  model.LegendVisible = !AHideLegend;
  return model;
}

TChartModel BuildChart(const TChartModel& APrevious, TFinance& AFin, const TChartInput& AInput) {
  TCluster* segment = AInput.Segment;
  // With nothing to compute the previous chart is returned as it was, title and kind included.
  if (!segment || !AInput.Ratio)
    return APrevious;
  const TRatio& ratio = *AInput.Ratio;
  const bool isTimeUsed = AFin.IsTimeUsed();
  const bool isSegmentSelected = AInput.Parameter == nullptr;
  const bool isSegmentChart = isSegmentSelected && isTimeUsed;
  // A selected segment brings its own parameter, which may be missing. The branches that need one
  // therefore test it.
  TParameter* parameter = isSegmentSelected ? segment->Parameter() : AInput.Parameter;

  // Without time in the data the donut is asked for whatever was selected, and the kinds kept for
  // the frame are ignored. CorrectChartKind may still change the choice.
  TChartStyle kind = isSegmentChart ? AInput.SegmentKind
                     : isTimeUsed   ? AInput.ParameterKind
                                    : TChartStyle::Pie;
  TChartKindFacts facts;
  facts.IsSegmentSelected = isSegmentSelected;
  facts.IsSegmentParameterDateOrMissing =
      !segment->Parameter() || segment->Parameter()->ParameterType() == TParameterType::ptDate;
  facts.IsTrendValid = AInput.IsTrendValid;
  kind = CorrectChartKind(kind, facts);
  // Visibility is kept only when lines per segment follow lines per segment of the same parameter.
  // The test uses the corrected kind, so it has to come after CorrectChartKind.
  const bool isResetDue = !(kind == TChartStyle::MultiLine &&
                            APrevious.Kind == TChartStyle::MultiLine &&
                            APrevious.MultiLineParameter == parameter && parameter);

  // This model, empty but with its kind set, is what remains when no case below builds a chart, as
  // with a donut that has no parameter.
  TChartModel model = TChartModel::Empty(APrevious, isResetDue);
  model.Kind = kind;
  if (isSegmentChart) {
    switch (kind) {
    case TChartStyle::Line: {
      // A segment that is one of a parameter's day clusters is replaced by the total of all data,
      // so the line runs over time and not over that single day.
      TCluster& drawn = segment->Parameter() && segment->Parameter()->PeriodClustersType() ==
                                                    TPeriodClustersType::Days
                            ? AFin.All()
                            : *segment;
      model = BuildLineChart(APrevious, isResetDue, drawn, ratio, AInput.BarType,
                             AInput.HideLegend);
      break;
    }
    case TChartStyle::CompareLines:
      model = BuildCompareLinesChart(APrevious, isResetDue, *segment, ratio, AInput.BarType,
                                     AInput.HideLegend, AInput.Format);
      break;
    case TChartStyle::MultiRatio:
      model = BuildMultiRatioChart(APrevious, *segment, *AInput.Ratio, AInput.ChartRatios,
                                   AInput.BarType, AInput.HideLegend);
      break;
    default:
      break;
    }
  } else {
    switch (kind) {
    case TChartStyle::Pie:
      if (parameter)
        model = BuildPieChart(APrevious, isResetDue, *parameter, ratio, AInput.ShowEmptyValue,
                              AInput.HideLegend, AInput.OtherName);
      break;
    case TChartStyle::CompareHistogram: {
      THistogramChoice choice;
      choice.WithComparison = AFin.IsComparePeriods();
      choice.Segments = {!choice.WithComparison, AInput.InvertSort, AInput.ShowEmptyValue};
      choice.HideLegend = AInput.HideLegend;
      choice.CurrentTitle = PeriodTitle(AFin.CurPeriodFrom(), AFin.CurPeriodTo(), AInput.Format);
      choice.BaseTitle = PeriodTitle(AFin.BasePeriodFrom(), AFin.BasePeriodTo(), AInput.Format);
      // A selected segment without a parameter has no siblings to compare with, so it gets a
      // histogram of its own.
      model = parameter ? BuildHistogramChart(APrevious, isResetDue, *parameter, ratio, choice)
                        : BuildSegmentHistogramChart(APrevious, isResetDue, *segment, ratio, choice);
      break;
    }
    case TChartStyle::MultiLine:
      if (parameter)
        model = BuildMultiLineChart(APrevious, isResetDue, *parameter, ratio, AInput.BarType,
                                    AInput.ShowEmptyValue, AInput.HideLegend);
      break;
    default:
      break;
    }
  }
  model.Kind = kind;

  TChartTitleParts title;
  title.FilterName = AInput.FilterName;
  // A selected segment means that AInput.Parameter is null, so the other branch can use it without
  // a test.
  if (isSegmentSelected)
    title.SegmentName = segment->Name();
  else
    title.ParameterName = AInput.Parameter->Name();
  // Without time the chart of a selected segment is built from its parameter's segments, so the
  // title names that parameter too.
  if (!isTimeUsed && isSegmentSelected && segment->Parameter())
    title.SegmentParameterName = segment->Parameter()->Name();
  title.RatioName = ratio.Name();
  model.Title = ChartTitle(title);
  // This call comes after the builder's own and overrides it. A donut drawn for a selected segment
  // was built with true and gets false here.
  SetBottomAxisLabels(model.Axes, !isSegmentSelected, kind);
  model.HideLegendEnabled = kind != TChartStyle::Line;
  return model;
}
