/*
 * Checks the chart model as plain data, without drawing it. Tests of the fill functions start from
 * TChartModel::Empty, let one function write into the Series array and read the points back
 * through the series constants. The others run tables of cases through free functions for sorting,
 * titles, chart kinds, axes and hints. The hover tests share a two-line model that SetUp builds
 * anew, so a test may change it freely.
 */
#include "ChartModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

std::vector<double> Values(const std::vector<TSortedSegment>& ASegments) {
  std::vector<double> values;
  for (const TSortedSegment& segment : ASegments)
    values.push_back(segment.Value);
  return values;
}

// Matches NaN with NaN, so whole orders compare.
void ExpectSameOrder(const std::vector<double>& AActual, const std::vector<double>& AExpected) {
  // The assertion leaves this helper alone, which keeps the loop from reading past the shorter
  // vector; the calling test goes on.
  ASSERT_EQ(AActual.size(), AExpected.size());
  for (size_t i = 0; i < AActual.size(); ++i) {
    if (std::isnan(AExpected[i]))
      EXPECT_TRUE(std::isnan(AActual[i])) << "at " << i;
    else
      EXPECT_EQ(AActual[i], AExpected[i]) << "at " << i;
  }
}

// Names each segment by its place in the input, as the size is read before the push: {2, NaN} gets
// the names 0 and 1. The segment pointer is null, so code under test must not follow it.
std::vector<TSortedSegment> Segments(const std::vector<double>& AValues) {
  std::vector<TSortedSegment> segments;
  for (double value : AValues)
    segments.push_back({nullptr, QString::number(segments.size()), value});
  return segments;
}

