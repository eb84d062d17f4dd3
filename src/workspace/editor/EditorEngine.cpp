/*
 * Gives the filter and ratio editors plain copies of what the engine holds: columns with their
 * segments, ratio names and the choices for a ratio. The results own their texts, so they do not
 * follow later changes of the engine and have to be fetched again.
 */
#include "EditorEngine.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"

namespace {

QStringList CurrentSegments(const TParameter& AColumn) {
  QStringList names;
  // The column's Others cluster is recognised by address, not by name, so a real segment with the
  // same name is kept.
  for (const TCluster* segment : AColumn.Clusters())
    if (segment != &AColumn.Others())
      names << segment->Name();
  return names;
}

QStringList InitialSegments(const TParameter& AColumn) {
  QStringList names;
  names.reserve(AColumn.ClustersInitialCount());
  AColumn.ForEachSegment(
      [&](QStringView AName, std::span<const int32_t>) { names << AName.toString(); });
  return names;
}

QStringList ColumnNames(const std::vector<TParameter*>& AColumns) {
  QStringList names;
  for (const TParameter* column : AColumns)
    names << column->Name();
  return names;
}

} // namespace

std::vector<TEditorColumn> EditorColumns(const TFinance& AFin) {
  std::vector<TEditorColumn> columns;
  for (const std::unique_ptr<TParameter>& column : AFin.ParametersInitial()) {
    TEditorColumn& shown = columns.emplace_back(
        TEditorColumn{column->Name(), column->ParameterType(), InitialSegments(*column)});
    // Only stage columns may show their current clusters, and only when these outnumber the
    // initial segments; a tie keeps the initial list.
    if (column->IsStages() && int(column->Clusters().size()) > shown.Segments.size())
      shown.Segments = CurrentSegments(*column);
  }
  return columns;
}

std::optional<TEditorColumn> PlanColumn(const TFinance& AFin, const QString& AName) {
  // Unlike EditorColumns, this gives the current clusters for every kind of column.
  const TParameter* column = AFin.FindParameterFromAll(AName);
  if (!column)
    return std::nullopt;
  return TEditorColumn{column->Name(), column->ParameterType(), CurrentSegments(*column)};
}

TRatioChoices RatioChoices(TFinance& AFin, const QStringList& APlanFigures) {
  TRatioChoices choices;
  for (const std::unique_ptr<TParameter>& column : AFin.ParametersInitial())
    choices.Columns << column->Name();
  choices.SumColumns = ColumnNames(AFin.ParametersSumPossible());
  choices.TimeColumns = ColumnNames(AFin.ParametersTimePossible());
  for (const TFinance* other : Finances()) {
    // The project being edited is skipped, so Linked holds ratios of the other open projects only,
    // and of those just user ratios not marked AutoFromUserRatio.
    if (other == &AFin)
      continue;
    std::vector<TNamedRatio> ratios;
    other->FillStringsWithRatios(ratios, false, false);
    for (const TNamedRatio& ratio : ratios)
      if (ratio.Ratio->IsUserRatio() && !ratio.Ratio->AutoFromUserRatio())
        choices.Linked.push_back({other->ProjectName(), ratio.Name});
  }
  choices.PlanFigures = APlanFigures;
  return choices;
}

QStringList EngineRatioNames(const TFinance& AFin) {
  std::vector<TNamedRatio> ratios;
  AFin.FillStringsWithRatios(ratios, false, false);
  QStringList names;
  for (const TNamedRatio& ratio : ratios)
    names << ratio.Name;
  return names;
}

int ConditionRowOfColumn(const TFinance& AFin, const TParameter* ASelected) {
  if (!ASelected || ASelected == AFin.ParameterTime())
    return 0;
  const auto& columns = AFin.ParametersInitial();
  // The index matches a row of EditorColumns, which walks the same list in the same order: the
  // fourth column gives 3. Names are compared too, so a different object for the same column is
  // still found. No selection, the time column and an unknown column all give row 0.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].get() == ASelected || columns[i]->Name() == ASelected->Name())
      return int(i);
  return 0;
}
