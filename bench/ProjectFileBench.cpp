// Reading project files: a project of 200,000 filters (the largest sane one) must load within
// the XML limits, and a crafted document must be refused in a moment.

#include "KDXKdxFile.h"
#include "XmlLimits.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int LargestSaneFilterCount = 200'000;

// A project of AFilters filters, each with one condition, as saved.
QByteArray ProjectWithFilters(int AFilters) {
  TKDXKdxFile model;
  model.KdxVersion = 43;
  for (int i = 0; i < AFilters; ++i) {
    auto filter = std::make_shared<TKDXFilter>();
    filter->Name = QStringLiteral("Deals of manager %1").arg(i);
    auto condition = std::make_shared<TKDXParameter>();
    condition->Name = QStringLiteral("Manager");
    condition->Condition = TCondition::Equals;
    condition->ValueStr = QStringLiteral("Manager %1").arg(i);
    filter->Parameters()->Add(condition);
    model.Filters()->Add(filter);
  }
  return model.AsText().toUtf8();
}

const QByteArray& LargestSaneProject() {
  static const QByteArray text = ProjectWithFilters(LargestSaneFilterCount);
  return text;
}

void BM_LoadLargestSaneProject(benchmark::State& state) {
  const QByteArray& text = LargestSaneProject();
  for (auto _ : state) {
    TKDXKdxFile model;
    model.LoadFromBytes(text);
    if (model.Filters()->Count() != LargestSaneFilterCount)
      state.SkipWithError("filters lost");
  }
  state.counters["MB"] = double(text.size()) / (1 << 20);
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_LoadLargestSaneProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanLargestSaneProject(benchmark::State& state) {
  const QString text = QString::fromUtf8(LargestSaneProject());
  for (auto _ : state)
    CheckXmlMarkup(text, TXmlLimits());
  state.SetBytesProcessed(int64_t(state.iterations()) * LargestSaneProject().size());
}
BENCHMARK(BM_ScanLargestSaneProject)->Unit(benchmark::kMillisecond);

// One megabyte of crafted nesting or attributes, refused before the parser sees it.
void BM_RefuseCraftedDocument(benchmark::State& state) {
  const bool deep = state.range(0) == 0;
  QByteArray text = "<KdxFile";
  if (deep) {
    text += ">" + QByteArray("<a>").repeated(350'000);
  } else {
    for (int i = 0; text.size() < (1 << 20); ++i)
      text += " a" + QByteArray::number(i) + "=\"\"";
    text += "/>";
  }
  for (auto _ : state) {
    TKDXKdxFile model;
    try {
      model.LoadFromBytes(text);
      state.SkipWithError("accepted");
    } catch (const Exception&) {
    }
  }
  state.SetLabel(deep ? "nesting" : "attributes");
}
BENCHMARK(BM_RefuseCraftedDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