// Inverting turns the numbers round, infinities included, but leaves NaN at the end. Swapping the
// arguments of a comparison that puts NaN last would bring NaN to the front instead.
TEST(ChartModelSort, NaNLastInfinitiesAsNumbersInBothDirections) {
  struct Case {
    std::vector<double> Input;
    bool Invert;
    std::vector<double> Expected;
  };
  const Case cases[] = {
      {{1, NaN, 3, 2}, false, {3, 2, 1, NaN}},
      {{1, NaN, 3, 2}, true, {1, 2, 3, NaN}},
      {{NaN, -Inf, 5, Inf, NaN, 0}, false, {Inf, 5, 0, -Inf, NaN, NaN}},
      {{NaN, -Inf, 5, Inf, NaN, 0}, true, {-Inf, 0, 5, Inf, NaN, NaN}},
      {{NaN, NaN}, false, {NaN, NaN}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    auto segments = Segments(c.Input);
    SortSegmentsByValue(segments, c.Invert);
    ExpectSameOrder(Values(segments), c.Expected);
  }
}

// The names show the input places: 7 stood at 3, the three 2s at 0, 2 and 5, the NaNs at 1 and 4.
// Ties and the NaN tail must both keep input order, as in a stable sort.
TEST(ChartModelSort, EqualValuesKeepTheirOrder) {
  auto segments = Segments({2, NaN, 2, 7, NaN, 2});
  SortSegmentsByValue(segments, false);
  QStringList names;
  for (const TSortedSegment& segment : segments)
    names << segment.Name;
  EXPECT_EQ(names, QStringList({"3", "0", "2", "5", "1", "4"}));
}

// A strict weak order: a sort over many NaN values among numbers never breaks down.
TEST(ChartModelSort, ManyNaNValuesAmongNumbers) {
  // Every third input from i = 0 to 198 is NaN, which makes 67 of the 200. The numbers between
  // them are scattered: 37 for i = 1, 74 for i = 2, 47 for i = 4.
  std::vector<double> input;
  for (int i = 0; i < 200; ++i)
    input.push_back(i % 3 == 0 ? NaN : static_cast<double>((i * 37) % 101));
  auto segments = Segments(input);
  SortSegmentsByValue(segments, false);
  const auto values = Values(segments);
  const auto firstNaN =
      std::find_if(values.begin(), values.end(), [](double V) { return std::isnan(V); });
  EXPECT_TRUE(std::is_sorted(values.begin(), firstNaN, std::greater<>()));
  EXPECT_TRUE(std::all_of(firstNaN, values.end(), [](double V) { return std::isnan(V); }));
  EXPECT_EQ(values.end() - firstNaN, 67);
}

// Values fall from 100 and bases from 50, one per bar, so the bars arrive in descending order.
// Without a base the optional stays empty, which is not the same as a base of zero.
std::vector<THistogramBar> Bars(int ACount, bool AWithBase) {
  std::vector<THistogramBar> bars;
  for (int i = 0; i < ACount; ++i) {
    THistogramBar bar{QStringLiteral("Segment %1").arg(i), 100.0 - i, std::nullopt, "c", "b"};
    if (AWithBase)
      bar.Base = 50.0 - i;
    bars.push_back(bar);
  }
  return bars;
}

// The limit of 25 holds for each series, not for both together: 30 bars with bases give 25 current
// and 25 base points. The base series is active just when it received points.
TEST(ChartModelHistogram, AtMost25BarsAlsoWithComparison) {
  struct Case {
    int Segments;
    bool WithBase;
    size_t Current;
    size_t Base;
  };
  const Case cases[] = {
      {30, false, 25, 0}, {30, true, 25, 25}, {25, true, 25, 25}, {3, true, 3, 3}, {0, false, 0, 0},
  };
  for (const Case& c : cases) {
    TChartModel model = TChartModel::Empty({}, true);
    FillHistogram(model, Bars(c.Segments, c.WithBase));
    EXPECT_EQ(model.Series[HistogramCurrentSeries].Points.size(), c.Current) << c.Segments;
    EXPECT_EQ(model.Series[HistogramBaseSeries].Points.size(), c.Base) << c.Segments;
    EXPECT_EQ(model.Series[HistogramBaseSeries].Active, c.Base > 0);
  }
}

TEST(ChartModelHistogram, BarsPairUpWithCutEscapedLabels) {
  TChartModel model = TChartModel::Empty({}, true);
  // The cut at 29 characters comes before the escaping. Escaped text is longer, and cutting it
  // could split an entity in the middle.
  const QString longName = QStringLiteral("<b>x</b> and a name well past the cut");
  FillHistogram(model, {{longName, 7, 3.0, "7 ", "3 "}});
  const TChartPoint& current = model.Series[HistogramCurrentSeries].Points.at(0);
  const TChartPoint& base = model.Series[HistogramBaseSeries].Points.at(0);
  EXPECT_EQ(current.Label, longName.left(29).toHtmlEscaped());
  EXPECT_TRUE(current.Label.startsWith("&lt;b&gt;x&lt;/b&gt;"));
  EXPECT_EQ(base.Label, current.Label);
  EXPECT_EQ(current.X, base.X);
  EXPECT_EQ(current.Y, 7);
  EXPECT_EQ(base.Y, 3);
  EXPECT_EQ(current.MarkText, "7 ");
  EXPECT_EQ(base.MarkText, "3 ");
}

// An empty first part drops its colon too. Two names are joined by a comma, and the last part
// follows a dash. Each part is escaped, so a name with tags in it is shown as typed.
TEST(ChartModelTitle, PartsJoinAndNamesStayText) {
  struct Case {
    TChartTitleParts Parts;
    QString Expected;
  };
  const Case cases[] = {
      {{"", QStringLiteral("Moscow"), std::nullopt, std::nullopt, "Revenue"}, "Moscow - Revenue"},
      {{"Won", QStringLiteral("Moscow"), std::nullopt, std::nullopt, "Revenue"},
       "Won: Moscow - Revenue"},
      {{"Won", std::nullopt, QStringLiteral("City"), std::nullopt, "Revenue"},
       "Won: City - Revenue"},
      {{"", std::nullopt, QStringLiteral("City"), std::nullopt, "Revenue"}, "City - Revenue"},
      {{"", QStringLiteral("Moscow"), std::nullopt, QStringLiteral("City"), "Revenue"},
       "Moscow, City - Revenue"},
      {{"<i>f</i>", QStringLiteral("<b>x</b>"), std::nullopt, QStringLiteral("A & B"), "\"r\""},
       "&lt;i&gt;f&lt;/i&gt;: &lt;b&gt;x&lt;/b&gt;, A &amp; B - &quot;r&quot;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChartTitle(c.Parts), c.Expected);
}

// A pie turns into a line when the first two facts are both true; with either one false it stays.
// CompareLines falls back to Line when the third fact is false, while MultiLine ignores that fact.
TEST(ChartModelKind, Corrections) {
  struct Case {
    TChartStyle Kind;
    TChartKindFacts Facts;
    TChartStyle Expected;
  };
  const TChartKindFacts dateSegment{true, true, true};
  const TChartKindFacts plainSegment{true, false, true};
  const TChartKindFacts dateParameterSelected{false, true, true};
  const TChartKindFacts noTrend{true, false, false};
  const Case cases[] = {
      {TChartStyle::Pie, dateSegment, TChartStyle::Line},
      {TChartStyle::BarShare, dateSegment, TChartStyle::Line},
      {TChartStyle::CompareHistogram, dateSegment, TChartStyle::CompareHistogram},
      {TChartStyle::Pie, plainSegment, TChartStyle::Pie},
      {TChartStyle::Pie, dateParameterSelected, TChartStyle::Pie},
      {TChartStyle::CompareLines, noTrend, TChartStyle::Line},
      {TChartStyle::CompareLines, plainSegment, TChartStyle::CompareLines},
      {TChartStyle::MultiLine, noTrend, TChartStyle::MultiLine},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CorrectChartKind(c.Kind, c.Facts), c.Expected) << static_cast<int>(c.Kind);
}

// SetChartStyle moves the selection in line with these answers: Line wants a segment, Pie a
// parameter, and Bar, whose subject is Nothing, leaves the selection as it is.
TEST(ChartModelKind, Subjects) {
  EXPECT_EQ(ChartKindSubject(TChartStyle::Line), TChartSubject::Segment);
  EXPECT_EQ(ChartKindSubject(TChartStyle::CompareLines), TChartSubject::Segment);
  EXPECT_EQ(ChartKindSubject(TChartStyle::MultiRatio), TChartSubject::Segment);
  EXPECT_EQ(ChartKindSubject(TChartStyle::Pie), TChartSubject::Parameter);
  EXPECT_EQ(ChartKindSubject(TChartStyle::CompareHistogram), TChartSubject::Parameter);
  EXPECT_EQ(ChartKindSubject(TChartStyle::MultiLine), TChartSubject::Parameter);
  EXPECT_EQ(ChartKindSubject(TChartStyle::Bar), TChartSubject::Nothing);
  EXPECT_EQ(ChartKindSubject(TChartStyle::None), TChartSubject::Nothing);
}

// Zero, NaN and negative values get no slice, as they have no share of a circle. Of the four left,
// the two small ones, 1 and 1.5, merge into one slice of 2.5, which leaves three points.
TEST(ChartModelPie, LongNamesAndTheOtherSlice) {
  TChartModel model = TChartModel::Empty({}, true);
  const QString name40 = QStringLiteral("A segment name of exactly forty letters.");
  ASSERT_EQ(name40.size(), 40);
  FillPie(model,
          {{name40, 50, "50%"},
           {"Short", 45, "45%"},
           {"Tiny <1>", 1, "1%"},
           {"Tiny 2", 1.5, "1.5%"},
           {"Nothing", 0, "0%"},
           {"Unknown", NaN, "-"},
           {"Loss", -3, "-3%"}},
          "Others");
  const auto& points = model.Series[PieSeries].Points;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].Label, name40);
  // The mark cuts the long name to 20 characters and adds the value text, while the label keeps
  // all 40. A short name leaves the mark text empty.
  EXPECT_EQ(points[0].MarkText, name40.left(20) + ".. 50%");
  EXPECT_EQ(points[1].Label, "Short");
  EXPECT_TRUE(points[1].MarkText.isEmpty());
  EXPECT_EQ(points[2].Label, "Others");
  EXPECT_DOUBLE_EQ(points[2].Y, 2.5);
  EXPECT_TRUE(model.Series[PieSeries].Active);
}

// Merging a single small slice would hide its name and save no room, so 1 out of 100 stays. Labels
// are cut at 55 characters; plain letters show the limit because escaping leaves their length
// alone.
TEST(ChartModelPie, OneSmallSliceKeepsItsNameAndLabelsAreCut) {
  TChartModel model = TChartModel::Empty({}, true);
  const QString name60 = QString(60, QChar('n'));
  FillPie(model, {{name60, 99, "99%"}, {"<b>x</b>", 1, "1%"}}, "Others");
  const auto& points = model.Series[PieSeries].Points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].Label.size(), 55);
  EXPECT_EQ(points[1].Label, "&lt;b&gt;x&lt;/b&gt;");
}

