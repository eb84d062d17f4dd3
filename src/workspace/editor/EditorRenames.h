#pragma once

// Renames that reach every place of the model that names the thing: filters, custom ratios
// (with the change ratio the engine makes of them), plan figures and views. Each answers
// whether a name changed; a cancelled name box (none) or an unchanged name changes nothing.

#include "EditorSession.h"

#include <optional>

// The filter at AIndex takes the answer, made free; custom ratios, inheriting filters and views
// follow.
bool RenameFilter(TEditorSession& ASession, int AIndex, const std::optional<QString>& AAnswer);

// The custom ratio at AIndex takes the name, made free among the other ratios; the other
// ratios, the kernel's scoring ratio, the plan element and every view follow.
bool RenameRatio(TEditorSession& ASession, int AIndex, const QString& AName);

// The plan figure behind a column of the plans grid (column 1 is the first figure; the "Name"
// column has none) takes the answer, made free among the plan's figures; the plan's values and
// the custom ratios planned on this plan's column follow.
bool RenamePlanFigure(TEditorSession& ASession, TKDXPlanParam& APlan, int AColumn,
                      const std::optional<QString>& AAnswer);

// The view at AIndex takes the name, made free among the other views; the active view follows.
// The working view is never renamed.
bool RenameView(TEditorSession& ASession, int AIndex, const QString& AName);
