#pragma once

// What the editor reads from the engine of the project it edits: the columns with their
// segments, the choices of the ratios grid and the ratio names of the views grid.

#include "EditorConditions.h"
#include "EditorRatios.h"

#include <optional>
#include <vector>

class TFinance;
class TParameter;

// Every column of the loaded table, in data order, with its segments in the column's order (a
// funnel-stage column: the longer of its current and initial lists).
std::vector<TEditorColumn> EditorColumns(const TFinance& AFin);

// The column a plan is for, with its current segments; none when the engine has no column of
// that name.
std::optional<TEditorColumn> PlanColumn(const TFinance& AFin, const QString& AName);

// The drop-down choices of the ratios grid; APlanFigures are the figures of the plan shown.
TRatioChoices RatioChoices(TFinance& AFin, const QStringList& APlanFigures);

// The names of the engine's own ratios.
QStringList EngineRatioNames(const TFinance& AFin);

// The conditions row of a selected column: its place in the data, 0 without a selection or for
// the date column.
int ConditionRowOfColumn(const TFinance& AFin, const TParameter* ASelected);
