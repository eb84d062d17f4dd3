// Filling and reading a table of strings of the size a large CSV gives: a million rows by twenty
// columns (about 220 MB as CSV text).

#include "BenchMix.h"
#include "StringTable.h"

#include <QStringList>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int ColumnCount = 20;

// Writes `value` as `digits` decimal digits (zero-padded) and returns the end.
char16_t* WriteDigits(char16_t* out, uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10)
    out[i] = char16_t(u'0' + value % 10);
  return out + digits;
}

// Rows of an invented deals export: an id, a date, a moment, an amount and sixteen text columns
// of 2 to 10,000 distinct values each. Row r is always the same.
class TDealsRows {
public:
  TDealsRows() {
    const int cardinalities[16] = {2,   3,   5,    7,    10,   20,    50,    100,
                                   200, 500, 1000, 2000, 5000, 10000, 10000, 3};
    const char16_t* stems[4] = {u"Менеджер", u"Source", u"Город", u"Product"};
    for (int c = 0; c < 16; ++c)
      for (int v = 0; v < cardinalities[c]; ++v)
        FTexts[c].push_back(QStringLiteral("%1 %2").arg(QStringView(stems[c % 4])).arg(v));
    for (int day = 0; day < 730; ++day)
      FDates.push_back(QStringLiteral("2022-%1-%2")
                           .arg(day / 61 + 1, 2, 10, QLatin1Char('0'))
                           .arg(day % 28 + 1, 2, 10, QLatin1Char('0')));
  }

  QStringList Titles() const {
    QStringList titles{"Id", "Date", "Moment", "Amount"};
    for (int c = 0; c < 16; ++c)
      titles << QStringLiteral("Text%1").arg(c);
    return titles;
  }

  static constexpr int MaxRowChars = 320;

  // Writes rows first to first + count - 1 one after the other into `text`, as a decoded CSV
  // file holds them, and the views of their cells, row after row, into `cells`.
  void Write(uint64_t first, int64_t count, std::vector<char16_t>& text,
             std::vector<QStringView>& cells) const {
    text.resize(std::size_t(count * MaxRowChars));
    cells.resize(std::size_t(count * ColumnCount));
    char16_t* p = text.data();
    for (int64_t i = 0; i < count; ++i)
      p = WriteRow(first + uint64_t(i), p, cells.data() + i * ColumnCount);
  }

  // The size of the cells as UTF-8 CSV text with ";" between cells and a line end.
  static qsizetype CsvBytes(std::span<const QStringView> cells) {
    qsizetype bytes = 0;
    for (QStringView cell : cells) {
      ++bytes;
      for (QChar ch : cell)
        bytes += ch.unicode() < 0x80 ? 1 : 2;
    }
    return bytes;
  }

private:
  char16_t* WriteRow(uint64_t r, char16_t* p, QStringView* cells) const {
    const auto cell = [&](int column, char16_t* start) { cells[column] = QStringView(start, p); };

    char16_t* start = p;
    p = WriteDigits(p, 1000000 + r, 7);
    cell(0, start);

    const QString& date = FDates[std::size_t(Mix(r) % FDates.size())];
    start = p;
    p = std::copy(date.utf16(), date.utf16() + date.size(), p);
    cell(1, start);

    start = p;
    p = std::copy(date.utf16(), date.utf16() + date.size(), p);
    *p++ = u' ';
    const uint64_t second = r % 86400;
    p = WriteDigits(p, second / 3600, 2);
    *p++ = u':';
    p = WriteDigits(p, second / 60 % 60, 2);
    *p++ = u':';
    p = WriteDigits(p, second % 60, 2);
    cell(2, start);

    start = p;
    const uint64_t cents = Mix(r + 7) % 10000000;
    p = WriteDigits(p, cents / 100, 5);
    *p++ = u'.';
    p = WriteDigits(p, cents % 100, 2);
    cell(3, start);

    for (int c = 0; c < 16; ++c) {
      const std::vector<QString>& texts = FTexts[std::size_t(c)];
      const QString& text = texts[std::size_t(Mix(r * 31 + uint64_t(c)) % texts.size())];
      start = p;
      p = std::copy(text.utf16(), text.utf16() + text.size(), p);
      cell(4 + c, start);
    }
    return p;
  }

private:
  std::array<std::vector<QString>, 16> FTexts;
  std::vector<QString> FDates;
};

