// Working time of a million intervals of up to a year, as the engine asks it per row.
#include "ovDateUtils.h"
#include "ovWorkTime.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

constexpr int Rows = 1'000'000;

// Gives both benchmarks the same calendar. The one-off dates run from 2019 to 2022, the years in
// which the intervals begin; an interval that runs on into 2023 meets only the weekly and yearly
// lists there.
TWorkCalendar RussianCalendar() {
  TWorkCalendar calendar;
  calendar.StartWorkTime = EncodeTime(9, 0, 0, 0);
  calendar.EndWorkTime = EncodeTime(18, 0, 0, 0);
  calendar.WeekHolidays = QStringLiteral("1,7");
  calendar.EveryYearHolidays =
      QStringLiteral("1.01,2.01,3.01,4.01,5.01,6.01,7.01,8.01,23.02,8.03,1.05,9.05,12.06,4.11");
  calendar.AdditionalHolidays = QStringLiteral(
      "2.05.2019,3.05.2019,10.05.2019,24.02.2020,9.03.2020,4.05.2020,5.05.2020,11.05.2020,"
      "22.02.2021,05.11.2021,31.12.2021,7.03.2022,3.05.2022,10.05.2022,13.06.2022");
  // Both dates fall on a Saturday.
  calendar.AddWorkDays = QStringLiteral("20.02.2021,5.03.2022");
  return calendar;
}

struct TInterval {
  TDateTime Begin;
  TDateTime End;
};

std::vector<TInterval> Intervals() {
  // The fixed seed makes each call return the same intervals, so the two benchmarks work on equal
  // data and runs can be compared.
  std::mt19937 random(42);
  std::uniform_real_distribution<double> begin(EncodeDate(2019, 1, 1), EncodeDate(2023, 1, 1));
  // A TDateTime counts days, so the rate 1/30 gives a mean length of 30 days. The cap at 365 below
  // cuts only about five intervals in a million, as exp(-365/30) is about 0.000005.
  std::exponential_distribution<double> length(1.0 / 30);
  std::vector<TInterval> result(Rows);
  for (TInterval& interval : result) {
    interval.Begin = begin(random);
    interval.End = interval.Begin + std::min(length(random), 365.0);
  }
  return result;
}

void BM_WorkingSecondsOfMoments(benchmark::State& AState) {
  const TCalculateWorkTime calculator(RussianCalendar());
  const std::vector<TInterval> intervals = Intervals();
  for (auto _ : AState) {
    qint64 total = 0;
    for (const TInterval& interval : intervals)
      total += calculator.GetWorkingSec(interval.Begin, interval.End);
    // Using the sum keeps the optimizer from dropping the calls whose results it adds up.
    benchmark::DoNotOptimize(total);
  }
  AState.SetItemsProcessed(AState.iterations() * Rows);
}
BENCHMARK(BM_WorkingSecondsOfMoments)->Unit(benchmark::kMillisecond);

// The text overload on the same intervals, so the gap to BM_WorkingSecondsOfMoments is mainly the
// cost of taking text. The texts are made before the timed loop and hold whole seconds, so the
// totals can differ slightly.
void BM_WorkingSecondsOfTexts(benchmark::State& AState) {
  const TCalculateWorkTime calculator(RussianCalendar());
  std::vector<std::pair<QString, QString>> texts;
  texts.reserve(Rows);
  const QString format = QStringLiteral("yyyy-mm-dd hh:nn:ss");
  for (const TInterval& interval : Intervals())
    texts.emplace_back(FormatDateTime(format, interval.Begin),
                       FormatDateTime(format, interval.End));
  for (auto _ : AState) {
    qint64 total = 0;
    for (const auto& [begin, end] : texts)
      total += calculator.GetWorkingSec(begin, end);
    benchmark::DoNotOptimize(total);
  }
  AState.SetItemsProcessed(AState.iterations() * Rows);
}
BENCHMARK(BM_WorkingSecondsOfTexts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
