#pragma once

// The Views tab: one row per view, the drop-downs of its trigger and the buttons.

#include "EditorSession.h"

#include <QStringList>
#include <vector>

enum class TViewColumn { Name, Comment, Export, Ratio, Condition, Value, ListID };

struct TViewRow {
  QString Name;
  QString Comment;
  QString Export;
  QString Ratio;
  QString Condition;
  QString Value;
  QString ListID;

  friend bool operator==(const TViewRow&, const TViewRow&) = default;
};

// A view's row: the trigger's ratio, condition and value only while the trigger is in use.
TViewRow FillViewRow(const TKDXView& AView, const FormatSettings& AFormat);
std::vector<TViewRow> FillViews(TEditorSession& ASession);

// The drop-down of a column: the engine's ratios (ARatios) for "Ratio", the conditions, or the
// ways to show; empty for other columns.
QStringList FillComboViews(TViewColumn AColumn, const QStringList& ARatios);
// Stores entry AEntry of the column's drop-down; choosing a condition or a ratio puts the
// trigger in use. Whether something was stored.
bool ChooseViewEntry(TEditorSession& ASession, int ARow, TViewColumn AColumn, int AEntry,
                     const QStringList& ARatios);

// A typed cell: "Name" (see RenameView), "Comment", "Value" (a number, else unchanged),
// "List ID". Whether something was stored.
bool EditViewCell(TEditorSession& ASession, int ARow, TViewColumn AColumn, const QString& AText);

// "Add": a view named "View", made free; its row.
int AddView(TEditorSession& ASession);
// "Delete": every view but the working one. Whether it was deleted.
bool DeleteView(TEditorSession& ASession, int ARow);
// Swaps the view with its neighbour; its new row, or -1 when it did not move.
int MoveViewUp(TEditorSession& ASession, int ARow);
int MoveViewDown(TEditorSession& ASession, int ARow);
