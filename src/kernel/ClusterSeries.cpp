// A segment's ratio over time: one chart point per day, week, month or year of the ratio's
// period, each computed over the days of the point that lie in the period.

#include "Cash.h"
#include "Cluster.h"
#include "DayRange.h"
#include "EnginePeriodsGuard.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "ovConstants.h"
#include "ovDateUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Duration values arrive in seconds.
constexpr double SecondsPerMinute = 60;
constexpr double SecondsPerHour = 3600;
constexpr double SecondsPerDay = 86400;

// The first and the last moment of a series.
struct TSeriesBounds {
  TDateTime From;
  TDateTime To;
};

// Year from five years on, month above 92 days, else day.
TBarType AutoBarType(const TSeriesBounds& ABounds) {
  if (DecodeDate(ABounds.To).Year - DecodeDate(ABounds.From).Year >= 5)
    return TBarType::Year;
  return DaysBetween(ABounds.To, ABounds.From) > 92 ? TBarType::Month : TBarType::Day;
}

TDateIncFunction StepOf(TBarType ABarType) {
  switch (ABarType) {
  case TBarType::Week:
    return [](TDateTime AValue, int ASteps) { return IncWeek(AValue, ASteps); };
  case TBarType::Month:
    return [](TDateTime AValue, int ASteps) { return IncMonth(AValue, ASteps); };
  case TBarType::Year:
    return [](TDateTime AValue, int ASteps) { return IncYear(AValue, ASteps); };
  default:
    return [](TDateTime AValue, int ASteps) { return IncDay(AValue, ASteps); };
  }
}

// The kind of a series' step; Auto for none.
TBarType StepType(TDateIncFunction AStep) {
  for (TBarType type : {TBarType::Day, TBarType::Week, TBarType::Month, TBarType::Year}) {
    if (AStep == StepOf(type))
      return type;
  }
  return TBarType::Auto;
}

TDateTime AlignedStart(TBarType ABarType, TDateTime AValue) {
  switch (ABarType) {
  case TBarType::Week:
    return StartOfTheWeek(AValue);
  case TBarType::Month:
    return StartOfTheMonth(AValue);
  case TBarType::Year:
    return StartOfTheYear(AValue);
  default:
    return StartOfTheDay(AValue);
  }
}

// The unit of a series of durations whose largest value is AMax seconds.
TDurationType DurationUnit(double AMax, bool AHms) {
  if (AMax <= 180)
    return TDurationType::dtSecunds;
  if (AMax <= 3 * SecondsPerHour)
    return TDurationType::dtMinutes;
  if (AMax <= 3 * SecondsPerDay || AHms)
    return TDurationType::dtHours;
  return TDurationType::dtDates;
}

double SecondsOf(TDurationType AUnit) {
  switch (AUnit) {
  case TDurationType::dtMinutes:
    return SecondsPerMinute;
  case TDurationType::dtHours:
    return SecondsPerHour;
  case TDurationType::dtDates:
    return SecondsPerDay;
  default:
    return 1;
  }
}

// The period of the ratio's series over the segment: a period segment's own, else the
// engine's, narrowed by the periods of the drill-down.
TSeriesBounds SeriesBounds(const TCluster& ACluster, TRatioPeriod APeriod) {
  const TFinance& fin = ACluster.Fin();
  const bool base = APeriod == TRatioPeriod::Base;
  TSeriesBounds bounds{base ? fin.BasePeriodFrom() : fin.CurPeriodFrom(),
                       base ? fin.BasePeriodTo() : fin.CurPeriodTo()};
  if (const auto* period = dynamic_cast<const TPeriodTimes*>(&ACluster))
    bounds = base ? TSeriesBounds{period->BeginDateBase(), period->EndDateBase()}
                  : TSeriesBounds{period->Begin(), period->End()};
  const std::vector<TCluster*>& stack = ACluster.Fin().Filters();
  for (std::size_t i = 1; i < stack.size(); ++i) {
    // A period segment without dates of its own narrows nothing.
    if (const auto* period = dynamic_cast<const TPeriod*>(stack[i])) {
      if (const TDateTime from = period->BeginDate(); from != 0)
        bounds.From = std::max(bounds.From, from);
      if (const TDateTime to = period->EndDate(); to != 0)
        bounds.To = std::min(bounds.To, to);
    }
  }
  return bounds;
}

