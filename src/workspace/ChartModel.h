#pragma once

// What the analysis chart shows, apart from the chart kit that draws it: the kind after its
// corrections, the title, the series with their points, labels, marks and tags, the legend and
// the axes, and for the hover the series and point under the mouse. Plain values and functions
// only, so every decision is checked without a screen.

#include "KdxTypes.h"
#include "ovTypes.h"

#include <QRgb>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TCluster;
class TParameter;
class TRatio;

// The chart's fixed series, in list order: the histogram's base bars, the donut, the histogram's
// current bars, then the lines.
inline constexpr int ChartSeriesCount = 10;
inline constexpr int HistogramBaseSeries = 0;
inline constexpr int PieSeries = 1;
inline constexpr int HistogramCurrentSeries = 2;
inline constexpr int FirstLineSeries = 3;
// The base line of a comparison.
inline constexpr int ComparisonBaseSeries = 4;

// Tag numbers of a series (flags).
inline constexpr int ChartTagHistogramCurrent = 1;
inline constexpr int ChartTagHistogramBase = 2;
inline constexpr int ChartTagMultiLine = 4;
inline constexpr int ChartTagComparison = 8;

// The histogram shows at most this many bars, with or without the base period.
inline constexpr int HistogramMaxBars = 25;
// Slices of the donut below this share (in percent) are gathered in one "other" slice when there
// are at least two of them.
inline constexpr double PieOtherSlicePercent = 2.0;

// The object a series shows; the hover hint reads it.
using TChartTag = std::variant<std::monostate, TCluster*, TParameter*, TRatio*>;

struct TChartPoint {
  double X = 0;
  double Y = 0;
  // Axis or slice label (escaped for the kit's rich text).
  QString Label;
  // Text of the point's mark; empty: the kit's own.
  QString MarkText;
  bool Marker = false;
};

enum class TChartSeriesKind : uint8_t { Bar, Donut, Line };

struct TChartSeries {
  TChartSeriesKind Kind = TChartSeriesKind::Line;
  QRgb Color = 0;
  bool Dotted = false;
  QString Title;
  // The name of what the series shows as plain text: the hint's lines name the series by it.
  QString Name;
  std::vector<TChartPoint> Points;
  bool Active = false;
  bool InLegend = false;
  bool MarksVisible = false;
  TChartTag Tag;
  int TagNumber = 0;
};

struct TChartAxes {
  // Date format of the bottom axis (the kernel's format letters) and its step in days; empty for
  // a bar or donut chart.
  QString DateFormat;
  int IncrementDays = 0;
  // The lines' points stand at their indexes under the labels of the first line's points (the
  // two periods of a comparison side by side), not at their dates.
  bool IndexedX = false;
  int LabelAngle = 0;
  int LabelSeparation = 10;
  // The left axis starts at 0 when its maximum is above 0.
  bool LeftMinimumZero = true;
};

struct TChartModel {
  TChartStyle Kind = TChartStyle::None;
  QString Title;
  std::array<TChartSeries, ChartSeriesCount> Series;
  TChartAxes Axes;
  bool LegendVisible = false;
  bool LegendCheckBoxes = false;
  // The segments of a parameter in chart order; the hint of a bar or slice reads them.
  std::vector<TCluster*> Segments;
  // The main window's "hide legend" action.
  bool HideLegendEnabled = true;
  // The parameter whose segments the multi lines show; none for the other kinds. Drawing the
  // same parameter again keeps the lines the user switched on or off.
  const TParameter* MultiLineParameter = nullptr;

  // Every series cleared, with its fixed kind and colour and the histogram's tag numbers.
  // AResetVisibility switches every series off.
  static TChartModel Empty(const TChartModel& APrevious, bool AResetVisibility);
};

// What a kind is about.
enum class TChartSubject : uint8_t { Nothing, Segment, Parameter };
TChartSubject ChartKindSubject(TChartStyle AKind);

// The facts of the selection that correct the kind.
struct TChartKindFacts {
  bool IsSegmentSelected = false;
  // The selected segment has no parameter, or a date parameter.
  bool IsSegmentParameterDateOrMissing = false;
  bool IsTrendValid = true;
};
// A pie or share chart of a date segment and a comparison without a valid trend become a line.
TChartStyle CorrectChartKind(TChartStyle AKind, const TChartKindFacts& AFacts);

// The chart's title from names of data (escaped). ASegmentName with a selected segment,
// AParameterName with a selected parameter; ASegmentParameterName is added when the engine uses
// no time column and a segment is selected.
struct TChartTitleParts {
  QString FilterName;
  std::optional<QString> SegmentName;
  std::optional<QString> ParameterName;
  std::optional<QString> SegmentParameterName;
  QString RatioName;
};
QString ChartTitle(const TChartTitleParts& AParts);

