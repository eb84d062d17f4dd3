// Loads a generated CSV of a million rows and twenty columns; reports the peak resident memory
// of the process against the file's size.
//   csv_bench [--rows=N] [benchmark options]
#include "CsvGenerator.h"
#include "DocCSV.h"
#include "MemoryPages.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

QString GFileName;
qint64 GFileSize = 0;

void BM_ReadCsvFile(benchmark::State& state) {
  qint64 rows = 0;
  for (auto _ : state) {
    TDocCSV document;
    if (!document.ReadCsvFile(GFileName, u';', u'"')) {
      state.SkipWithError("the generated file did not load");
      return;
    }
    rows = document.GetData().RowCount();
  }
  state.SetBytesProcessed(state.iterations() * GFileSize);
  state.counters["rows/s"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rows"] = double(rows);
  // The process's peak resident memory so far, against the file's size.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak/file"] = double(usage.ru_maxrss) * 1024 / double(GFileSize);
}
BENCHMARK(BM_ReadCsvFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // The allocator set up as the program sets it.
  ReturnLargeFreedBlocksPromptly();
  QCoreApplication app(argc, argv);
  TSalesCsvShape shape;
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--rows="))
      shape.Rows = QByteArray(argv[i]).mid(7).toLongLong();
  QTemporaryDir dir;
  GFileName = dir.filePath(QStringLiteral("sales.csv"));
  GFileSize = TSalesCsvGenerator::Write(GFileName, shape);
  if (GFileSize < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(GFileName));
    return 1;
  }
  std::printf("%lld rows, %lld bytes\n", static_cast<long long>(shape.Rows),
              static_cast<long long>(GFileSize));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
