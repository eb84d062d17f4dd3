/*
 * Shows the custom ratios as rows of text and writes edits back to the ratio at that row. Cells
 * with a drop-down go through FillCombo and ChooseRatioEntry, typed cells through EditRatioCell,
 * and hiding bars and colour have their own setters. Ratios refer to each other by name, so name
 * changes go through RenameRatio and new ratios get a free name. Row numbers are list positions
 * and become stale once a ratio is inserted, moved or deleted.
 */
#include "EditorRatios.h"

#include "EditorEnumTexts.h"
#include "EditorNumbers.h"
#include "EditorRenames.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <QColor>

namespace {

const QString AllDates = QStringLiteral("All dates");
const QString LinkSeparator = QStringLiteral(": ");

QString BoolText(bool AValue) {
  return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives null for a row outside the list; the editing functions rely on this instead of testing the
// row themselves.
TKDXRatio* RatioAt(TEditorSession& ASession, int ARow) {
  TKDXCustomRatios& ratios = ASession.Ratios();
  return ARow >= 0 && ARow < ratios.Count() ? ratios.Elements(ARow).get() : nullptr;
}

QStringList WithEmptyEntry(const QStringList& AEntries) {
  return QStringList{QString()} + AEntries;
}

// Used for the cell as well as for the drop-down, so a stored link reads exactly like the entry it
// was chosen from.
QString LinkText(const QString& AProject, const QString& ARatio) {
  return AProject + LinkSeparator + ARatio;
}

// ARow must lie between 0 and the count, the count meaning "at the end". The name is made free
// before the insertion, while the ratio's own name is not yet in the list; a copy therefore loses
// the name of its source.
int InsertNewRatio(TEditorSession& ASession, int ARow, std::shared_ptr<TKDXRatio> ARatio) {
  TKDXCustomRatios& ratios = ASession.Ratios();
  ARatio->Name = FreeName(ratios, GlobalStrings.NewRatio);
  ratios.Insert(ARow, std::move(ARatio));
  return ARow;
}

} // namespace

// Gives -1 when there is no element or the file has no code part.
int IFTableRowOf(const TKDXKdxFile& AFile, const TKDXRatio* AElement) {
  const std::shared_ptr<TKDXCode> code = AFile.Code();
  return AElement && code ? code->CustomRatios()->IndexOf(AElement) : -1;
}

QStringList RatioRow(const TKDXRatio& ARatio, const FormatSettings& AFormat) {
  // One cell per column, addressed by the column's enumeration value, so the order of TRatioColumn
  // is the order of the grid.
  QStringList cells(RatioColumnCount);
  const auto cell = [&](TRatioColumn AColumn) -> QString& { return cells[int(AColumn)]; };
  cell(TRatioColumn::Name) = ARatio.Name;
  cell(TRatioColumn::Filter) = ARatio.Filter;
  cell(TRatioColumn::Type) = EnumText(ARatio.RatioType);
  cell(TRatioColumn::Period) = EnumText(ARatio.PeriodType);
  cell(TRatioColumn::SumParam) = ARatio.SumParam;
  cell(TRatioColumn::DateParam) = ARatio.DateParam;
  cell(TRatioColumn::UniqueBy) = ARatio.UniqueByColumn;
  cell(TRatioColumn::Symbol) = ARatio.Symbol;
  cell(TRatioColumn::Value1) = NumberCellText(ARatio.Value1, AFormat);
  cell(TRatioColumn::Ratio1) = ARatio.Ratio1;
  // A ratio without a function leaves the cell blank; the other enumerations show their text for
  // whatever value they hold.
  if (ARatio.Func != TRatioFunc::None)
    cell(TRatioColumn::Function) = EnumText(ARatio.Func);
  cell(TRatioColumn::Ratio2) = ARatio.Ratio2;
  cell(TRatioColumn::Value2) = NumberCellText(ARatio.Value2, AFormat);
  cell(TRatioColumn::SumParam2) = ARatio.SumParam2;
  cell(TRatioColumn::Conversion) = EnumText(ARatio.DividedBy);
  cell(TRatioColumn::PlanParam) = ARatio.Plan;
  cell(TRatioColumn::PlanRatio) = ARatio.PlanRatio;
  cell(TRatioColumn::Text) = ARatio.TextColumn;
  cell(TRatioColumn::Scoring) = EnumText(ARatio.Scoring);
  if (!ARatio.SubProject.isEmpty())
    cell(TRatioColumn::FromAnotherFile) = LinkText(ARatio.SubProject, ARatio.SubProjectRatio);
  // The cell only tells that ranges exist; the ranges themselves are edited in the IF table.
  if (!ARatio.CaseIF()->IsEmpty())
    cell(TRatioColumn::IF) = GlobalStrings.Filled;
  cell(TRatioColumn::ElementID) = ARatio.ElementID;
  cell(TRatioColumn::HideBars) = BoolText(ARatio.HideBars);
  cell(TRatioColumn::Color) = ARatio.Color;
  return cells;
}

std::vector<QStringList> FillRatiosGrid(TEditorSession& ASession) {
  std::vector<QStringList> rows;
  for (const TKDXRatio& ratio : ASession.Ratios().All())
    rows.push_back(RatioRow(ratio, ASession.Format()));
  return rows;
}

// The blank entry comes first and "All dates" last, after the columns. Choosing "All dates" stores
// that text in the field like a column name.
QStringList FillComboParameters(const QStringList& AColumns) {
  return WithEmptyEntry(AColumns) << AllDates;
}

// Lists of names start with a blank entry that clears the field. Lists of enumeration values have
// none, because entry k must stand for value k when StoreEnum stores it. Columns without a
// drop-down give an empty list.
QStringList FillCombo(TEditorSession& ASession, TRatioColumn AColumn,
                      const TRatioChoices& AChoices) {
  QStringList names;
  switch (AColumn) {
  case TRatioColumn::Filter:
    ASession.Filters().FillStringList(names);
    return WithEmptyEntry(names);
  case TRatioColumn::Ratio1:
  case TRatioColumn::Ratio2:
    ASession.Ratios().FillStringList(names);
    return WithEmptyEntry(names);
  case TRatioColumn::Type:
    return EnumTexts<TRatioType>();
  case TRatioColumn::Period:
    return EnumTexts<TRatioPeriod>();
  case TRatioColumn::Function:
    return EnumTexts<TRatioFunc>();
  case TRatioColumn::Conversion:
    return EnumTexts<TDivideByType>();
  case TRatioColumn::Scoring:
    return EnumTexts<TRatioScoringChange>();
  case TRatioColumn::SumParam:
  case TRatioColumn::SumParam2:
    return FillComboParameters(AChoices.SumColumns);
  case TRatioColumn::DateParam:
    return FillComboParameters(AChoices.TimeColumns);
  case TRatioColumn::UniqueBy:
  case TRatioColumn::Text:
  case TRatioColumn::PlanParam:
    return FillComboParameters(AChoices.Columns);
  case TRatioColumn::PlanRatio:
    return WithEmptyEntry(AChoices.PlanFigures);
  case TRatioColumn::FromAnotherFile:
    for (const TLinkedRatio& linked : AChoices.Linked)
      names << LinkText(linked.Project, linked.Ratio);
    return WithEmptyEntry(names);
  default:
    return {};
  }
}

TRatioChoice ChooseRatioEntry(TEditorSession& ASession, int ARow, TRatioColumn AColumn, int AEntry,
                              const TRatioChoices& AChoices) {
  TKDXRatio* ratio = RatioAt(ASession, ARow);
  // The list is built anew to turn the entry number back into its text, so AChoices and the
  // session's names must be those the shown list was built from. For a column without a drop-down
  // the list is empty and the entry is ignored.
  const QStringList entries = FillCombo(ASession, AColumn, AChoices);
  if (!ratio || AEntry < 0 || AEntry >= entries.size())
    return TRatioChoice::Ignored;
  const QString& text = entries[AEntry];
  bool stored = true;
  switch (AColumn) {
  case TRatioColumn::Filter:
    ratio->Filter = text;
    break;
  case TRatioColumn::Ratio1:
    ratio->Ratio1 = text;
    break;
  case TRatioColumn::Ratio2:
    ratio->Ratio2 = text;
    break;
  case TRatioColumn::SumParam:
    ratio->SumParam = text;
    break;
  case TRatioColumn::SumParam2:
    ratio->SumParam2 = text;
    break;
  case TRatioColumn::DateParam:
    ratio->DateParam = text;
    break;
  case TRatioColumn::UniqueBy:
    ratio->UniqueByColumn = text;
    break;
  case TRatioColumn::Text:
    ratio->TextColumn = text;
    break;
  case TRatioColumn::PlanParam:
    ratio->Plan = text;
    break;
  case TRatioColumn::PlanRatio:
    ratio->PlanRatio = text;
    break;
  case TRatioColumn::Type:
    // Enumerations are stored by entry number, not by the text, which is translated.
    stored = StoreEnum(ratio->RatioType, AEntry);
    break;
  case TRatioColumn::Period:
    stored = StoreEnum(ratio->PeriodType, AEntry);
    break;
  case TRatioColumn::Function:
    stored = StoreEnum(ratio->Func, AEntry);
    break;
  case TRatioColumn::Conversion:
    stored = StoreEnum(ratio->DividedBy, AEntry);
    break;
  case TRatioColumn::Scoring:
    stored = StoreEnum(ratio->Scoring, AEntry);
    break;
  case TRatioColumn::FromAnotherFile: {
    RenameRatio(ASession, ARow, text);
    if (AEntry == 0) {
      ratio->SubProject.clear();
      ratio->SubProjectRatio.clear();
      break;
    }
    // Entry 0 is the blank one, so entry 1 is the first linked ratio, Linked[0].
    const TLinkedRatio& linked = AChoices.Linked[std::size_t(AEntry - 1)];
    ratio->SubProject = linked.Project;
    ratio->SubProjectRatio = linked.Ratio;
    // The link is stored either way; a project name without the ".kdx" ending only changes the
    // result, so the caller can tell the two cases apart.
    if (!linked.Project.endsWith(QStringLiteral(".kdx"), Qt::CaseInsensitive))
      return TRatioChoice::StoredUnsavedLink;
    break;
  }
  default:
    stored = false;
    break;
  }
  return stored ? TRatioChoice::Stored : TRatioChoice::Ignored;
}

bool EditRatioCell(TEditorSession& ASession, int ARow, TRatioColumn AColumn, const QString& AText) {
  TKDXRatio* ratio = RatioAt(ASession, ARow);
  if (!ratio)
    return false;
  // A text that is no number stores the marker, just as an emptied cell does, so a value cell does
  // not keep its old number after bad input.
  const auto number = [&] {
    return ReadNumberOrNoValue(AText, ASession.Format()).value_or(NoValueFloat);
  };
  switch (AColumn) {
  case TRatioColumn::Name:
    // The name is not assigned directly, since other places may refer to the ratio by it.
    return RenameRatio(ASession, ARow, AText);
  case TRatioColumn::Symbol:
    // Exactly one blank becomes a no-break space; longer texts are stored as typed, even when they
    // contain blanks.
    ratio->Symbol = AText == QStringLiteral(" ") ? QString(QChar(0x00A0)) : AText;
    return true;
  case TRatioColumn::Value1:
    ratio->Value1 = number();
    return true;
  case TRatioColumn::Value2:
    ratio->Value2 = number();
    return true;
  case TRatioColumn::ElementID:
    ratio->ElementID = AText;
    return true;
  // Columns chosen from a drop-down or set by their own function are not typed, so text for them
  // is refused.
  default:
    return false;
  }
}

bool SetHideBars(TEditorSession& ASession, int ARow, bool AHide) {
  TKDXRatio* ratio = RatioAt(ASession, ARow);
  if (ratio)
    ratio->HideBars = AHide;
  return ratio;
}

// No colour stores an empty text. The result tells whether the row exists.
bool SetRatioColor(TEditorSession& ASession, int ARow, std::optional<uint32_t> AArgb) {
  TKDXRatio* ratio = RatioAt(ASession, ARow);
  if (ratio)
    ratio->Color = ColorText(AArgb);
  return ratio;
}

QString ColorText(std::optional<uint32_t> AArgb) {
  if (!AArgb)
    return {};
  // A colour with a name is stored by it, with a capital first letter: 0xFFFF0000 gives "Red". The
  // alpha is compared too, so the half-transparent 0x80FF0000 matches no name and becomes
  // "#80FF0000".
  for (const QString& name : QColor::colorNames())
    if (QColor::fromString(name).rgba() == *AArgb)
      return name.left(1).toUpper() + name.mid(1);
  return u'#' + QStringLiteral("%1").arg(*AArgb, 8, 16, QChar(u'0')).toUpper();
}

std::optional<uint32_t> ReadColorText(const QString& AText) {
  // Reads both forms ColorText writes, as QColor ignores the case of names and takes eight digits
  // as alpha, red, green, blue. An empty text is no valid colour and gives none.
  const QColor color = QColor::fromString(AText.trimmed());
  if (!color.isValid())
    return std::nullopt;
  return color.rgba();
}

int AddRatio(TEditorSession& ASession) {
  return InsertNewRatio(ASession, 0, std::make_shared<TKDXRatio>());
}

int CopyRatio(TEditorSession& ASession, int ARow) {
  const TKDXRatio* ratio = RatioAt(ASession, ARow);
  // The copy goes to the top like a new ratio, not beside its source, so the source moves down one
  // row.
  return ratio ? InsertNewRatio(ASession, 0, KdxClone(*ratio)) : -1;
}

int AddRatioDown(TEditorSession& ASession) {
  // The count is the position after the last ratio, so this appends.
  return InsertNewRatio(ASession, ASession.Ratios().Count(), std::make_shared<TKDXRatio>());
}

TRatioDelete DeleteRatio(TEditorSession& ASession, int ARow) {
  const TKDXRatio* ratio = RatioAt(ASession, ARow);
  if (!ratio)
    return TRatioDelete::NotAllowed;
  // Ratios without operands name no ratio: an unnamed ratio is no operand.
  if (!ratio->Name.isEmpty() && ASession.Ratios().HasReferenceToRatio(ratio->Name))
    return TRatioDelete::Referenced;
  ASession.Ratios().Delete(ARow);
  return TRatioDelete::Deleted;
}

// Needs no reference test as in DeleteRatio: the ratios that use others as operands go with them.
void DeleteAllRatios(TEditorSession& ASession) {
  ASession.Ratios().Clear();
}

// The result is the ratio's new row, so the caller can keep it selected, or -1 when it did not
// move. For row 0 the target is -1, and refusing it is left to MoveItem.
int MoveRatioUp(TEditorSession& ASession, int ARow) {
  return MoveItem(ASession.Ratios(), ARow, ARow - 1) ? ARow - 1 : -1;
}

int MoveRatioDown(TEditorSession& ASession, int ARow) {
  return MoveItem(ASession.Ratios(), ARow, ARow + 1) ? ARow + 1 : -1;
}