// A name from data cut to AMaxLength characters and escaped for rich text.
QString ChartLabel(const QString& AName, int AMaxLength);

// A segment with the value it is sorted by.
struct TSortedSegment {
  TCluster* Segment = nullptr;
  QString Name;
  double Value = 0;
};
// Largest first (smallest first with AInvert); NaN always last, infinities as numbers; equal
// values keep their order.
void SortSegmentsByValue(std::vector<TSortedSegment>& ASegments, bool AInvert);

// One bar of the histogram: the current value, and the base value with comparison.
struct THistogramBar {
  QString Name;
  double Current = 0;
  std::optional<double> Base;
  QString CurrentMark;
  QString BaseMark;
};
// Fills the histogram series (current on series 2, base on series 0 with comparison) from the
// first HistogramMaxBars bars.
void FillHistogram(TChartModel& AModel, const std::vector<THistogramBar>& ABars);

// A longer name marks its slice with this many characters and the share.
inline constexpr int PieMarkNameLength = 20;

// One slice of the donut.
struct TPieSlice {
  QString Name;
  double Value = 0;
  // The share text the slice shows when its name is long.
  QString ShareText;
};
// Fills the donut series: labels cut to 55 characters; a name longer than 20 characters marks its
// slice with its first 20 characters, ".. " and the share. Slices below PieOtherSlicePercent of
// the whole are gathered in one slice named AOtherName when there are two or more; a slice without
// a positive value has no place in the donut.
// Answers the indexes of ASlices that have a slice of their own, in slice order.
std::vector<int> FillPie(TChartModel& AModel, const std::vector<TPieSlice>& ASlices,
                         const QString& AOtherName);

// Which marks of the donut's slices AValues (in drawing order, clockwise from twelve o'clock) are
// drawn: larger slices first, a mark is left out where it would cover a drawn mark on the same
// side. AMarkHeight is a mark's height as a share of the marks' distance from the centre.
std::vector<bool> PieMarksShown(const std::vector<double>& AValues, double AMarkHeight);

// Whether bottom axis labels turned by AAngle degrees are drawn whole rather than cut by the kit:
// the widest of them (AWidth by AHeight) turned takes at most a third of AChartHeight.
bool AxisLabelsFitWhole(double AWidth, double AHeight, int AAngle, double AChartHeight);

// A dated line: the points with markers on the first and the last.
std::vector<TChartPoint> DatedLinePoints(const std::vector<TDateTime>& ADates,
                                         const std::vector<double>& AValues,
                                         const std::function<QString(TDateTime)>& ALabel = {});

// Format and step of the bottom axis for the bar period a date series used.
struct TDateAxisFormat {
  QString Format;
  int IncrementDays = 0;
};
TDateAxisFormat DateAxisFormat(TBarType ABarType);

// Upright labels for a segment or the multi lines, slanted ones for the segments of a parameter.
void SetBottomAxisLabels(TChartAxes& AAxes, bool AIsParameterSelected, TChartStyle AKind);

// The legend shows for the kinds that compare (unless hidden by the user) and for short series.
bool IsChartLegendVisible(TChartStyle AKind, bool AHideLegend, int ADateCount);

// A value of a duration ratio in seconds.
double DurationInSeconds(double AValue, TDurationType AType);

// The point of the chart under the mouse, in chart values.
struct TChartHover {
  int Series = -1;
  int Index = -1;
};
// AEntered is the series the mouse entered last (-1 none), else the first active series is
// used. A line series gives the point nearest to AX, with AX beyond the end the last point of the
// active line that reaches furthest, and among the active lines that reach AX the one vertically
// nearest to AY. A bar or donut series gives the index ABarIndex the kit found under the mouse.
// Nothing for a series without points or an index outside the series.
std::optional<TChartHover> FindChartHover(const TChartModel& AModel, int AEntered, double AX,
                                          double AY, int ABarIndex = -1);

// The period a hint over ASeries speaks of: the base period on the base line of a comparison.
TRatioPeriod HintPeriod(TChartStyle AKind, int ASeries);

// A point marker is enlarged unless it is the first or the last of its series.
bool IsHoverMarkerEnlarged(const TChartModel& AModel, const TChartHover& AHover);

// One hint line per active tagged line series at AIndex, from the last series to the first: the
// series name and its value formatted by AFormat, bold for AHovered. A series without a point at
// AIndex gives no line.
std::vector<THintData>
SeriesValueLines(const TChartModel& AModel, int AIndex, int AHovered,
                 const std::function<QString(int ASeries, double AValue)>& AFormat);
