// The engine's time and money columns, its periods, the rows of the current filters and the
// period columns.

#include "DayRange.h"
#include "GridArrayWrapper.h"
#include "KDXKernel.h"
#include "KernelFin.h"
#include "ParallelFor.h"
#include "PeriodTimes.h"
#include "ovClock.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovWorkTime.h"

#include <QLocale>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace {

// Columns recalculated side by side at most: each pass holds a sort buffer of up to all rows.
constexpr std::size_t MaxColumnPasses = 8;

// Longest reach back, in days, from the newest date in the days column. Both ends count, so a
// capped span gives 101 segments.
constexpr qint64 DaysShownBack = 100;
constexpr qint64 DaysShownAroundNow = 70;
// Once the newest date lies more than this many days past now, the days column is centred on now
// instead of ending at the newest date.
constexpr qint64 DaysAheadForNow = 50;
constexpr qint64 WeeksSpanDays = 730;

// A segment of a column: owned by it and shown.
template <typename T> T& AddShownSegment(TParameter& AColumn, const QString& AName) {
  auto segment = std::make_unique<T>(AColumn.Fin());
  segment->SetName(AName);
  // The reference is taken before the move, because the unique_ptr is null afterwards. The object
  // itself stays where it is on the heap, so the reference holds for as long as the column keeps
  // the segment.
  T& result = *segment;
  AColumn.AddClusterInitial(std::move(segment));
  AColumn.EditClusters().push_back(&result);
  return result;
}

// A standard period of the time column: its kind, range and name.
std::unique_ptr<TPeriodTimes> NewPeriod(TFinance& AFin, TTimeType AType, const QString& AName,
                                        TDateTime ABegin, TDateTime AEnd) {
  auto period = std::make_unique<TPeriodTimes>(AFin);
  period->SetTimeType(AType);
  period->SetName(AName);
  period->SetPeriod(ABegin, AEnd);
  return period;
}

} // namespace

// Looks a configured name up in AList. When the data wrapper's aliases are field paths, the alias
// is first turned into the localized field title, since the columns are searched by that title.
// AIndex is negative when the result is false, so it must not be used as an index then.
bool TFinance::FindParameterByAlias(const std::vector<TParameter*>& AList, const QString& AAlias,
                                    int& AIndex) const {
  const bool byPath = FDataWrapper && FDataWrapper->AliasIsFieldPath();
  AIndex = IndexOfParameter(AList, byPath ? FDataWrapper->FieldAliasToLocalizedFieldTitle(AAlias)
                                          : AAlias);
  return AIndex >= 0;
}

// Picks the money and time columns from the kernel's settings. Without a kernel both names are
// empty strings, which go through the same lookup. A name that isn't found clears the column
// instead of keeping the previous one.
void TFinance::UpdateTimeMoney() {
  const std::shared_ptr<TKDXKernel> kernel = KDX();
  const QString money = kernel ? kernel->Money : QString();
  const QString time = kernel ? kernel->Time : QString();
  int index = -1;
  // The setting "DontUse" switches money off even if a column of that name is found.
  if (FindParameterByAlias(FParametersSumPossible, money, index) && money != u"DontUse")
    SetParameterMoney(FParametersSumPossible[std::size_t(index)]);
  else
    SetParameterMoney(nullptr);
  if (FindParameterByAlias(FParametersTimePossible, time, index))
    SetParameterTime(FParametersTimePossible[std::size_t(index)]);
  else
    SetParameterTime(nullptr);
}

// Returns the first non-zero time in All's row order, so it is the earliest date only if All is
// already sorted by time. A time of 0 stands for a row without a date, and 0 is also the result
// when no row has one.
TDateTime TFinance::CalcFirstDay() const {
  for (int32_t index : FAll->Timons()) {
    if (FTimons[std::size_t(index)].Time != 0)
      return FTimons[std::size_t(index)].Time;
  }
  return 0;
}

