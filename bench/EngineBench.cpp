// The engine over a million rows: the row periods, every segment's counts and the choice of
// shown segments of ten columns of 2 to 10,000 distinct values; the pass flags of user filters;
// the period segments and period columns; chart series.

#include "BenchMix.h"
#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ovDateUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// An engine of ARows rows over two years, sorted by time: a date, an amount and text columns.
std::unique_ptr<TFinance> SalesEngine(int32_t ARows) {
  auto fin = std::make_unique<TFinance>();
  fin->CreateStandardRatios();
  auto date = std::make_unique<TParameter>(*fin);
  date->SetName("Date");
  date->SetParameterType(TParameterType::ptDate);
  date->NewDateTimes();
  auto amount = std::make_unique<TParameter>(*fin);
  amount->SetName("Amount");
  amount->SetParameterType(TParameterType::ptNumerical);

  const TDateTime first = EncodeDate(2022, 1, 1);
  fin->ReserveTimons(std::size_t(ARows));
  fin->All().ReserveTimons(std::size_t(ARows));
  date->DateTimes().reserve(std::size_t(ARows));
  amount->Values().reserve(std::size_t(ARows));
  for (int32_t r = 0; r < ARows; ++r) {
    TTimon& timon = fin->AddTimon();
    timon.Row = r + 1;
    timon.Time = first + std::floor(double(r) * 730 / ARows);
    timon.Money = double(Mix(uint64_t(r)) % 100000) / 100;
    fin->All().AddTimon(timon.Index);
    date->DateTimes().push_back(timon.Time);
    amount->Values().push_back(timon.Money);
  }
  fin->SetParameterTime(fin->AddParameterInitial(std::move(date)));
  fin->SetParameterMoney(fin->AddParameterInitial(std::move(amount)));
  fin->ParameterMoney()->Normalize();
  fin->Parameters().push_back(fin->ParameterMoney());

  const int cardinalities[] = {2, 5, 10, 20, 50, 100, 500, 1000, 5000, 10000};
  for (int c = 0; c < 10; ++c) {
    auto column = std::make_unique<TParameter>(*fin);
    column->SetName(QStringLiteral("Text%1").arg(c));
    std::vector<TCluster*> segments;
    for (int v = 0; v < cardinalities[c]; ++v) {
      TCluster* segment = column->AddClusterInitial(std::make_unique<TCluster>(*fin));
      segment->SetName(QStringLiteral("Value %1").arg(v));
      segments.push_back(segment);
    }
    for (int32_t r = 0; r < ARows; ++r)
      segments[Mix(uint64_t(r) * 31 + uint64_t(c)) % segments.size()]->AddTimon(r);
    fin->Parameters().push_back(fin->AddParameterInitial(std::move(column)));
  }
  fin->SetCurPeriodFrom(EncodeDate(2023, 7, 1));
  fin->SetCurPeriodTo(EncodeDate(2023, 12, 31));
  fin->SetBasePeriodFrom(EncodeDate(2023, 1, 1));
  fin->SetBasePeriodTo(EncodeDate(2023, 6, 30));
  return fin;
}