// Whether some row of the segment has a date in the column the ratio splits rows by.
bool HasDatedRow(const TCluster& ACluster, const TRatio& ARatio) {
  const TFinance& fin = ACluster.Fin();
  const TParameter* dates = ARatio.UserDateParameter();
  if (!dates)
    dates = fin.ParameterTime();
  if (!dates)
    return false;
  const bool allDates = dynamic_cast<const TParameterAllDates*>(dates) != nullptr;
  return std::any_of(ACluster.Timons().begin(), ACluster.Timons().end(), [&](int32_t AIndex) {
    return (allDates ? fin.Timon(AIndex).Time : dates->DateOfRow(AIndex)) != 0;
  });
}

// Whether the flags of the view's or the ratio's filter follow the engine's periods.
bool FiltersFollowPeriods(const TFinance& AFin, const TRatio& ARatio) {
  const std::shared_ptr<TFilter> own = ARatio.UserFilter();
  return (AFin.Filter() && AFin.Filter()->IsTimeUsedAndReloadNeeded()) ||
         (own && own->IsTimeUsedAndReloadNeeded());
}

// The time column's dates when a point's value over the segment comes from the rows of the
// point's days alone and the segment holds its rows in time order: each point then reads only
// its own rows. None otherwise.
const std::vector<TDateTime>* PointsReadTheirDays(const TCluster& ACluster, const TRatio& ARatio,
                                                  TRatioPeriod APeriod) {
  const TParameter* time = ACluster.Fin().ParameterTime();
  const std::shared_ptr<TFilter> own = ARatio.UserFilter();
  if (!time || !time->HasDateTimes() || ARatio.UserDateParameter() || (own && own->IsTimeUsed()) ||
      APeriod == TRatioPeriod::Trend ||
      dynamic_cast<const TPeriodTimes*>(&ACluster) != nullptr)
    return nullptr;
  const std::vector<TDateTime>& dates = time->DateTimes();
  const TRowList& rows = ACluster.Timons();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::size_t(rows[i]) >= dates.size() ||
        (i > 0 && dates[std::size_t(rows[i])] < dates[std::size_t(rows[i - 1])]))
      return nullptr;
  }
  return &dates;
}

// The rows, in time order, whose days lie in AFrom..ATo.
std::span<const int32_t> RowsOfDays(const TRowList& ARows, const std::vector<TDateTime>& ADates,
                                    TDateTime AFrom, TDateTime ATo) {
  const auto day = [&](int32_t AIndex) { return WholeDay(ADates[std::size_t(AIndex)]); };
  const auto first = std::partition_point(
      ARows.begin(), ARows.end(), [&](int32_t AIndex) { return day(AIndex) < WholeDay(AFrom); });
  const auto last = std::partition_point(
      first, ARows.end(), [&](int32_t AIndex) { return day(AIndex) <= WholeDay(ATo); });
  return {first, last};
}

} // namespace

TBarType TCluster::GetDatesSeries(const TRatio& ARatio, TBarType ABarType,
                                  std::vector<double>& AValues, std::vector<TDateTime>& ADates,
                                  bool AIsFirst, bool AClearCash) {
  return GetDatesSeries(TRatioRequest(ARatio), ABarType, AValues, ADates, AIsFirst, AClearCash);
}