// Rebuilds the segments of the time column: the current period over the whole dated span, then
// day, week, month and year ranges, then the rows without a date. The ranges overlap, so one row
// can belong to several segments. Throws when there is no time column or All has no rows. The
// current and base bounds set here are what RecalculatePeriods later classifies rows by.
void TFinance::CreateTimePeriods() {
  StateChanged();
  if (!FParameterTime)
    throw Exception(QStringLiteral("Error: [CreateTimePeriods] no time column"));
  TParameter& column = *FParameterTime;
  const TGlobalStrings& texts = GlobalStrings;
  auto withoutDate = NewPeriod(*this, TTimeType::ttBadDate, texts.WithoutDate, 0, 0);

  // Sorting comes first because the last row's time and CalcFirstDay below both rely on the order.
  FAll->SortByTime();
  if (FAll->Timons().empty())
    throw Exception(QStringLiteral("Error: [CreateTimePeriods] no rows"));
  const TDateTime last = FTimons[std::size_t(FAll->Timons().back())].Time;
  FCurPeriodTo = last;
  FCurPeriodFrom = CalcFirstDay();
  auto current = std::make_unique<TPeriod>(*this);
  current->SetName(texts.CurrentPeriod);
  current->SetPeriodType(TPeriodType::ptCurrent);
  // Steps before the calendar's first day stop at that day, so rows dated in the years 1 and
  // 9999 still make periods.
  FBasePeriodTo = IncDayClamped(FCurPeriodFrom, -1);
  // The base period has as many days as the current one and ends the day before it. For a current
  // period of 11 to 20 March, DaysBetween is 9, so the base runs from 10 days before the 11th, 1
  // March, to 10 March.
  FBasePeriodFrom = IncDayClamped(FCurPeriodFrom, -(DaysBetween(FCurPeriodTo, FCurPeriodFrom) + 1));

  const TDateTime today = DateOf(Clock().Now());
  // The data counts as live when its newest date is yesterday or later. The ranges are then
  // anchored to today and named as current ones; otherwise they are anchored to the last row's
  // date and named as last ones.
  const bool live = WholeDay(FDateTimeMax) > today - 2;
  const auto named = [this](const QString& AText, TDateTime ADate) {
    return AText + QStringLiteral(", ") + DateToStr(ADate, FFormatSet);
  };
  const TDateTime dayDate = live ? today : last;
  auto day = NewPeriod(*this, TTimeType::ttDay, named(live ? texts.Today : texts.LastDay, dayDate),
                       dayDate, dayDate);
  const TDateTime end = dayDate;
  const TDateParts endParts = DecodeDate(end);
  const TDateTime before = IncDayClamped(dayDate, -1);
  auto dayBefore =
      NewPeriod(*this, TTimeType::ttDay, named(live ? texts.Yesterday : texts.DayBefore, before),
                before, before);
  auto week = NewPeriod(*this, TTimeType::ttWeek, live ? texts.CurrentWeek : texts.LastWeek,
                        StartOfTheWeek(end), end);
  // One day before this week's Monday is the Sunday of the previous week, and the start of that
  // Sunday's week is the Monday wanted. The previous month is found the same way.
  const TDateTime previousWeekStart = StartOfTheWeek(IncDayClamped(StartOfTheWeek(end), -1));
  auto previousWeek = NewPeriod(*this, TTimeType::ttWeek, texts.PreviousWeek, previousWeekStart,
                                EndOfTheWeek(previousWeekStart));
  const QString& monthName = FFormatSet.ShortMonthNames[std::size_t(endParts.Month - 1)];
  auto month =
      NewPeriod(*this, TTimeType::ttMonth,
                (live ? texts.CurrentMonth : texts.LastMonth) + QStringLiteral(", ") + monthName,
                StartOfTheMonth(end), end);
  const TDateTime previousMonthStart = StartOfTheMonth(IncDayClamped(StartOfTheMonth(end), -1));
  // Zero-based index of the previous month, wrapping at the year's start: March gives (3 + 10) %
  // 12 = 1, February, and January gives 11, December.
  const QString& previousMonthName =
      FFormatSet.ShortMonthNames[std::size_t((endParts.Month + 10) % 12)];
  auto previousMonth = NewPeriod(*this, TTimeType::ttMonth,
                                 texts.PreviousMonth + QStringLiteral(", ") + previousMonthName,
                                 previousMonthStart, EndOfTheMonth(previousMonthStart));
  // The current week and month stop at the anchor day, but the year runs to the last row's time,
  // so rows dated after today are still within it.
  auto year = NewPeriod(*this, TTimeType::ttYear,
                        (live ? texts.CurrentYear : texts.LastYear) + QStringLiteral(", ") +
                            QString::number(endParts.Year),
                        StartOfTheYear(end), last);

  FAll->SetParameter(&column);
  TCluster& currentSegment = *column.AddClusterInitial(std::move(current));
  std::vector<TPeriodTimes*> ranges;
  // The order of this list is the order of the segments in the column. The raw pointers are taken
  // from the column once it owns the periods, for use in the passes below.
  for (std::unique_ptr<TPeriodTimes>* period :
       {&day, &dayBefore, &week, &previousWeek, &month, &previousMonth, &year})
    ranges.push_back(static_cast<TPeriodTimes*>(column.AddClusterInitial(std::move(*period))));
  // Added last on purpose: the removal further down finds this segment by its final position.
  auto* without = static_cast<TPeriodTimes*>(column.AddClusterInitial(std::move(withoutDate)));

  // The times of All's rows are read once; then each segment takes its rows in a pass of its
  // own, the passes side by side. Times in ascending order (no NaN among them) put the rows of a
  // segment together: its pass then reads only the times from the first not before its days to
  // the first after them.
  const TRowList& rows = FAll->Timons();
  std::vector<TDateTime> times(rows.size());
  std::atomic<bool> ascending = true;
  ParallelForSlices(rows.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
    for (std::size_t i = ABegin; i < AEnd; ++i) {
      times[i] = FTimons[std::size_t(rows[i])].Time;
      // The previous time is read from its row object, not from times[i - 1], because at the start
      // of a slice that element belongs to another slice and may not be written yet. The negated
      // >= also turns the flag off for NaN, which fails any comparison.
      if (!(i == 0 || times[i] >= FTimons[std::size_t(rows[i - 1])].Time))
        ascending = false;
    }
  });
  // Adds to a segment the rows whose time passes AHolds. With ascending times, two binary searches
  // narrow the scan to the given days; otherwise every time is tested. The searches compare whole
  // days, so AHolds still decides about each time within them.
  const auto take = [&](TCluster& ASegment, TDateTime AFirstDay, TDateTime ALastDay,
                        const auto& AHolds) {
    auto from = times.begin();
    auto to = times.end();
    if (ascending) {
      from = std::partition_point(times.begin(), times.end(), [&](TDateTime ATime) {
        return WholeDay(ATime) < WholeDay(AFirstDay);
      });
      to = std::partition_point(from, times.end(), [&](TDateTime ATime) {
        return WholeDay(ATime) <= WholeDay(ALastDay);
      });
      // An upper bound on the rows to come, as AHolds may still refuse some of them.
      ASegment.ReserveTimons(std::size_t(to - from));
    }
    for (auto time = from; time != to; ++time) {
      if (AHolds(*time))
        ASegment.AddTimon(rows[std::size_t(time - times.begin())]);
    }
  };
  // Task 0 fills the rows without a date, task 1 the current period, and task n the range n - 2.
  // Each task adds to its own segment and merely reads the shared times and rows, so no lock is
  // needed.
  ParallelFor(int(ranges.size()) + 2, [&](int ASegment) {
    if (ASegment == 0)
      take(*without, 0, 0, [](TDateTime ATime) { return ATime == 0; });
    else if (ASegment == 1)
      take(currentSegment, FCurPeriodFrom, FCurPeriodTo, [this](TDateTime ATime) {
        // A zero time means no date, so it is kept out even when the period spans day 0.
        return ATime != 0 && IsInDayRange(ATime, FCurPeriodFrom, FCurPeriodTo);
      });
    else {
      const TPeriodTimes& range = *ranges[std::size_t(ASegment - 2)];
      take(*ranges[std::size_t(ASegment - 2)], range.Begin(), range.End(), [&](TDateTime ATime) {
        return ATime != 0 && IsInDayRange(ATime, range.Begin(), range.End());
      });
    }
  });
  if (without->Timons().empty())
    column.DeleteClusterInitial(column.ClustersInitialCount() - 1);
  for (const std::unique_ptr<TCluster>& segment : column.ClustersInitial()) {
    if (auto* period = dynamic_cast<TPeriodTimes*>(segment.get()))
      period->CalcBasePeriod();
  }
}

