// The whole road of a data file over a generated CSV of a million rows and twenty columns: read
// the file, load the engine from its table, recalculate the periods, and compute the standard
// ratios of every shown segment of every analysed column. Prints each phase's wall time and the
// peak memory of the process after it.
//   pipeline_bench [--rows=N] [--file=PATH]   (PATH: an existing file to load instead)

#include "CsvGenerator.h"
#include "DataErrorQuestion.h"
#include "DocCSV.h"
#include "FinanceDataLoader.h"
#include "KernelFin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The document's table handed over to the engine, as a project hands it.
class TBenchDocument final : public TDocCSV {
public:
  TStringTable TakeData() { return std::move(Data()); }
};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

class TPhases {
public:
  explicit TPhases(qint64 AFileSize) : FFileSize(AFileSize) { FTotal.start(); }

  void Start() { FPhase.start(); }
  void Done(const char* AName) {
    std::printf("%-22s %9.3f s   peak %8.1f MB\n", AName, double(FPhase.nsecsElapsed()) / 1e9,
                PeakMegabytes());
    std::fflush(stdout);
  }
  void Finish() {
    const double peak = PeakMegabytes();
    std::printf("%-22s %9.3f s   peak %8.1f MB = %.2f x the file\n", "whole pipeline",
                double(FTotal.nsecsElapsed()) / 1e9, peak, peak * 1024 * 1024 / double(FFileSize));
  }

private:
  qint64 FFileSize;
  QElapsedTimer FTotal;
  QElapsedTimer FPhase;
};

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TSalesCsvShape shape;
  QString fileName;
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument.startsWith("--rows="))
      shape.Rows = argument.mid(7).toLongLong();
    else if (argument.startsWith("--file="))
      fileName = QString::fromLocal8Bit(argument.mid(7));
  }
  QTemporaryDir dir;
  if (fileName.isEmpty()) {
    fileName = dir.filePath(QStringLiteral("sales.csv"));
    if (TSalesCsvGenerator::Write(fileName, shape) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
      return 1;
    }
  }
  const qint64 fileSize = QFileInfo(fileName).size();
  std::printf("%s: %lld bytes, peak before %.1f MB\n", qPrintable(fileName),
              static_cast<long long>(fileSize), PeakMegabytes());

  TPhases phases(fileSize);
  TFinance fin;
  {
    phases.Start();
    TBenchDocument document;
    if (!document.ReadCsvFile(fileName, u';', u'"')) {
      std::fprintf(stderr, "the file did not load\n");
      return 1;
    }
    fin.InitialData() = document.TakeData();
    phases.Done("read");
  }
  std::printf("%lld rows, %d columns, table %.1f MB\n",
              static_cast<long long>(fin.InitialData().RowCount() - 1),
              fin.InitialData().ColumnCount(), double(fin.InitialData().MemoryUsage()) / 1e6);

  phases.Start();
  fin.SetOnShowSettings([](TFinance& AKernel) {
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      AKernel.Parameters().push_back(column.get());
    return true;
  });
  TDocCSV kind;
  TSilentDataErrorQuestion question;
  const TFinStatus status = TFinanceDataLoader::LoadFromArray(fin, &kind, true, question);
  phases.Done("LoadFromArray");
  if (status != TFinStatus::FinOk) {
    std::fprintf(stderr, "the load answered %s\n", qPrintable(EnumName(status)));
    return 1;
  }

  std::printf("columns (segments / shown):");
  for (const TParameter* column : fin.Parameters())
    std::printf(" %s %d/%zu", qPrintable(column->Name()), column->ClustersInitialCount(),
                column->Clusters().size());
  std::printf("\n");

  phases.Start();
  fin.RecalculatePeriods(true);
  phases.Done("RecalculatePeriods");

  phases.Start();
  qsizetype cells = 0;
  double checksum = 0;
  for (TParameter* column : fin.Parameters()) {
    for (TCluster* segment : column->Clusters()) {
      for (const std::shared_ptr<TRatio>& ratio : fin.RatiosHidden()) {
        const double value = segment->CalculateRatioAsDouble(*ratio);
        if (std::isfinite(value))
          checksum += value;
        ++cells;
      }
    }
  }
  phases.Done("standard ratios");
  phases.Finish();
  std::printf("%lld ratio values over %zu columns, checksum %.6g\n", static_cast<long long>(cells),
              fin.Parameters().size(), checksum);
  return 0;
}