TBarType TCluster::GetDatesSeries(const TRatioRequest& ARequest, TBarType ABarType,
                                  std::vector<double>& AValues, std::vector<TDateTime>& ADates,
                                  bool AIsFirst, bool AClearCash) {
  const TRatio& ratio = *ARequest.Ratio;
  if (const std::shared_ptr<TRatio> source = ratio.SubFinRatio()) {
    TCluster* other = GetSubCluster(ratio);
    return other ? other->GetDatesSeries(*source, ABarType, AValues, ADates, AIsFirst, AClearCash)
                 : ABarType;
  }
  TFinance& fin = *FFin;
  if (AIsFirst)
    fin.SetDurationType(TDurationType::dtNotDuration);
  if (AClearCash)
    CashSeries().clear();

  const TRatioPeriod period = ARequest.Period;
  const bool base = period == TRatioPeriod::Base;
  const TSeriesBounds bounds = SeriesBounds(*this, period);
  const TBarType barType = ABarType == TBarType::Auto ? AutoBarType(bounds) : ABarType;
  if (!HasDatedRow(*this, ratio) || bounds.From > bounds.To)
    return barType;

  const TDateIncFunction step = StepOf(barType);
  const TDateTime aligned = AlignedStart(barType, bounds.From);
  SetBeginDateSeries(aligned);
  SetDateIncFunction(step);

  // Each point narrows the ratio's period to its days; a trend compares them with the whole
  // base period, scaled to their length.
  const TRatioPeriods engine{fin.CurPeriodFrom(), fin.CurPeriodTo(), fin.BasePeriodFrom(),
                             fin.BasePeriodTo()};
  const std::vector<TDateTime>* ownDays = PointsReadTheirDays(*this, ratio, period);
  std::optional<TEnginePeriodsGuard> engineGuard;
  if (FiltersFollowPeriods(fin, ratio))
    engineGuard.emplace(fin);
  const std::size_t firstValue = AValues.size();
  double largest = -std::numeric_limits<double>::infinity();
  std::vector<std::unique_ptr<TCash>>& points = CashSeries();
  TDateTime start = aligned;
  bool last = false;
  for (std::size_t point = 0; !last && start <= bounds.To; ++point) {
    TDateTime next = step(start, 1);
    if (next > bounds.To) {
      next = bounds.To + 1;
      last = true;
    }
    const TDateTime from = point == 0 ? bounds.From : start;
    const TDateTime to = next - 1;
    TRatioPeriods periods = engine;
    (base ? periods.BaseFrom : periods.CurFrom) = from;
    (base ? periods.BaseTo : periods.CurTo) = to;
    if (engineGuard)
      engineGuard->Set(periods);

    TRatioRequest request = ARequest;
    request.Series = true;
    request.CacheAllowed = false;
    request.Periods = periods;
    if (ownDays)
      request.PointRows = TPointRows{this, RowsOfDays(Timons(), *ownDays, from, to)};
    double value = Evaluate(request, false).Value;
    if (std::isnan(value))
      value = 0;
    AValues.push_back(value);
    ADates.push_back(start);
    largest = std::max(largest, value);

    // The point keeps the accumulator of its period, dated by the point's days.
    if (points.size() <= point)
      points.push_back(std::make_unique<TCash>());
    TCash& accumulated = fin.CashFor(*this);
    TCashPeriod& kept = base ? points[point]->BasePeriod() : points[point]->CurPeriod();
    kept.Assign(base ? accumulated.BasePeriod() : accumulated.CurPeriod());
    kept.SetDate(from);
    kept.SetDateTo(to);
    start = next;
  }

  const TParameter* sum = ratio.SumParameter();
  if (ratio.RatioType() != TRatioType::Count && sum &&
      DurationFieldTypes.Contains(sum->FieldType())) {
    if (AIsFirst)
      fin.SetDurationType(DurationUnit(largest, sum->FieldType() == TFieldType::ftDurationHms));
    const double unit = SecondsOf(fin.DurationType());
    for (std::size_t i = firstValue; i < AValues.size(); ++i)
      AValues[i] /= unit;
  }
  return barType;
}

TBarType TCluster::SeriesStep() const {
  return StepType(DateIncFunction());
}

QString TCluster::DateLabel(TDateTime ADate, const QString& ADTFormat) const {
  const FormatSettings& format = FFin->FormatSet();
  QString label = FormatDateTime(ADTFormat, ADate, format);
  QString extra;
  const TBarType step = SeriesStep();
  if (step == TBarType::Week) {
    label += QStringLiteral(" - ") + FormatDateTime(ADTFormat, ADate + 6, format);
    extra = GlobalStrings.Week.toLower() + u' ' + QString::number(WeekOfTheYear(ADate));
  } else if (step == TBarType::Day) {
    extra = FormatDateTime(QStringLiteral("ddd"), ADate, format).toLower();
  }
  if (extra.isEmpty())
    return label;
  return step == TBarType::Day ? extra + u' ' + label : label + QStringLiteral(" | ") + extra;
}