// Recalculates what depends on the period bounds, in a fixed order: the period of each row, the
// user's filters, the columns if asked for, and finally the filtered rows. On failure the engine
// is marked stale with the cause, and the exception goes on to the caller.
void TFinance::RecalculatePeriods(bool AIsCalcClusters) {
  StateChanged();
  // Cleared before the work starts; a failure below sets it again through MarkStale.
  FStaleCause.clear();
  try {
    if (const std::shared_ptr<TCalculateWorkTime> workTime = WorkTimeCalculator())
      workTime->CalcWorkingConstants(Clock());
    if (IsTimeUsed()) {
      const TRowList& rows = FAll->Timons();
      ParallelForSlices(rows.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
        for (std::size_t i = ABegin; i < AEnd; ++i) {
          TTimon& timon = FTimons[std::size_t(rows[i])];
          // The current period is tested first, so it wins for a row that both ranges would hold.
          // Rows in neither get ptDefault, which also overwrites a period left from an earlier
          // pass.
          if (IsInDayRange(timon.Time, FCurPeriodFrom, FCurPeriodTo))
            timon.Period = TPeriodType::ptCurrent;
          else if (IsInDayRange(timon.Time, FBasePeriodFrom, FBasePeriodTo))
            timon.Period = TPeriodType::ptBase;
          else
            timon.Period = TPeriodType::ptDefault;
        }
      });
    }
    if (FIsDateFilters)
      ReadUserFilters();
    if (!IsTimeUsed())
      FAll->UpdateCounts();
    if (AIsCalcClusters)
      RecalculateColumns();
    // Has to follow the classification and the filters above, since it reads the period of each
    // row and asks the filters about it.
    RebuildInitialDataFiltered();
  } catch (const EAbort& e) {
    MarkStale(e.Message());
    // Rethrown unchanged, so callers can still tell an abort from an error; other exceptions are
    // wrapped with a prefix.
    throw;
  } catch (const std::exception& e) {
    const QString message =
        QStringLiteral("ERROR: [TFinance.RecalculatePeriods] ") + ExceptionMessage(e);
    MarkStale(message);
    throw Exception(message);
  }
}

