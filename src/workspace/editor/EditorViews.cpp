/*
 * Turns the session's views into rows of text and writes choices and typed cells back to the row's
 * view or its trigger. A row number is the view's position in the list, so adding, deleting or
 * moving a view makes earlier numbers stale. Renaming goes through RenameView, so that the active
 * view follows.
 */
#include "EditorViews.h"

#include "EditorEnumTexts.h"
#include "EditorNumbers.h"
#include "EditorRenames.h"
#include "ovConstants.h"
#include "ovTypes.h"

namespace {

// Null for a row outside the list, -1 included. The pointer does not own the view and must not be
// kept past a deletion.
TKDXView* ViewAt(TEditorSession& ASession, int ARow) {
  TKDXViews& views = ASession.Views();
  return ARow >= 0 && ARow < views.Count() ? views.Elements(ARow).get() : nullptr;
}

} // namespace

TViewRow FillViewRow(const TKDXView& AView, const FormatSettings& AFormat) {
  const TKDXTrigger& trigger = *AView.Trigger();
  TViewRow row{.Name = AView.Name,
               .Comment = AView.Comment,
               .Export = EnumText(trigger.ShowType),
               .Ratio = {},
               .Condition = {},
               .Value = {},
               .ListID = AView.ListID};
  // An unused trigger keeps its stored ratio, condition and value; only the row leaves them blank.
  if (trigger.UseTrigger) {
    row.Condition = ConditionToText(trigger.Condition);
    row.Value = NumberCellText(trigger.SegmentValue, AFormat);
    row.Ratio = trigger.Ratio;
  }
  return row;
}

std::vector<TViewRow> FillViews(TEditorSession& ASession) {
  std::vector<TViewRow> rows;
  for (const TKDXView& view : ASession.Views().All())
    rows.push_back(FillViewRow(view, ASession.Format()));
  return rows;
}

QStringList FillComboViews(TViewColumn AColumn, const QStringList& ARatios) {
  switch (AColumn) {
  case TViewColumn::Ratio:
    return ARatios;
  case TViewColumn::Condition:
    return EnumTexts(&ConditionToText);
  case TViewColumn::Export:
    return EnumTexts<TRobotShowType>();
  default:
    return {};
  }
}

bool ChooseViewEntry(TEditorSession& ASession, int ARow, TViewColumn AColumn, int AEntry,
                     const QStringList& ARatios) {
  TKDXView* view = ViewAt(ASession, ARow);
  // A column without a drop-down has an empty list, so each entry is refused here. ARatios must be
  // the list the user chose from, as AEntry is a position in it.
  if (!view || AEntry < 0 || AEntry >= FillComboViews(AColumn, ARatios).size())
    return false;
  TKDXTrigger& trigger = *view->Trigger();
  switch (AColumn) {
  case TViewColumn::Export:
    return StoreEnum(trigger.ShowType, AEntry);
  case TViewColumn::Condition:
    // Choosing the condition already stored still puts an unused trigger in use, so the answer is
    // true whatever StoreEnum returns.
    StoreEnum(trigger.Condition, AEntry);
    trigger.UseTrigger = true;
    return true;
  case TViewColumn::Ratio:
    trigger.Ratio = ARatios[AEntry];
    trigger.UseTrigger = true;
    return true;
  default:
    return false;
  }
}

bool EditViewCell(TEditorSession& ASession, int ARow, TViewColumn AColumn, const QString& AText) {
  TKDXView* view = ViewAt(ASession, ARow);
  if (!view)
    return false;
  switch (AColumn) {
  case TViewColumn::Name:
    return RenameView(ASession, ARow, AText);
  case TViewColumn::Comment:
    view->Comment = AText;
    return true;
  case TViewColumn::ListID:
    view->ListID = AText;
    return true;
  case TViewColumn::Value:
    // The test is for a number being read, not for its value, so a typed 0 is stored. UseTrigger
    // stays as it was.
    if (const std::optional<double> value = ReadTypedNumber(AText, ASession.Format())) {
      view->Trigger()->SegmentValue = *value;
      return true;
    }
    return false;
  default:
    return false;
  }
}

int AddView(TEditorSession& ASession) {
  auto view = std::make_shared<TKDXView>();
  view->Name = FreeName(ASession.Views(), GlobalStrings.View);
  ASession.Views().Add(std::move(view));
  // The new view goes to the end: added to three views, it gets row 3.
  return ASession.Views().Count() - 1;
}

bool DeleteView(TEditorSession& ASession, int ARow) {
  const TKDXView* view = ViewAt(ASession, ARow);
  // The working view is known by its name alone, wherever it stands in the list.
  if (!view || view->Name == WorkingViewName())
    return false;
  ASession.Views().Delete(ARow);
  return true;
}

int MoveViewUp(TEditorSession& ASession, int ARow) {
  // Row 0 asks for position -1, which MoveItem refuses, so the ends of the list need no test here.
  return MoveItem(ASession.Views(), ARow, ARow - 1) ? ARow - 1 : -1;
}

int MoveViewDown(TEditorSession& ASession, int ARow) {
  return MoveItem(ASession.Views(), ARow, ARow + 1) ? ARow + 1 : -1;
}
