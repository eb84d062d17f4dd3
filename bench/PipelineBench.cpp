// The whole road of a data file over a generated CSV of a million rows and twenty columns: read
// the file, load the engine from its table, recalculate the periods, compute the standard
// ratios of every shown segment of every analysed column, then the ratios table of every
// analysed column and a 50 x 50 cross table, then the two crossed columns' tables again. Prints
// each phase's wall time and the peak memory of the process after it.
//   pipeline_bench [--rows=N] [--crm] [--project] [--file=PATH]
// --crm adds a unique identifier and a unique title column, as CRM exports have; --project opens
// the file through a project as the program does (the project's own periods pass included);
// PATH is a file to load instead of a temporary one; it is generated there when it does not exist.

#include "AnalyseEveryColumn.h"
#include "CsvGenerator.h"
#include "DataErrorQuestion.h"
#include "DocCSV.h"
#include "FinanceDataLoader.h"
#include "KernelFin.h"
#include "MemoryPages.h"
#include "Project.h"
#include "PropertiesArr.h"
#include "TimeMoneyOptions.h"
#include "ovDataSourceReg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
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
    const double seconds = double(FPhase.nsecsElapsed()) / 1e9;
    FSeconds[AName] = seconds;
    std::printf("%-22s %9.3f s   peak %8.1f MB\n", AName, seconds, PeakMegabytes());
    std::fflush(stdout);
  }
  // The time of the named phases together.
  double Sum(std::initializer_list<const char*> ANames) const {
    double seconds = 0;
    for (const char* name : ANames)
      if (const auto found = FSeconds.find(name); found != FSeconds.end())
        seconds += found->second;
    return seconds;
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
  std::map<std::string, double> FSeconds;
};

void PrintColumns(const TFinance& AFin) {
  std::printf("columns (segments / shown):");
  for (const TParameter* column : AFin.Parameters())
    std::printf(" %s %d/%zu", qPrintable(column->Name()), column->ClustersInitialCount(),
                column->Clusters().size());
  std::printf("\n");
}

// The standard ratios of every shown segment of every analysed column.
void CalculateStandardRatios(TFinance& AFin, TPhases& APhases) {
  APhases.Start();
  qsizetype cells = 0;
  double checksum = 0;
  for (TParameter* column : AFin.Parameters()) {
    for (TCluster* segment : column->Clusters()) {
      for (const std::shared_ptr<TRatio>& ratio : AFin.RatiosHidden()) {
        const double value = segment->CalculateRatioAsDouble(*ratio);
        if (std::isfinite(value))
          checksum += value;
        ++cells;
      }
    }
  }
  APhases.Done("standard ratios");
  std::printf("%lld ratio values over %zu columns, checksum %.17g\n", static_cast<long long>(cells),
              AFin.Parameters().size(), checksum);
}

// The finite values and base values of a table's cells and their further cells, each weighted
// by its place, summed.
double TableChecksum(const TPropertiesArr& ATable) {
  double checksum = 0;
  double place = 0;
  const auto add = [&](const TCellInfo& ACell) {
    ++place;
    for (const double value : {ACell.AsDouble(), ACell.AsDoubleBase()})
      if (std::isfinite(value))
        checksum += value * place;
  };
  for (const std::unique_ptr<TClusterRatios>& row : ATable.SegmentValuesInitial())
    for (const std::unique_ptr<TCellInfo>& cell : row->Values()) {
      add(*cell);
      for (const std::unique_ptr<TCellInfo>& further : cell->RatiosAdditional())
        add(*further);
    }
  return checksum;
}

// The ratios table of every analysed column, and the cross table of the count over the two
// columns of the most segments, each taking up to 50 of them.
void CalculateTables(TFinance& AFin, TPhases& APhases) {
  APhases.Start();
  qsizetype cells = 0;
  double checksum = 0;
  for (TParameter* column : AFin.Parameters()) {
    TPropertiesArr table;
    AFin.GetRatiosTable(*column, table);
    cells += qsizetype(table.SegmentValuesInitial().size() * table.Ratios().size());
    checksum += TableChecksum(table);
  }
  APhases.Done("ratios tables");

  std::vector<TParameter*> columns = AFin.Parameters();
  std::sort(columns.begin(), columns.end(), [](const TParameter* A, const TParameter* B) {
    return A->ClustersInitialCount() > B->ClustersInitialCount();
  });
  if (columns.size() < 2)
    return;
  APhases.Start();
  TCrossArr cross;
  AFin.GetCrossTable(cross, *columns[0], *columns[1], *AFin.RatioCount());
  APhases.Done("cross table");
  std::printf("%lld table cells, checksum %.17g; cross table %s x %s: %zu x %zu, checksum %.17g\n",
              static_cast<long long>(cells), checksum, qPrintable(columns[1]->Name()),
              qPrintable(columns[0]->Name()), cross.SegmentValuesInitial().size() - 1,
              cross.Columns().size(), TableChecksum(cross));
  std::printf("%-22s %9.3f s\n", "table set", APhases.Sum({"ratios tables", "cross table"}));

  // The crossed columns' tables once more: the table gave both their shown segments back.
  APhases.Start();
  double againChecksum = 0;
  for (TParameter* column : {columns[0], columns[1]}) {
    TPropertiesArr table;
    AFin.GetRatiosTable(*column, table);
    againChecksum += TableChecksum(table);
  }
  APhases.Done("crossed ratios tables");
  std::printf("crossed columns' ratios tables checksum %.17g\n", againChecksum);
}