// Recalculates the analysed columns on several threads. Each thread draws the next column from a
// shared counter and stores its results under that column's index, so slots are not shared between
// threads. Caches of shown segments are merged into FShownCashes at the end, and only if no column
// failed.
void TFinance::RecalculateColumns() {
  FShownCashes.clear();
  // Every column's shares divide by All: accumulated once here, each pass starts from it.
  if (FRatioCount && !FParameters.empty())
    FAll->CalculateRatioAsDouble(*FRatioCount);
  std::vector<std::exception_ptr> failures(FParameters.size());
  // By column, the caches of its shown segments.
  std::vector<TSegmentCashes> shown(FParameters.size());
  std::atomic<std::size_t> next = 0;
  auto passes = [&] {
    TColumnCashes cashes;
    // Points at the local caches of this pass, so it must be reset before the lambda returns and
    // they are destroyed.
    FThreadColumnPass = {this, &cashes};
    // The atomic increment gives each column to exactly one thread, and a thread that finishes
    // early simply takes more of them.
    for (std::size_t i = next++; i < FParameters.size(); i = next++) {
      cashes.Segments.clear();
      cashes.All = FCashAll;
      try {
        FParameters[i]->RecalculateSegments();
        for (const TCluster* segment : FParameters[i]->Clusters()) {
          // Moves the map node out without copying the cache. What isn't extracted is dropped when
          // the next column clears the map.
          if (const auto cash = cashes.Segments.find(segment); cash != cashes.Segments.end())
            shown[i].insert(cashes.Segments.extract(cash));
        }
      } catch (...) {
        // An exception leaving a thread's function would terminate the program, so it is kept
        // under the column's index and the remaining columns go on.
        failures[i] = std::current_exception();
      }
    }
    FThreadColumnPass = {};
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. Three
  // columns on a 16-core machine give 3 threads: this one and two helpers.
  const std::size_t threads = std::min<std::size_t>(
      {FParameters.size(), std::max(1u, std::thread::hardware_concurrency()), MaxColumnPasses});
  {
    // The helpers join when this vector goes out of scope at the end of the block. The failures
    // and caches read after it are therefore complete.
    std::vector<std::jthread> helpers;
    try {
      for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(passes);
    } catch (const std::system_error&) {
      // No thread to be had: the threads there are take every column.
    }
    passes();
  }
  // The first failing column's failure, whichever thread met it first.
  for (const std::exception_ptr& failure : failures) {
    if (failure)
      std::rethrow_exception(failure);
  }
  for (TSegmentCashes& caches : shown)
    FShownCashes.merge(caches);
}

void TFinance::MarkStale(const QString& ACause) {
  // No figure of a half-done pass is offered: the filtered rows are empty, caches serve
  // nothing, and every calculation raises until the periods are recalculated.
  FInitialDataFiltered.clear();
  StateChanged();
  FStaleCause = ACause;
}

// Collects the table rows that pass the filters and the period, in ascending row order. Rows are
// marked in parallel first and gathered serially afterwards. With a unique-by column, the first
// passing row of each text is kept and empty texts are left out: passing rows with A, B, A and an
// empty text give the first two.
void TFinance::RebuildInitialDataFiltered() {
  // Each unique-by text once when a drill-down ratio asks for it.
  FInitialDataFiltered.clear();
  // The lock keeps the ratio alive while its column is in use. If the ratio is gone, no unique-by
  // rule applies.
  const std::shared_ptr<TRatio> ratioTemp = FRatioTemp.lock();
  const TParameter* unique = ratioTemp ? ratioTemp->UniqueByColumn() : nullptr;
  const TStringColumn* uniqueColumn = nullptr;
  std::vector<uint8_t> seen;
  if (unique && unique->IndexInDataSet() >= 0 &&
      unique->IndexInDataSet() < FInitialData.ColumnCount()) {
    uniqueColumn = &FInitialData.Column(unique->IndexInDataSet());
    // One flag per distinct text, indexed by the text's id in the column.
    seen.assign(uniqueColumn->DistinctCount(), 0);
  }
  const bool filterByTime = FFilter && FFilter->IsTimeUsed();
  // The rows in the table's order, whatever the order of the row objects.
  std::vector<uint8_t> passing(std::size_t(std::max<qsizetype>(FInitialData.RowCount(), 0)), 0);
  // The restriction to the current period is lifted when there is no time column in use, or when
  // the filter itself selects by time.
  const bool everyPeriod = !IsTimeUsed() || filterByTime;
  ParallelForSlices(FTimons.size(), RowsPerTask, [&](std::size_t ABegin, std::size_t AEnd) {
    for (std::size_t i = ABegin; i < AEnd; ++i) {
      const TTimon& timon = FTimons[i];
      // The cast turns a negative row number into a huge one, so this single comparison rejects
      // both ends. The store is atomic because row objects in different slices may name the same
      // row; they all write 1, so relaxed order is enough.
      if (IsFilterAllowed(timon) && (timon.Period == TPeriodType::ptCurrent || everyPeriod) &&
          std::size_t(timon.Row) < passing.size())
        std::atomic_ref<uint8_t>(passing[std::size_t(timon.Row)])
            .store(1, std::memory_order_relaxed);
    }
  });
  // Stays serial, because which row of a repeated text is kept depends on going through the rows
  // in order.
  for (std::size_t row = 0; row < passing.size(); ++row) {
    if (!passing[row])
      continue;
    if (uniqueColumn) {
      const TStringColumn::TId id = uniqueColumn->Id(qsizetype(row));
      if (id == TStringColumn::EmptyId || seen[id])
        continue;
      seen[id] = 1;
    }
    FInitialDataFiltered.push_back(int32_t(row));
  }
}

// Works as a switch: a call for a column that is shown hides it and returns nullptr, and otherwise
// the column is filled and returned. A kind outside the first switch also gives nullptr. The
// column is recognised by its displayed name.
TParameter* TFinance::AddPeriodClusters(TPeriodClustersType APeriodClustersType) {
  StateChanged();
  if (FPeriodClusters.Contains(APeriodClustersType))
    FPeriodClusters.Exclude(APeriodClustersType);
  else
    FPeriodClusters.Include(APeriodClustersType);

  const TGlobalStrings& texts = GlobalStrings;
  QString name;
  switch (APeriodClustersType) {
  case TPeriodClustersType::Months:
    name = texts.Months;
    break;
  case TPeriodClustersType::WeekDays:
    name = texts.WeekDays;
    break;
  case TPeriodClustersType::Days:
    name = texts.Days;
    break;
  case TPeriodClustersType::Hours:
    name = texts.TimesOfDay;
    break;
  case TPeriodClustersType::Weeks:
    name = texts.Weeks;
    break;
  case TPeriodClustersType::Total:
    name = texts.Total;
    break;
  default:
    return nullptr;
  }

  const int shown = IndexOfParameter(FParameters, name);
  if (shown >= 0) {
    // Removes just the pointer from the shown list. The column stays in FParametersInitial, where
    // the next call finds it again.
    FParameters.erase(FParameters.begin() + shown);
    return nullptr;
  }
  TParameter* column = nullptr;
  const int existing = IndexOfParameter(FParametersInitial, name);
  if (existing >= 0) {
    column = FParametersInitial[std::size_t(existing)].get();
    // A reused column still has its old segments, and the code below adds a full new set.
    ClearParameterSegments(*column);
  } else {
    auto created = std::make_unique<TParameterPeriodClusters>(*this);
    created->SetIsVirtual(true);
    column = AddParameterInitial(std::move(created));
  }
  column->SetIsDontSort(true);
  InsertAnalysedColumn(*column);
  column->SetName(name);
  column->SetPeriodClustersType(APeriodClustersType);

  switch (APeriodClustersType) {
  case TPeriodClustersType::Months:
    AddMonthSegments(*column);
    break;
  case TPeriodClustersType::WeekDays: {
    std::vector<TCluster*> days;
    for (const QString& dayName : FFormatSet.LongDayNames)
      days.push_back(&AddShownSegment<TCluster>(*column, dayName));
    // DayOfWeekSundayFirst counts from 1, so Sunday goes to index 0 and Saturday to 6, matching
    // the order of LongDayNames.
    for (int32_t index : FAll->Timons())
      days[std::size_t(DayOfWeekSundayFirst(FTimons[std::size_t(index)].Time) - 1)]->AddTimon(
          index);
    break;
  }
  case TPeriodClustersType::Days:
    AddDaySegments(*column);
    break;
  case TPeriodClustersType::Hours: {
    std::vector<TCluster*> hours;
    for (int hour = 0; hour < 24; ++hour) {
      const QString hourName = hour <= 12 ? QString::number(hour) + QStringLiteral("am")
                                          : QString::number(hour - 12) + QStringLiteral("pm");
      hours.push_back(&AddShownSegment<TCluster>(*column, hourName));
    }
    for (int32_t index : FAll->Timons())
      hours[std::size_t(DecodeTime(FTimons[std::size_t(index)].Time).Hour)]->AddTimon(index);
    break;
  }
  case TPeriodClustersType::Weeks:
    AddWeekSegments(*column);
    break;
  default:
    AddShownSegment<TCluster>(*column, texts.Total).ShareTimons(*FAll);
    break;
  }
  return column;
}

// Puts the column second in the shown list, or first when the list is empty.
void TFinance::InsertAnalysedColumn(TParameter& AColumn) {
  FParameters.insert(FParameters.begin() + std::min<std::ptrdiff_t>(1, FParameters.size()),
                     &AColumn);
}

// Makes one segment for each calendar month from the earliest date to the latest, including months
// without rows. Having no gaps is what lets a row find its segment by arithmetic instead of a
// search.
void TFinance::AddMonthSegments(TParameter& AColumn) {
  const TDateTime first = StartOfTheMonth(WholeDay(FDateTimeMin));
  const TDateParts firstParts = DecodeDate(first);
  std::vector<TPeriodTimesSpecial*> months;
  for (TDateTime start = first; start <= FDateTimeMax; start = IncMonth(start, 1)) {
    const TDateParts parts = DecodeDate(start);
    auto& month = AddShownSegment<TPeriodTimesSpecial>(
        AColumn, FFormatSet.LongMonthNames[std::size_t(parts.Month - 1)] + u' ' +
                     QString::number(parts.Year));
    const TDateTime end = EndOfTheMonth(start);
    month.SetDate(start);
    month.SetDate2(end);
    month.SetPeriod(start, end);
    month.SetBasePeriod(start - 1, start - 1);
    months.push_back(&month);
  }
  for (int32_t index : FAll->Timons()) {
    const TDateParts parts = DecodeDate(FTimons[std::size_t(index)].Time);
    // Months since the first segment. With a first month of March 2023, a row of January 2024
    // gives 12 + 1 - 3 = 10, the eleventh segment. Rows outside the span, such as undated ones,
    // fail the check below and are left out.
    const qint64 month = qint64(parts.Year - firstParts.Year) * 12 + parts.Month - firstParts.Month;
    if (month >= 0 && month < qint64(months.size()))
      months[std::size_t(month)]->AddTimon(index);
  }
}

// Makes one segment per day over a limited span and drops the rows outside it. Neighbouring
// segments are exactly one day apart, so the distance from the first day is a row's index.
void TFinance::AddDaySegments(TParameter& AColumn) {
  TDateTime first = WholeDay(FDateTimeMin);
  TDateTime last = FDateTimeMax;
  if (DaysBetween(FDateTimeMax, first) > DaysShownBack)
    first = WholeDay(FDateTimeMax - double(DaysShownBack));
  const TDateTime now = Clock().Now();
  // Replaces the span chosen above, so dates far in the future don't push the present out of view.
  // The result is 70 days either side of today, 141 segments.
  if (FDateTimeMax > now && DaysBetween(FDateTimeMax, now) > DaysAheadForNow) {
    first = WholeDay(now - double(DaysShownAroundNow));
    last = now + double(DaysShownAroundNow);
  }
  std::vector<TPeriodTimesSpecial*> days;
  for (TDateTime day = first; day <= last; day += 1) {
    auto& segment = AddShownSegment<TPeriodTimesSpecial>(
        AColumn, DateToStr(day, FFormatSet) + u' ' +
                     FFormatSet.ShortDayNames[std::size_t(DayOfWeekSundayFirst(day) - 1)]);
    segment.SetDate(day);
    segment.SetDate2(day);
    segment.SetPeriod(day, day);
    days.push_back(&segment);
  }
  for (int32_t index : FAll->Timons()) {
    const double day = WholeDay(FTimons[std::size_t(index)].Time) - first;
    if (day >= 0 && day < double(days.size()))
      days[std::size_t(day)]->AddTimon(index);
  }
}

void TFinance::AddWeekSegments(TParameter& AColumn) {
  // Weeks run from Monday to Sunday, so every day falls in one of them.
  TDateTime first = StartOfTheWeek(WholeDay(FDateTimeMin));
  // Limits the span to about two years back from the newest date. The cut is moved back to a
  // Monday so that the first segment is still a full week.
  if (DaysBetween(FDateTimeMax, first) > WeeksSpanDays)
    first = StartOfTheWeek(WholeDay(FDateTimeMax - double(WeeksSpanDays)));
  const QString weekText = GlobalStrings.Week.toLower();
  std::vector<TPeriodTimesSpecial*> weeks;
  for (TDateTime start = first; start <= FDateTimeMax; start += 7) {
    const TDateTime end = EndOfTheWeek(start);
    auto& week = AddShownSegment<TPeriodTimesSpecial>(
        AColumn, DateToStr(start, FFormatSet) + QStringLiteral(" - ") + DateToStr(end, FFormatSet) +
                     QStringLiteral(" | ") + weekText + u' ' +
                     QString::number(WeekOfTheYear(start)));
    week.SetTimeType(TTimeType::ttWeek);
    week.SetDate(start);
    week.SetDate2(end);
    week.SetPeriod(start, end);
    weeks.push_back(&week);
  }
  for (int32_t index : FAll->Timons()) {
    const double day = WholeDay(FTimons[std::size_t(index)].Time) - first;
    // Dividing by 7 and dropping the fraction gives the week: days 0 to 6 go to the first segment,
    // days 7 to 13 to the second.
    if (day >= 0 && day < 7 * double(weeks.size()))
      weeks[std::size_t(day / 7)]->AddTimon(index);
  }
}

// Adds a weekday column and recalculates everything, or does nothing when time isn't in use.
// Unlike the weekday case of AddPeriodClusters, it doesn't switch the column off again, starts the
// week on Monday and skips undated rows.
void TFinance::AddWeekParam() {
  StateChanged();
  if (!IsTimeUsed())
    return;
  auto created = std::make_unique<TParameter>(*this);
  created->SetName(GlobalStrings.WeekDays);
  created->SetPeriodClustersType(TPeriodClustersType::WeekDays);
  TParameter& column = *AddParameterInitial(std::move(created));
  const FormatSettings russian = FormatSettings::ForLocale(QLocale(QStringLiteral("ru_RU")));
  // Monday first, Sunday last; a row goes to the day of its date.
  std::array<TCluster*, 7> days{};
  // LongDayNames starts with Sunday, so the index is shifted by one: day 0 takes name 1, Monday,
  // and day 6 wraps to name 0, Sunday.
  for (int day = 0; day < 7; ++day)
    days[std::size_t(day)] =
        &AddShownSegment<TCluster>(column, russian.LongDayNames[std::size_t((day + 1) % 7)]);
  for (int32_t index : FAll->Timons()) {
    const TDateTime time = FTimons[std::size_t(index)].Time;
    // DayOfWeek counts Monday as 1 here, hence the subtraction. A zero time has no real weekday
    // and is skipped.
    if (time != 0)
      days[std::size_t(DayOfWeek(time) - 1)]->AddTimon(index);
  }
  // Must come before RecalculatePeriods, which recalculates just the columns in FParameters.
  InsertAnalysedColumn(column);
  column.CalcClusters(-1);
  RecalculatePeriods(true);
}