// Answers one flag per value, in slice order. In the case of 60, 33, 3, 2.5 and 1.5 the middles of
// the last three slices lie about 20, 10 and 3 degrees before twelve o'clock, so their marks are
// almost level and just the largest is kept. With taller marks that one gives way to the mark of
// 33 as well.
TEST(ChartModelPie, MarksThatWouldCoverALargerSlicesMarkAreLeftOut) {
  struct TCase {
    const char* Name;
    std::vector<double> Values;
    double MarkHeight;
    std::vector<bool> Shown;
  };
  const TCase cases[] = {
      // Both marks at mid height, one on each side.
      {"halves", {1, 1}, 0.1, {true, true}},
      {"six equal slices", {1, 1, 1, 1, 1, 1}, 0.1, {true, true, true, true, true, true}},
      // Three small slices before twelve o'clock: only the largest of them keeps its mark.
      {"small slices side by side", {60, 33, 3, 2.5, 1.5}, 0.1, {true, true, true, false, false}},
      {"taller marks", {60, 33, 3, 2.5, 1.5}, 1.0, {true, true, false, false, false}},
      {"no value, no mark", {5, 0, NaN, -1, 5}, 0.1, {true, false, false, false, true}},
      {"nothing to share", {0, 0}, 0.1, {false, false}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PieMarksShown(c.Values, c.MarkHeight), c.Shown) << c.Name;
}

// A turned label is width times sine plus height times cosine high. At 45 degrees 150 by 15 needs
// about 117, which fits a third of 450 but not of 263. At 90 degrees it needs 150: a third of 400
// is too little, and a third of 450 is exactly enough, so the limit itself counts as fitting.
TEST(ChartModelAxes, TurnedLabelsAreWholeWhereAThirdOfTheChartHoldsThem) {
  struct TCase {
    double Width, Height;
    int Angle;
    double ChartHeight;
    bool Whole;
  };
  const TCase cases[] = {
      {150, 15, 45, 450, true}, {150, 15, 45, 263, false}, {150, 15, 0, 60, true},
      {150, 15, 0, 40, false},  {150, 15, 90, 400, false}, {150, 15, 90, 450, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AxisLabelsFitWhole(c.Width, c.Height, c.Angle, c.ChartHeight), c.Whole)
        << c.Angle << " in " << c.ChartHeight;
}

TEST(ChartModelSeries, EmptyModelKeepsVisibilityUnlessReset) {
  TChartModel previous = TChartModel::Empty({}, true);
  previous.Series[5].Active = true;
  // Points are set beside the flag to show that Empty drops the former and carries over the
  // latter, unless its second argument is true.
  previous.Series[5].Points = DatedLinePoints({1}, {2});
  previous.Series[5].Tag = static_cast<TRatio*>(nullptr);

  const TChartModel kept = TChartModel::Empty(previous, false);
  EXPECT_TRUE(kept.Series[5].Active);
  EXPECT_TRUE(kept.Series[5].Points.empty());
  EXPECT_EQ(TChartModel::Empty(previous, true).Series[5].Active, false);

  EXPECT_EQ(kept.Series[HistogramBaseSeries].Color, 0xffd3d3d3);
  EXPECT_EQ(kept.Series[HistogramBaseSeries].TagNumber, ChartTagHistogramBase);
  EXPECT_EQ(kept.Series[HistogramCurrentSeries].TagNumber, ChartTagHistogramCurrent);
  EXPECT_EQ(kept.Series[FirstLineSeries].Color, 0xffe7b13b);
  EXPECT_EQ(kept.Series[ComparisonBaseSeries].Color, 0xffaa66cc);
  EXPECT_EQ(kept.Series[9].Color, 0xff9e1101);
  EXPECT_TRUE(kept.Series[8].Dotted);
  EXPECT_EQ(kept.Series[PieSeries].Kind, TChartSeriesKind::Donut);
  EXPECT_EQ(kept.Series[4].TagNumber, 0);
}

TEST(ChartModelSeries, DatedLineMarksItsEnds) {
  // Four dates against three values give three points, so the extra date is ignored. The label
  // comes from the function passed in, here the bare day number.
  const auto points = DatedLinePoints({10, 11, 12, 13}, {1, 2, 3},
                                      [](TDateTime ADate) { return QString::number(ADate); });
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(points[0].Marker);
  EXPECT_FALSE(points[1].Marker);
  EXPECT_TRUE(points[2].Marker);
  EXPECT_EQ(points[1].X, 11);
  EXPECT_EQ(points[1].Label, "11");
  EXPECT_TRUE(DatedLinePoints({}, {}).empty());
}

// Months are written as lower-case mmm, which the chart view has to turn into MMM, since Qt reads
// mm as minutes. The increment is a period's rough length in days, and 0 for daily bars.
TEST(ChartModelAxes, DateFormatByBarPeriod) {
  struct Case {
    TBarType Bar;
    QString Format;
    int Increment;
  };
  const Case cases[] = {
      {TBarType::Day, "dd mmm yyyy", 0},
      {TBarType::Week, "dd mmm yyyy", 7},
      {TBarType::Month, "mmm yyyy", 30},
      {TBarType::Year, "yyyy", 365},
  };
  for (const Case& c : cases) {
    const TDateAxisFormat format = DateAxisFormat(c.Bar);
    EXPECT_EQ(format.Format, c.Format);
    EXPECT_EQ(format.IncrementDays, c.Increment);
  }
}

TEST(ChartModelAxes, LabelsAndLegend) {
  TChartAxes axes;
  // One axes object goes through all three calls, so each call must overwrite the angle left by
  // the one before.
  SetBottomAxisLabels(axes, true, TChartStyle::CompareHistogram);
  EXPECT_EQ(axes.LabelAngle, 45);
  EXPECT_EQ(axes.LabelSeparation, 0);
  SetBottomAxisLabels(axes, true, TChartStyle::MultiLine);
  EXPECT_EQ(axes.LabelAngle, 0);
  EXPECT_EQ(axes.LabelSeparation, 10);
  SetBottomAxisLabels(axes, false, TChartStyle::Pie);
  EXPECT_EQ(axes.LabelAngle, 0);

  EXPECT_TRUE(IsChartLegendVisible(TChartStyle::Pie, false, 100));
  EXPECT_TRUE(IsChartLegendVisible(TChartStyle::CompareLines, false, 100));
  // A plain line loses its legend from a count of 10, while a pie and compared lines keep theirs
  // at 100. A true flag hides it for MultiLine even at 3.
  EXPECT_FALSE(IsChartLegendVisible(TChartStyle::Line, false, 10));
  EXPECT_TRUE(IsChartLegendVisible(TChartStyle::Line, false, 9));
  EXPECT_FALSE(IsChartLegendVisible(TChartStyle::MultiLine, true, 3));
}

// The factors are 60, 3600 and 86400, so two days make 172800. Seconds and values that are no
// duration come back unchanged.
TEST(ChartModelHint, DurationsInSeconds) {
  EXPECT_EQ(DurationInSeconds(2, TDurationType::dtMinutes), 120);
  EXPECT_EQ(DurationInSeconds(2, TDurationType::dtHours), 7200);
  EXPECT_EQ(DurationInSeconds(2, TDurationType::dtDates), 172800);
  EXPECT_EQ(DurationInSeconds(2, TDurationType::dtSecunds), 2);
  EXPECT_EQ(DurationInSeconds(2, TDurationType::dtNotDuration), 2);
}

// Two lines: the current one over days 0..4, the base one over days 0..6.
class ChartHoverTest : public testing::Test {
protected:
  // Points lie one day apart from day 0, so X and index coincide. The base line stays at 5 after
  // its first point, far below the rising current line, and runs two days longer to cover the
  // stretch past the other's end.
  void SetUp() override {
    FModel = TChartModel::Empty({}, true);
    FModel.Series[FirstLineSeries].Points = DatedLinePoints({0, 1, 2, 3, 4}, {10, 20, 30, 40, 50});
    FModel.Series[FirstLineSeries].Active = true;
    FModel.Series[ComparisonBaseSeries].Points =
        DatedLinePoints({0, 1, 2, 3, 4, 5, 6}, {0, 5, 5, 5, 5, 5, 5});
    FModel.Series[ComparisonBaseSeries].Active = true;
  }
  TChartModel FModel;
};

TEST_F(ChartHoverTest, LinePointsBySeriesAndPlace) {
  struct Case {
    int Entered;
    double X;
    double Y;
    int Series;
    int Index;
  };
  // X picks the nearest index, then the vertical distance picks the line. For (2.1, 6) the index
  // is 2, where the lines stand at 30 and 5, so the base wins by 1 against 24 although the current
  // line was entered. X beyond the ends is held to the first or last point.
  const Case cases[] = {
      {FirstLineSeries, 1.4, 20, FirstLineSeries, 1},
      {FirstLineSeries, 1.6, 30, FirstLineSeries, 2},
      // Vertically nearer to the base line at the same index.
      {FirstLineSeries, 2.1, 6, ComparisonBaseSeries, 2},
      {ComparisonBaseSeries, 3.0, 39, FirstLineSeries, 3},
      // Beyond the current line's end: the base line reaches further.
      {FirstLineSeries, 5.2, 50, ComparisonBaseSeries, 5},
      {FirstLineSeries, 9.0, 50, ComparisonBaseSeries, 6},
      {FirstLineSeries, -3.0, 10, FirstLineSeries, 0},
      // Nothing entered: the first active series.
      {-1, 0.9, 20, FirstLineSeries, 1},
  };
  for (const Case& c : cases) {
    const auto hover = FindChartHover(FModel, c.Entered, c.X, c.Y);
    ASSERT_TRUE(hover) << c.X;
    EXPECT_EQ(hover->Series, c.Series) << c.X << " " << c.Y;
    EXPECT_EQ(hover->Index, c.Index) << c.X << " " << c.Y;
  }
}

TEST_F(ChartHoverTest, NoIndexOutsideASeries) {
  FModel.Series[HistogramCurrentSeries].Points = DatedLinePoints({0, 1}, {1, 2});
  FModel.Series[HistogramCurrentSeries].Active = true;
  // A bar's index is handed in, not found from X, so it is checked against the series: with two
  // points, 2 and -1 both give no hover.
  EXPECT_FALSE(FindChartHover(FModel, HistogramCurrentSeries, 0, 0, 2));
  EXPECT_FALSE(FindChartHover(FModel, HistogramCurrentSeries, 0, 0, -1));
  const auto bar = FindChartHover(FModel, HistogramCurrentSeries, 0, 0, 1);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->Index, 1);
  // A series without points, and a chart without an active series.
  EXPECT_FALSE(FindChartHover(FModel, PieSeries, 0, 0, 0));
  EXPECT_FALSE(FindChartHover(TChartModel::Empty({}, true), -1, 1, 1));
  EXPECT_TRUE(
      SeriesValueLines(FModel, 40, FirstLineSeries, [](int, double) { return "v"; }).empty());
}

// The ends carry a marker from DatedLinePoints already, so of five points 0 and 4 are refused and
// 2 is accepted. A series of -1 means none and must be caught before the array is indexed.
TEST_F(ChartHoverTest, EnlargedMarkerOnlyInside) {
  EXPECT_FALSE(IsHoverMarkerEnlarged(FModel, {FirstLineSeries, 0}));
  EXPECT_TRUE(IsHoverMarkerEnlarged(FModel, {FirstLineSeries, 2}));
  EXPECT_FALSE(IsHoverMarkerEnlarged(FModel, {FirstLineSeries, 4}));
  EXPECT_FALSE(IsHoverMarkerEnlarged(FModel, {-1, 2}));
}

TEST_F(ChartHoverTest, ValueLinesFromTheLastSeriesWithTheHoveredBold) {
  FModel.Series[FirstLineSeries].Tag = static_cast<TRatio*>(nullptr);
  FModel.Series[FirstLineSeries].Name = "Revenue";
  FModel.Series[ComparisonBaseSeries].Tag = static_cast<TRatio*>(nullptr);
  FModel.Series[ComparisonBaseSeries].Name = "Deals";
  // Series 5 has points, a name and a tag but is not active, so it must be left out. Lines run
  // from the highest series down, so it would otherwise come first.
  FModel.Series[5].Points = FModel.Series[FirstLineSeries].Points;
  FModel.Series[5].Name = "Off";
  FModel.Series[5].Tag = static_cast<TRatio*>(nullptr);
  // Index 4 reads 5 from the base line and 50 from the current one, and the formatter puts the
  // series number in front. Bold follows the hovered series, not the place in the list.
  const auto lines =
      SeriesValueLines(FModel, 4, ComparisonBaseSeries, [](int ASeries, double AValue) {
        return QStringLiteral("%1:%2").arg(ASeries).arg(AValue);
      });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Name, "Deals");
  EXPECT_EQ(lines[0].Value, "4:5");
  EXPECT_TRUE(lines[0].Bold);
  EXPECT_EQ(lines[1].Name, "Revenue");
  EXPECT_EQ(lines[1].Value, "3:50");
  EXPECT_FALSE(lines[1].Bold);
}

} // namespace
