/*
 * Keeps the plans, one per column name, and turns a plan into a text grid whose row and column
 * numbers EditPlanCell takes back. Grid row k is segment k, and column c after the name is figure
 * c - 1. Showing a plan also changes it: FillPlan first appends segments the column has and the
 * plan lacks. The two fixed rows are known by position alone, so they must stay first.
 */
#include "EditorPlans.h"

#include "EditorNumbers.h"
#include "ovConstants.h"
#include "ovNoValue.h"

namespace {

// Segments the editor appends from the column while the plan has no more of them.
constexpr int PlanSegmentsFromColumn = 50;

std::shared_ptr<TKDXPlanSegment> NewSegment(const QString& AName) {
  auto segment = std::make_shared<TKDXPlanSegment>();
  segment->Name = AName;
  return segment;
}

// A stored segment name as the column writes it: without a leading change arrow and blank.
QString WithoutArrow(const QString& AName) {
  // The arrow and the blank after it are two characters: "▲ North" becomes "North".
  return AName.startsWith(u'▲') || AName.startsWith(u'▼') ? AName.mid(2) : AName;
}

} // namespace

TKDXPlanParam& AddDefaultPlanParam(TEditorSession& ASession, const QString& AColumn) {
  auto plan = std::make_shared<TKDXPlanParam>();
  plan->Name = AColumn;
  // These two come first because FixedPlanRows protects rows 0 and 1 by position.
  plan->PlanSegments()->Add(NewSegment(GlobalStrings.Total));
  plan->PlanSegments()->Add(NewSegment(GlobalStrings.Default));
  QStringList figures{GlobalStrings.Sum, GlobalStrings.Count, GlobalStrings.Others};
  for (int k = 2; k <= 6; ++k)
    figures << QStringLiteral("Plan %1").arg(k);
  plan->PlanRatios()->FromStringList(figures);
  ASession.Plans().Add(plan);
  return *plan;
}

TKDXPlanParam* PreparePlans(TEditorSession& ASession, const std::vector<TEditorColumn>& AColumns) {
  if (!ASession.Plans().IsEmpty())
    return ASession.Plans().Elements(0).get();
  if (AColumns.empty())
    return nullptr;
  const TEditorColumn* responsible = FindEditorColumn(AColumns, GlobalStrings.Responsible);
  return &AddDefaultPlanParam(ASession, (responsible ? *responsible : AColumns.front()).Name);
}

TKDXPlanParam& ChoosePlanColumn(TEditorSession& ASession, const QString& AColumn) {
  if (TKDXPlanParam* plan = ASession.Plans().GetByName(AColumn))
    return *plan;
  return AddDefaultPlanParam(ASession, AColumn);
}

TPlanGrid FillPlan(TEditorSession& ASession, TKDXPlanParam& APlan, const TEditorColumn* AColumn) {
  TKDXPlanSegments& segments = *APlan.PlanSegments();
  if (AColumn)
    for (const QString& name : AColumn->Segments) {
      // Tested before each append, so a plan with 50 segments still gets one more and stops at 51.
      // A new plan with its two fixed rows takes up to 49 from the column.
      if (segments.Count() > PlanSegmentsFromColumn)
        break;
      if (!segments.GetByName(name))
        segments.Add(NewSegment(name));
    }
  TPlanGrid grid;
  grid.Headers << QStringLiteral("Name");
  APlan.PlanRatios()->FillStringList(grid.Headers);
  for (const TKDXPlanSegment& segment : segments.All()) {
    QStringList& row = grid.Rows.emplace_back(QStringList{segment.Name});
    for (qsizetype column = 1; column < grid.Headers.size(); ++column) {
      // Values are found by figure name, not by position; a segment without a value for the figure
      // shows an empty cell.
      const TKDXPlanValue* value = segment.PlanValues()->GetByName(grid.Headers[column]);
      row << (value ? NumberCellText(value->Value, ASession.Format()) : QString());
    }
  }
  return grid;
}

bool EditPlanCell(TEditorSession& ASession, TKDXPlanParam& APlan, int ARow, int AColumn,
                  const QString& AText) {
  TKDXPlanSegments& segments = *APlan.PlanSegments();
  if (ARow < 0 || ARow >= segments.Count())
    return false;
  TKDXPlanSegment& segment = *segments.Elements(ARow);
  if (AColumn == 0) {
    if (ARow < FixedPlanRows)
      return false;
    segment.Name = AText;
    return true;
  }
  const int figure = AColumn - 1;
  if (figure < 0 || figure >= APlan.PlanRatios()->Count())
    return false;
  const QString& name = APlan.PlanRatios()->Elements(figure)->Name;
  TKDXPlanValue* value = segment.PlanValues()->GetByName(name);
  // A segment holds values only for figures that were entered, so the first edit of a cell creates
  // its value. The pointer is taken before the move, which leaves the shared pointer empty but the
  // object where it is.
  if (!value) {
    auto added = std::make_shared<TKDXPlanValue>();
    added->Name = name;
    value = added.get();
    segment.PlanValues()->Add(std::move(added));
  }
  value->Value = ReadNumberOrNoValue(AText, ASession.Format()).value_or(NoValueFloat);
  return true;
}

void ClearPlan(TKDXPlanParam& APlan, const TEditorColumn* AColumn) {
  // Without a column no segment would count as present, and the loop would delete all but the
  // fixed rows.
  if (!AColumn)
    return;
  TKDXPlanSegments& segments = *APlan.PlanSegments();
  // Runs backwards, as a deletion shifts the later segments down and a forward loop would skip
  // one.
  for (int i = segments.Count() - 1; i >= FixedPlanRows; --i) {
    const QString name = WithoutArrow(segments.Elements(i)->Name);
    const bool present = std::ranges::any_of(AColumn->Segments, [&](const QString& segment) {
      return segment.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!present)
      segments.Delete(i);
  }
}