constexpr int64_t MillionRowCount = 1000000;

// A table of `count` rows appended one by one (batch 1) or `batch` rows at a time.
TStringTable Fill(const TDealsRows& rows, int64_t count, int64_t batch) {
  TStringTable table;
  const QStringList titles = rows.Titles();
  table.AppendRow(std::vector<QStringView>(titles.begin(), titles.end()));
  std::vector<char16_t> text;
  std::vector<QStringView> cells;
  for (int64_t first = 0; first < count; first += batch) {
    const int64_t n = std::min(batch, count - first);
    rows.Write(uint64_t(first), n, text, cells);
    if (batch == 1)
      table.AppendRow(cells);
    else
      table.AppendRows(cells, ColumnCount);
  }
  return table;
}

const TStringTable& MillionRows() {
  static const TStringTable table = Fill(TDealsRows(), MillionRowCount, 1);
  return table;
}

// A million rows appended one by one, and in batches of rows.
void BM_AppendRows(benchmark::State& state) {
  const TDealsRows rows;
  std::vector<char16_t> text;
  std::vector<QStringView> cells;
  rows.Write(0, MillionRowCount, text, cells);
  const qsizetype csvBytes = TDealsRows::CsvBytes(cells);
  text = {};
  cells = {};
  qsizetype memory = 0;
  for (auto _ : state) {
    TStringTable table = Fill(rows, MillionRowCount, state.range(0));
    table.Squeeze();
    memory = table.MemoryUsage();
    benchmark::DoNotOptimize(table.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * MillionRowCount);
  state.SetBytesProcessed(state.iterations() * csvBytes);
  state.counters["csv_MB"] = double(csvBytes) / 1e6;
  state.counters["table_MB"] = double(memory) / 1e6;
  state.counters["table_per_csv"] = double(memory) / double(csvBytes);
}
BENCHMARK(BM_AppendRows)->ArgName("batch")->Arg(1)->Arg(16384)->Unit(benchmark::kMillisecond);

// Making the rows alone, to set against BM_AppendRows.
void BM_WriteRows(benchmark::State& state) {
  const TDealsRows rows;
  std::vector<char16_t> text;
  std::vector<QStringView> cells;
  for (auto _ : state) {
    for (int64_t first = 0; first < MillionRowCount; first += state.range(0)) {
      rows.Write(uint64_t(first), std::min(state.range(0), MillionRowCount - first), text, cells);
      benchmark::DoNotOptimize(cells.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * MillionRowCount);
}
BENCHMARK(BM_WriteRows)->ArgName("batch")->Arg(1)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_ReadEveryCell(benchmark::State& state) {
  const TStringTable& table = MillionRows();
  for (auto _ : state) {
    qsizetype chars = 0;
    for (qsizetype r = 1; r < table.RowCount(); ++r)
      for (int c = 0; c < table.ColumnCount(); ++c)
        chars += table.Cell(r, c).size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1) * table.ColumnCount());
}
BENCHMARK(BM_ReadEveryCell)->Unit(benchmark::kMillisecond);

void BM_ScanIdsOfEveryColumn(benchmark::State& state) {
  const TStringTable& table = MillionRows();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int c = 0; c < table.ColumnCount(); ++c)
      table.Column(c).ForEachId([&sum](qsizetype, uint32_t id) { sum += id; });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (table.RowCount() - 1) * table.ColumnCount());
}
BENCHMARK(BM_ScanIdsOfEveryColumn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