// Reads the file into a document, hands its table to an engine, loads and recalculates it.
int RunEngineRoad(const QString& AFileName, TPhases& APhases) {
  TFinance fin;
  {
    APhases.Start();
    TBenchDocument document;
    if (!document.ReadCsvFile(AFileName, u';', u'"')) {
      std::fprintf(stderr, "the file did not load\n");
      return 1;
    }
    fin.InitialData() = document.TakeData();
    APhases.Done("read");
  }
  std::printf("%lld rows, %d columns, table %.1f MB\n",
              static_cast<long long>(fin.InitialData().RowCount() - 1),
              fin.InitialData().ColumnCount(), double(fin.InitialData().MemoryUsage()) / 1e6);

  APhases.Start();
  fin.SetOnShowSettings([](TFinance& AKernel) {
    TAnalyseEveryColumn::AnalyseEveryColumn(AKernel);
    return true;
  });
  TDocCSV kind;
  TSilentDataErrorQuestion question;
  const TFinStatus status = TFinanceDataLoader::LoadFromArray(fin, &kind, true, question);
  APhases.Done("LoadFromArray");
  if (status != TFinStatus::FinOk) {
    std::fprintf(stderr, "the load answered %s\n", qPrintable(EnumName(status)));
    return 1;
  }
  PrintColumns(fin);

  APhases.Start();
  fin.RecalculatePeriods(true);
  APhases.Done("RecalculatePeriods");
  CalculateStandardRatios(fin, APhases);
  CalculateTables(fin, APhases);
  std::printf("table set / RecalculatePeriods = %.2f\n",
              APhases.Sum({"ratios tables", "cross table"}) / APhases.Sum({"RecalculatePeriods"}));
  APhases.Finish();
  return 0;
}

// Opens the file as the program does: a project over the file's document, then its engine.
int RunProjectRoad(const QString& AFileName, TPhases& APhases) {
  RegisterDataSources();
  SetTimeMoneyOptions(std::make_shared<TAnalyseEveryColumn>());
  APhases.Start();
  std::unique_ptr<TProject> project;
  if (!TProject::CreateFromFileName(AFileName, project)) {
    std::fprintf(stderr, "the file did not open\n");
    return 1;
  }
  project->SetIsSilentMode(true);
  APhases.Done("open file");

  APhases.Start();
  const TFinStatus status = project->UpdateFinance(true);
  APhases.Done("UpdateFinance");
  if (status != TFinStatus::FinOk) {
    std::fprintf(stderr, "the load answered %s\n", qPrintable(EnumName(status)));
    return 1;
  }
  PrintColumns(project->Fin());
  CalculateStandardRatios(project->Fin(), APhases);
  std::printf("%-22s %9.3f s\n", "road to the ratios",
              APhases.Sum({"open file", "UpdateFinance", "standard ratios"}));
  CalculateTables(project->Fin(), APhases);
  APhases.Finish();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // The allocator set up as the program sets it.
  ReturnLargeFreedBlocksPromptly();
  QCoreApplication app(argc, argv);
  TSalesCsvShape shape;
  QString fileName;
  bool throughProject = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument.startsWith("--rows="))
      shape.Rows = argument.mid(7).toLongLong();
    else if (argument.startsWith("--file="))
      fileName = QString::fromLocal8Bit(argument.mid(7));
    else if (argument == "--crm")
      shape.CrmExport = true;
    else if (argument == "--project")
      throughProject = true;
  }
  QTemporaryDir dir;
  if (fileName.isEmpty())
    fileName = dir.filePath(QStringLiteral("sales.csv"));
  if (!QFileInfo::exists(fileName)) {
    if (TSalesCsvGenerator::Write(fileName, shape) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
      return 1;
    }
  }
  const qint64 fileSize = QFileInfo(fileName).size();
  std::printf("%s: %lld bytes, peak before %.1f MB\n", qPrintable(fileName),
              static_cast<long long>(fileSize), PeakMegabytes());

  TPhases phases(fileSize);
  return throughProject ? RunProjectRoad(fileName, phases) : RunEngineRoad(fileName, phases);
}
