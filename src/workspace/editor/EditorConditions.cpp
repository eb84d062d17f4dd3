/*
 * Turns a filter's conditions into grid rows and writes the user's edits back into them.
 * ConditionRows builds the rows through ConditionRow; an edit takes its condition from
 * ConditionOfRow and passes it to one of the setters, which change the condition but not the rows,
 * so the rows have to be built again to show it. Drop-down edits pass only a position, so the
 * texts and the store must use the same column type. The segments panel goes through
 * SegmentEntries and ApplySegments.
 */
#include "EditorConditions.h"

#include "EditorEnumTexts.h"
#include "EditorNumbers.h"
#include "ovTypes.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int SegmentsPanelLimit = 1300;

// The condition decides which stored value is shown. None, Empty and NotEmpty compare with
// nothing, so a value left from an earlier choice stays hidden; Contains shows the text; for the
// rest a chosen ValueDate wins over the number.
QString ValueText(const TKDXParameter& ACondition, const FormatSettings& AFormat) {
  switch (ACondition.Condition) {
  case TCondition::None:
  case TCondition::Empty:
  case TCondition::NotEmpty:
    return {};
  case TCondition::Contains:
    return ACondition.ValueStr;
  default:
    break;
  }
  if (ACondition.ValueDate != TValueDate::None)
    return ValueDateToText(ACondition.ValueDate);
  return NumberCellText(ACondition.Value, AFormat);
}

} // namespace

TConditionRow ConditionRow(const TKDXParameter& ACondition, const FormatSettings& AFormat) {
  TConditionRow row;
  row.Parameter = ACondition.Name;
  QStringList segments;
  ACondition.Segments()->FillStringList(segments);
  row.Segments = segments.join(QStringLiteral(", "));
  // None leaves the cell blank instead of showing the text of None; DateRange below is treated the
  // same way.
  if (ACondition.Condition != TCondition::None)
    row.Condition = ConditionToText(ACondition.Condition);
  row.Value = ValueText(ACondition, AFormat);
  if (ACondition.DateRange != TDateRange::None)
    row.DateRange = DateRangeToText(ACondition.DateRange);
  row.Exclude = ACondition.Exclude;
  row.EmptyInclude = ACondition.EmptyInclude;
  row.ORCondition = ACondition.ORCondition;
  return row;
}

std::vector<TConditionRow> ConditionRows(const TKDXFilter& AFilter,
                                         const std::vector<TEditorColumn>& AColumns,
                                         TConditionRows AMode, const FormatSettings& AFormat) {
  std::vector<TConditionRow> rows;
  const TKDXParameters& conditions = *AFilter.Parameters();
  // This mode follows the filter's order and also shows conditions whose column is not in
  // AColumns. The other mode follows the column order, so such conditions get no row there.
  if (AMode == TConditionRows::UsedInFilter) {
    for (const TKDXParameter& condition : conditions.All())
      rows.push_back(ConditionRow(condition, AFormat));
    return rows;
  }
  for (const TEditorColumn& column : AColumns) {
    if (const TKDXParameter* condition = conditions.GetByName(column.Name))
      rows.push_back(ConditionRow(*condition, AFormat));
    else
      rows.emplace_back().Parameter = column.Name;
  }
  return rows;
}

int ConditionRowToSelect(int AIndex, const std::vector<TConditionRow>& ARows) {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // number. With 5 rows, 4 stays 4 and 5 gives -1.
  return AIndex >= 0 && std::size_t(AIndex) < ARows.size() ? AIndex : -1;
}

// Asking for a condition changes the filter when there is none, so call this for an edit and not
// just to look. The reference outlives the local pointer because the filter's list shares the new
// condition.
TKDXParameter& ConditionOfRow(TKDXFilter& AFilter, const QString& AParameter) {
  TKDXParameters& conditions = *AFilter.Parameters();
  if (TKDXParameter* condition = conditions.GetByName(AParameter))
    return *condition;
  auto condition = std::make_shared<TKDXParameter>();
  condition->Name = AParameter;
  conditions.Add(condition);
  return *condition;
}

const TEditorColumn* FindEditorColumn(const std::vector<TEditorColumn>& AColumns,
                                      const QString& AName) {
  const auto found = std::ranges::find_if(AColumns, [&](const TEditorColumn& column) {
    return column.Name.compare(AName, Qt::CaseInsensitive) == 0;
  });
  // The pointer leads into AColumns and is void once that vector is changed or destroyed.
  return found == AColumns.end() ? nullptr : &*found;
}

