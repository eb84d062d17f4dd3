// Painting the board of a generated million-row CSV offscreen, once the engine has computed:
// one screen as it first shows, every screen met while scrolling across all its columns, and
// in bar mode the first screen after a new segment is selected.
//   board_bench [--rows=N] [benchmark options]

#include "AnalyseEveryColumn.h"
#include "CsvGenerator.h"
#include "KanbanBoard.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Project.h"
#include "ovDataSourceReg.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Members are destroyed in reverse order, so the board goes before the selection and the project
// it was built on. Keep Board declared after both.
struct TBoardScene {
  std::unique_ptr<TProject> Project;
  TFrameSelection Selection;
  std::unique_ptr<TKanbanBoard> Board;
  QImage Screen{1600, 900, QImage::Format_ARGB32_Premultiplied};

  // Renders the grid's viewport into the reused image, so the timing covers painting without a
  // window system. The painter is local and ends with the call, which leaves the image free for
  // the next one.
  void Paint() {
    QPainter painter(&Screen);
    Board->Grid().viewport()->render(&painter);
  }
};

// Set by main before the benchmarks run, since they are registered as plain functions and take no
// scene of their own.
TBoardScene* Scene = nullptr;

void PaintOneScreen(benchmark::State& AState) {
  QScrollBar& scroll = *Scene->Board->Grid().horizontalScrollBar();
  scroll.setValue(0);
  for (auto _ : AState)
    Scene->Paint();
}
BENCHMARK(PaintOneScreen)->Unit(benchmark::kMillisecond);

void PaintWhileScrollingAcrossAllColumns(benchmark::State& AState) {
  QTableView& grid = Scene->Board->Grid();
  QScrollBar& scroll = *grid.horizontalScrollBar();
  // At least 1, because with a step of 0 x would never grow and the scroll loop would not end.
  const int step = std::max(1, grid.viewport()->width() / 2);
  int64_t screens = 0;
  for (auto _ : AState) {
    // The end is tested after painting, so the last position is painted too. With a maximum of
    // 1000 and a step of 400 the positions are 0, 400, 800 and 1000; with a maximum of 0 one
    // screen is painted.
    for (int x = 0;; x += step) {
      scroll.setValue(std::min(x, scroll.maximum()));
      Scene->Paint();
      ++screens;
      if (x >= scroll.maximum())
        break;
    }
  }
  // The inverted rate is time per screen: 40 screens in 2 seconds give 0.05 s.
  AState.counters["per_screen"] =
      benchmark::Counter(double(screens), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  AState.counters["screens"] = double(screens) / double(AState.iterations());
}
BENCHMARK(PaintWhileScrollingAcrossAllColumns)->Unit(benchmark::kMillisecond);

// Bar mode: the first screen after each new selection, every bar read against the segment.
void PaintBarsAfterSelectingASegment(benchmark::State& AState) {
  TKanbanBoard& board = *Scene->Board;
  board.Grid().horizontalScrollBar()->setValue(0);
  TBoardSettings settings;
  settings.IsBars = true;
  board.SetSettings(settings);
  board.FillFullPivot();
  TParameter& column = *board.Controller().ParameterAt(1);
  std::size_t next = 0;
  // The index wraps round the shown segments, so consecutive iterations select different ones
  // whenever there are at least two.
  for (auto _ : AState) {
    board.Controller().SelectSegment(*column.Clusters()[next++ % column.Clusters().size()]);
    Scene->Paint();
  }
  // The board is shared by the benchmarks, so bar mode must not stay on for another one.
  board.SetSettings({});
  board.FillFullPivot();
}
BENCHMARK(PaintBarsAfterSelectingASegment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform on construction. A value already set
  // by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TSalesCsvShape shape;
  for (int i = 1; i < argc; ++i)
    if (QByteArray(argv[i]).startsWith("--rows="))
      shape.Rows = QByteArray(argv[i]).mid(7).toLongLong();
  // Declared before the scene, so the directory and its CSV are removed only after the project is
  // destroyed.
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("sales.csv"));
  if (TSalesCsvGenerator::Write(fileName, shape) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
    return 1;
  }
  RegisterDataSources();
  SetTimeMoneyOptions(std::make_shared<TAnalyseEveryColumn>());
  TBoardScene scene;
  if (!TProject::CreateFromFileName(fileName, scene.Project)) {
    std::fprintf(stderr, "the file did not open\n");
    return 1;
  }
  scene.Project->SetIsSilentMode(true);
  if (scene.Project->UpdateFinance(true) != TFinStatus::FinOk) {
    std::fprintf(stderr, "the file did not load\n");
    return 1;
  }
  scene.Board = std::make_unique<TKanbanBoard>(scene.Project->Fin(), scene.Selection);
  scene.Board->resize(scene.Screen.size());
  scene.Board->show();
  scene.Board->FillFullPivot();
  // Handles the events pending from show, so that they do not fall into the first timed paint.
  QApplication::processEvents();
  std::printf("%lld rows, %d board columns\n", static_cast<long long>(shape.Rows),
              scene.Board->Model().columnCount());
  Scene = &scene;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Scene = nullptr;
  return 0;
}