void BM_RecalculatePeriodsAndSegments(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(int32_t(state.range(0)));
  for (auto _ : state)
    fin->RecalculatePeriods(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecalculatePeriodsAndSegments)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_CountAndSumOfEverySegment(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(int32_t(state.range(0)));
  TRatio& count = *fin->RatioCount();
  TRatio& sum = *fin->RatioSum();
  for (auto _ : state) {
    double total = 0;
    for (TParameter* column : fin->Parameters()) {
      for (const std::unique_ptr<TCluster>& segment : column->ClustersInitial())
        total += segment->CalculateRatioAsDouble(count) + segment->CalculateRatioAsDouble(sum);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountAndSumOfEverySegment)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The 30 standard ratios of every segment, segment by segment as a table asks for them; the
// passes over rows per segment show that one accumulation serves them.
void BM_StandardRatiosOfEverySegment(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(int32_t(state.range(0)));
  int64_t segments = 0;
  const int64_t passes = fin->Cash().Accumulations();
  for (auto _ : state) {
    double total = 0;
    for (TParameter* column : fin->Parameters()) {
      for (const std::unique_ptr<TCluster>& segment : column->ClustersInitial()) {
        for (const std::shared_ptr<TRatio>& ratio : fin->RatiosHidden())
          total += segment->CalculateRatioAsDouble(*ratio);
        ++segments;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["passes/segment"] =
      double(fin->Cash().Accumulations() - passes) / double(std::max<int64_t>(segments, 1));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StandardRatiosOfEverySegment)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

std::shared_ptr<TKDXParameter> BenchCondition(const QString& AColumn, TCondition ACondition,
                                              bool AIsOr) {
  auto condition = std::make_shared<TKDXParameter>();
  condition->Name = AColumn;
  condition->Condition = ACondition;
  condition->ORCondition = AIsOr;
  return condition;
}

// A filter of segments, an OR of many segments and of a comparison of numbers, and a date
// condition on the period start, computed anew every time as a change of period asks for.
void BM_ReadUserFilters(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(int32_t(state.range(0)));
  auto kdxFile = std::make_shared<TKDXKdxFile>();
  fin->SetKdxFile(kdxFile);
  fin->SetKDX(kdxFile->Kernel());
  auto filter = std::make_shared<TKDXFilter>();
  filter->Name = "Mixed";
  std::shared_ptr<TKDXParameter> one = BenchCondition("Text1", TCondition::None, false);
  std::shared_ptr<TKDXParameter> many = BenchCondition("Text9", TCondition::None, true);
  for (int v = 0; v < 1000; ++v) {
    auto segment = std::make_shared<TKDXSegment>();
    segment->Name = QStringLiteral("Value %1").arg(v);
    (v < 2 ? one : many)->Segments()->Add(segment);
  }
  std::shared_ptr<TKDXParameter> amount = BenchCondition("Amount", TCondition::More, true);
  amount->Value = 500;
  std::shared_ptr<TKDXParameter> since = BenchCondition("Date", TCondition::MoreOrEqual, false);
  since->ValueDate = TValueDate::BeginTime;
  for (const std::shared_ptr<TKDXParameter>& condition : {one, many, amount, since})
    filter->Parameters()->Add(condition);
  kdxFile->Filters()->Add(filter);
  for (auto _ : state)
    fin->ReadUserFilters();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadUserFilters)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The standard period segments of the time column and every period column, built afresh.
void BM_PeriodSegmentsAndColumns(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(int32_t(state.range(0)));
  fin->SetDateTimeMin(fin->Timons().front().Time);
  fin->SetDateTimeMax(fin->Timons().back().Time);
  const TPeriodClustersType kinds[] = {TPeriodClustersType::Months, TPeriodClustersType::WeekDays,
                                       TPeriodClustersType::Days,   TPeriodClustersType::Hours,
                                       TPeriodClustersType::Weeks,  TPeriodClustersType::Total};
  for (TPeriodClustersType kind : kinds)
    fin->AddPeriodClusters(kind);
  for (auto _ : state) {
    ClearParameterSegments(*fin->ParameterTime());
    fin->CreateTimePeriods();
    // Off and on again: rebuilt.
    for (TPeriodClustersType kind : kinds) {
      fin->AddPeriodClusters(kind);
      fin->AddPeriodClusters(kind);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeriodSegmentsAndColumns)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A segment's sum over the current half year, point by point: by month and by day, over the
// whole data and over a segment of a tenth of the rows.
void BM_DatesSeries(benchmark::State& state) {
  const std::unique_ptr<TFinance> fin = SalesEngine(1'000'000);
  fin->RecalculatePeriods(false);
  const TBarType bar = state.range(0) == 0 ? TBarType::Month : TBarType::Day;
  TCluster& segment =
      state.range(1) == 0 ? fin->All() : *fin->FindParameterFromInitial("Text2")->ClusterInitial(0);
  std::vector<double> values;
  std::vector<TDateTime> dates;
  for (auto _ : state) {
    values.clear();
    dates.clear();
    segment.GetDatesSeries(*fin->RatioSum(), bar, values, dates, true, true);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["points"] = double(values.size());
  state.SetItemsProcessed(state.iterations() * int64_t(segment.Timons().size()));
}
BENCHMARK(BM_DatesSeries)
    ->ArgNames({"day", "segment"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
