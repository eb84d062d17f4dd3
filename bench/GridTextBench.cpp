// The data grid of a million rows by twenty columns as clipboard text, the identifier column
// written as record links.

#include "BenchMix.h"
#include "GridText.h"
#include "StringTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr int32_t RowCount = 1000000;
constexpr int ColumnCount = 20;

// An identifier, a date, an amount and seventeen text columns of 2 to 10,000 distinct values
// (as in the sales benchmarks), some of them needing cleaning (a tab, a tag, a leading "="): about
// 220 MB as CSV.
struct TGrid {
  TGrid() {
    std::vector<QString> titles;
    for (int column = 0; column < ColumnCount; ++column)
      titles.push_back(QStringLiteral("Column %1").arg(column));
    std::vector<QStringView> cells(titles.begin(), titles.end());
    Table.AppendRow(std::span<const QStringView>(cells));
    std::vector<QString> texts(static_cast<std::size_t>(ColumnCount));
    for (int32_t row = 0; row < RowCount; ++row) {
      const uint64_t mix = Mix(uint64_t(row));
      texts[0] = QString::number(1000000 + row);
      texts[1] = QStringLiteral("2024-%1-%2").arg(1 + mix % 12).arg(1 + mix % 28);
      texts[2] = QString::number(double(mix % 10000000) / 100);
      for (int column = 3; column < ColumnCount; ++column) {
        const uint64_t value = Mix(mix + uint64_t(column)) % uint64_t(2 + (column - 3) * 620);
        texts[std::size_t(column)] = value % 97 == 0   ? QStringLiteral("<b>V</b>\t%1").arg(value)
                                     : value % 89 == 0 ? QStringLiteral("=V%1").arg(value)
                                                       : QStringLiteral("City %1").arg(value);
      }
      cells.assign(texts.begin(), texts.end());
      Table.AppendRow(std::span<const QStringView>(cells));
    }
    Rows.resize(std::size_t(RowCount));
    std::iota(Rows.begin(), Rows.end(), 1);
    for (int column = 0; column < ColumnCount; ++column)
      Columns.push_back({titles[std::size_t(column)], column,
                         column == 0 ? QStringLiteral("https://crm.example/deal/%d/") : QString()});
  }

  TStringTable Table;
  std::vector<int32_t> Rows;
  std::vector<TDataTextColumn> Columns;
};

void DataGridToClipboardText(benchmark::State& AState) {
  static const TGrid grid;
  qsizetype characters = 0;
  for (auto _ : AState) {
    const QString text = DataGridToText(grid.Table, grid.Rows, grid.Columns, {});
    characters = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  AState.counters["MB"] = double(characters) * 2 / 1e6;
}
BENCHMARK(DataGridToClipboardText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
