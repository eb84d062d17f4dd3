// Reads the table of generated HTML pages of 5 and 20 MB: the time per byte stays the same, and
// a page made to defeat a backtracking pattern search (start tags that never end) takes no
// longer than a plain one.
#include "DocHTML.h"
#include "HtmlTableScan.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A report page of about AMegabytes: a header row, then rows of five cells with attributes.
QByteArray ReportPage(int AMegabytes) {
  QByteArray page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                    "charset=utf-8\"></head><body><table border=1><tr><th>Deal</th><th>Manager"
                    "</th><th>Stage</th><th>Sum</th><th>Date</th></tr>\n";
  for (int row = 0; page.size() < qsizetype(AMegabytes) << 20; ++row)
    page += "<tr><td class=\"id\">" + QByteArray::number(row) +
            "</td><td>Anna Petrova</td><td>Won</td><td align=right>" +
            QByteArray::number(row % 1000 * 12.5) + "</td><td>2024-01-31</td></tr>\n";
  return page + "</table></body></html>";
}

// Rows and cells that never close inside one table: a backtracking search for "<tr.*?>(.*?)</tr>"
// would scan to the table's end from every row.
QByteArray HostilePage(int AMegabytes) {
  QByteArray page = "<html><head><meta content=\"text/html; charset=utf-8\"></head><table>";
  while (page.size() < qsizetype(AMegabytes) << 20)
    page += "<tr><td>open <td class=x>cell ";
  return page + "</table></html>";
}

void Scan(benchmark::State& state, const QByteArray& APage) {
  const QString text = QString::fromUtf8(APage);
  int rows = 0;
  for (auto _ : state) {
    const THtmlTable table = ScanHtmlTable(text);
    rows = table.RowsFound;
    benchmark::DoNotOptimize(table.Cells.data());
  }
  state.SetBytesProcessed(state.iterations() * APage.size());
  state.counters["rows"] = rows;
}

void BM_ScanReportPage(benchmark::State& state) {
  Scan(state, ReportPage(int(state.range(0))));
}
BENCHMARK(BM_ScanReportPage)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanHostilePage(benchmark::State& state) {
  Scan(state, HostilePage(int(state.range(0))));
}
BENCHMARK(BM_ScanHostilePage)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole load of the document: content test, decoding, scan and the table of strings.
void BM_LoadReportPage(benchmark::State& state) {
  QTemporaryDir dir;
  QFile file(dir.filePath("report.html"));
  const QByteArray page = ReportPage(int(state.range(0)));
  if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size()) {
    state.SkipWithError("cannot write the page");
    return;
  }
  file.close();
  for (auto _ : state) {
    TDocHTML document;
    if (!document.LoadFromFile(file.fileName())) {
      state.SkipWithError("the page did not load");
      return;
    }
    state.counters["rows"] = double(document.GetData().RowCount());
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_LoadReportPage)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