std::vector<TCondition> ConditionChoices(TParameterType AType) {
  if (AType == TParameterType::ptString)
    return {TCondition::None, TCondition::Empty, TCondition::NotEmpty, TCondition::Contains};
  std::vector<TCondition> choices;
  for (int i = 0; i < EnumCount<TCondition>(); ++i) {
    const auto condition = TCondition(i);
    // Contains is offered to string columns only, and a numerical column has no period to select,
    // so it loses SelectedPeriod as well.
    if (condition == TCondition::Contains ||
        (condition == TCondition::SelectedPeriod && AType == TParameterType::ptNumerical))
      continue;
    choices.push_back(condition);
  }
  return choices;
}

QStringList ConditionDropDownTexts(TConditionDropDown ADropDown, TParameterType AType) {
  switch (ADropDown) {
  case TConditionDropDown::Condition: {
    QStringList texts;
    for (const TCondition condition : ConditionChoices(AType))
      texts << ConditionToText(condition);
    return texts;
  }
  case TConditionDropDown::DateRange:
    return EnumTexts(&DateRangeToText);
  case TConditionDropDown::ValueDate:
    return EnumTexts(&ValueDateToText);
  }
  return {};
}

bool ChooseConditionEntry(TKDXParameter& ACondition, TConditionDropDown ADropDown,
                          TParameterType AType, int AEntry) {
  switch (ADropDown) {
  case TConditionDropDown::Condition: {
    // An entry is a position in the filtered choices, not an enumeration value: for a string
    // column entry 3 is Contains, whatever its number in TCondition. A position outside the list,
    // such as -1 for no selection, changes nothing.
    const std::vector<TCondition> choices = ConditionChoices(AType);
    if (AEntry < 0 || std::size_t(AEntry) >= choices.size())
      return false;
    ACondition.Condition = choices[std::size_t(AEntry)];
    return true;
  }
  case TConditionDropDown::DateRange:
    return StoreEnum(ACondition.DateRange, AEntry);
  case TConditionDropDown::ValueDate:
    return StoreEnum(ACondition.ValueDate, AEntry);
  }
  return false;
}

bool SetConditionValue(TKDXParameter& ACondition, const TEditorColumn* AColumn, QStringView AText,
                       const FormatSettings& AFormat) {
  if (!AColumn)
    return false;
  // The text goes to ValueStr and a number to Value, two separate fields, so storing one leaves
  // the other as it was. A text that cannot be read as a number keeps the old Value.
  if (AColumn->Type != TParameterType::ptNumerical) {
    ACondition.ValueStr = AText.toString();
    return true;
  }
  const std::optional<double> value = ReadNumberOrNoValue(AText, AFormat);
  if (!value)
    return false;
  ACondition.Value = *value;
  return true;
}

// The result is the state of the box, not success: clearing it on a date column stores false and
// also returns false. For other columns EmptyInclude is left alone.
bool SetIncludeEmpty(TKDXParameter& ACondition, const TEditorColumn* AColumn, bool AChecked) {
  if (!AColumn || AColumn->Type != TParameterType::ptDate)
    return false;
  ACondition.EmptyInclude = AChecked;
  return AChecked;
}

std::vector<TSegmentEntry> SegmentEntries(const TKDXParameter& ACondition,
                                          const TEditorColumn& AColumn) {
  std::vector<TSegmentEntry> entries;
  if (AColumn.Segments.isEmpty())
    return entries;
  // The condition's own segments come first and in full, even those the column no longer has, so
  // that applying the panel unchanged does not lose them.
  QStringList own;
  ACondition.Segments()->FillStringList(own);
  for (const QString& name : own)
    entries.push_back({name, true});
  for (int position = 0; position < AColumn.Segments.size(); ++position) {
    const QString& name = AColumn.Segments[position];
    if (own.contains(name))
      continue;
    entries.push_back({name, false});
    // The limit is tested after adding, on the zero-based position. With 5000 segments and none
    // ticked, positions 0 to 1301 are listed, 1302 entries. A ticked segment skips the test, so
    // the loop then ends at the next unticked one.
    if (position > SegmentsPanelLimit)
      break;
  }
  return entries;
}

void ApplySegments(TKDXParameter& ACondition, const std::vector<TSegmentEntry>& AEntries) {
  QStringList ticked;
  for (const TSegmentEntry& entry : AEntries)
    if (entry.Ticked)
      ticked << entry.Name;
  ACondition.Segments()->FromStringList(ticked);
}

QStringList SegmentsFromText(const QString& AText) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = AText.split(lineBreak);
  lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
  // Sorting brings names equal ignoring case together, which unique needs, and being stable it
  // keeps the first typed spelling in front. The lines b, A, a, B become A, a, b, B and then A, b.
  // Lines are not trimmed, so a leading space makes a different name.
  std::ranges::stable_sort(lines, [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  const auto twins = std::ranges::unique(lines, [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
  });
  lines.erase(twins.begin(), twins.end());
  return lines;
}

QString SegmentsAsText(const TKDXParameter& ACondition) {
  QStringList names;
  ACondition.Segments()->FillStringList(names);
  return names.join(u'\n');
}
