// Sorting the data grid's million filtered rows by a number column and by a text column.

#include "BenchMix.h"
#include "DataRowSort.h"
#include "KernelFin.h"
#include "Parameter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int32_t RowCount = 1000000;

// A loaded table of a deal name (about a hundred thousand distinct texts) and an amount.
struct TDeals {
  TDeals() {
    // The titles take table row 0, so data row r lies at r + 1. That is the number each timon's
    // Row holds, while the amounts are indexed from 0.
    fin.InitialData().AppendRow({u"Deal", u"Amount"});
    auto deal = std::make_unique<TParameter>(fin);
    deal->SetName(QStringLiteral("Deal"));
    deal->SetIndexInDataSet(0);
    auto amount = std::make_unique<TParameter>(fin);
    amount->SetName(QStringLiteral("Amount"));
    amount->SetParameterType(TParameterType::ptNumerical);
    amount->SetIndexInDataSet(1);
    fin.ReserveTimons(std::size_t(RowCount));
    for (int32_t r = 0; r < RowCount; ++r) {
      // The remainder is in cents, so amounts run from 0 to 99999.99.
      const double money = double(Mix(uint64_t(r)) % 10000000) / 100;
      const QString name = QStringLiteral("Deal %1").arg(Mix(uint64_t(r) + 7) % 100000);
      const QString number = QString::number(money);
      fin.InitialData().AppendRow({name, number});
      fin.AddTimon().Row = r + 1;
      amount->Values().push_back(money);
    }
    // Ownership passes to the engine here, after the loop has filled the amounts; the raw pointers
    // serve the benchmarks afterwards.
    Deal = fin.AddParameterInitial(std::move(deal));
    Amount = fin.AddParameterInitial(std::move(amount));
  }

  TFinance fin;
  TParameter* Deal = nullptr;
  TParameter* Amount = nullptr;
};

// Built on first use and then shared, so the costly fill happens once, even though the library may
// call a benchmark function several times.
TDeals& Deals() {
  static TDeals deals;
  return deals;
}

// The column is named by a member pointer, because the table is not built until Deals is called.
void SortBy(benchmark::State& AState, TParameter* TDeals::*AColumn) {
  TDeals& deals = Deals();
  std::vector<int32_t> rows(static_cast<std::size_t>(RowCount));
  for (auto _ : AState) {
    // Each iteration restores the order 1 to RowCount with the clock stopped; otherwise later
    // iterations would time rows that are already sorted.
    AState.PauseTiming();
    std::iota(rows.begin(), rows.end(), 1);
    AState.ResumeTiming();
    SortDataRows(deals.fin, *(deals.*AColumn), false, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_SortMillionRowsByNumber(benchmark::State& AState) { SortBy(AState, &TDeals::Amount); }
void BM_SortMillionRowsByText(benchmark::State& AState) { SortBy(AState, &TDeals::Deal); }

} // namespace

BENCHMARK(BM_SortMillionRowsByNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMillionRowsByText)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
