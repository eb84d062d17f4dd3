/*
 * Turns one sheet of a workbook into the document's table, whose first row holds the column
 * titles. LoadWorkbook opens the file and selects the sheet, a search guesses where header and
 * data lie, and FillAndLoadExcelData checks these bounds and copies the cells. The steps share the
 * open workbook, the bounds in FHeaderData and FColIndexes, which BuildTitles must fill before
 * data rows are read, since it maps sheet columns to table fields. Sheet rows and columns count
 * from 1, table fields from 0. Files with HTML content are handed to TDocHTML instead.
 */
#include "DocExcel.h"

#include "DocHTML.h"
#include "HtmlContentType.h"
#include "IniDictionary.h"
#include "SheetNumberFormat.h"
#include "ValueTexts.h"
#include "WorkbookFile.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovFunctions.h"

#include <deque>
#include <set>

namespace {

// The total word as the program started (before a translation was chosen).
const QString StartTotalWord = GlobalStringsEnglish.Total;

QString Trimmed(const QString& AText) {
  return TrimControls(AText).toString();
}

// "A", "B", ..., "Z", "AA", ...: the sheet's own name of a column.
QString ColumnLetters(int ACol) {
  // The letters have no zero digit, so 1 is taken off before each division: 28 gives 27 % 26 = 1,
  // "B", then 27 / 26 = 1, "A", together "AB".
  QString letters;
  for (int n = ACol; n > 0; n = (n - 1) / 26)
    letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

} // namespace

const TDocumentClass& TDocExcel::Class() {
  static const TDocumentClass docClass{QStringLiteral("TDocExcel"),
                                       [] { return std::make_shared<TDocExcel>(); }};
  return docClass;
}

TDocExcel::TDocExcel() {
  UpdateName({});
  // Both the English and the translated word count as a total. They are lowered here because
  // IsTotal is given lower-case text, and escaped so that a punctuation mark in a translation is
  // matched as it stands.
  const QString words = (QRegularExpression::escape(StartTotalWord) + u'|' +
                         QRegularExpression::escape(GlobalStrings.Total))
                            .toLower();
  FTotalRegex = QRegularExpression(QStringLiteral("^(%1)\\s*:?$").arg(words));
}

QString TDocExcel::SheetName() const {
  if (!FSheetName.isEmpty() || !FXLApp)
    return FSheetName;
  return FXLApp->SheetName(FXLApp->ActiveSheet());
}

bool TDocExcel::LoadFromFile(const QString& AFileName) {
  TDocument::LoadFromFile(AFileName);
  if (!GetHTMLContentType(AFileName).isEmpty()) {
    // A temporary document reads the page; only its rows and its load error are taken over.
    TDocHTML page;
    const bool loaded = page.LoadFromFile(AFileName);
    Data() = page.GetData();
    SetLoadError(page.LoadError());
    return loaded;
  }
  return LoadWorkbook(AFileName);
}

bool TDocExcel::Reload() {
  return !GetFullPath().isEmpty() && LoadWorkbook(GetFullPath());
}

bool TDocExcel::SilentLoad() {
  return Reload();
}

bool TDocExcel::LoadWorkbook(const QString& AFileName) {
  SetLoadError({});
  SetLoadWarnings({});
  UpdateName({});
  try {
    FXLApp = OpenWorkbook(AFileName, UserFormat());
  } catch (const Exception& e) {
    if (TOvLog* log = TOvLog::Instance())
      log->Warn(QStringLiteral("Workbook %1: %2").arg(AFileName, e.Message()));
    // Without a workbook FillAndLoadExcelData returns false at once, so a later call cannot read
    // the sheet of an earlier file.
    FXLApp.reset();
    Data().Clear();
    ShowError(GlobalStrings.ErrorXls);
    return false;
  }
  if (!FSheetName.isEmpty())
    FXLApp->SetActiveSheetByName(FSheetName);
  // Saved first, because the search overwrites FHeaderData.
  THeaderData kept = FHeaderData;
  DoSearchHeaderAndData();
  const THeaderData found = FHeaderData;
  // Bounds the user set stay while the search finds the same width.
  if (FHeaderDataInitial.DataBottom != -1 && FHeaderDataInitial.WidthLeft == found.WidthLeft &&
      FHeaderDataInitial.WidthRight == found.WidthRight) {
    // The sheet may have become shorter since: a kept bottom of 50 becomes 40 when the search now
    // ends at 40, but stays 50 when it ends at 60.
    kept.DataBottom = std::min(kept.DataBottom, found.DataBottom);
    FHeaderData = kept;
  }
  // The bounds found are remembered, not the ones in use, so that the next load compares one
  // search result with another.
  FHeaderDataInitial = found;
  return FillAndLoadExcelData();
}

QString TDocExcel::Text(int ARow, int ACol) const {
  return Trimmed(FXLApp->DisplayedText(ARow, ACol));
}

bool TDocExcel::IsTotal(const QString& ALowerText) const {
  const QRegularExpressionMatch match = FTotalRegex.match(ALowerText);
  return match.hasMatch() && !match.captured(0).isEmpty();
}

// Narrows the sheet to its used columns, walks down the rows until one shows that the header has
// ended, then corrects the result for tables and filters and leaves the last data row to
// DoSearchDataBottom.
void TDocExcel::DoSearchHeaderAndData() {
  const ISheet& sheet = *FXLApp;
  const int rows = sheet.RowCount();
  // A column is used when more than a 25th of the rows have text in it: with 100 rows it needs 5
  // filled cells, with fewer than 25 rows a single one.
  const int threshold = rows / 25;
  const auto used = [&](int ACol) {
    int count = 0;
    for (int r = 1; r <= rows; ++r)
      if (!Text(r, ACol).isEmpty() && ++count > threshold)
        return true;
    return false;
  };
  int last = sheet.ColCount();
  while (last > 1 && !used(last))
    --last;
  int first = 1;
  while (first < last && !used(first))
    ++first;

  // headerTop is the row above the header, hence the + 1 when the result is stored; headerBottom
  // is the last header row as far as known.
  int headerTop = 0;
  int headerBottom = 0;
  bool inGroup = false;
  int merged = 0;
  const int width = last - first + 1;
  for (int r = 1; r <= rows; ++r) {
    const int mergedAbove = merged;
    merged = 0;
    int empty = 0;
    int filled = 0;
    QStringList texts;
    // The last row is never read: its row text is empty.
    for (int c = first; c <= last; ++c)
      texts << (r < rows ? Text(r, c) : QString());
    const QString rowText = texts.join(QString());
    if (rowText.isEmpty()) {
      // An empty row restarts the search, so title lines set apart by a blank row stay out of the
      // header.
      inGroup = false;
      headerTop = r;
      continue;
    }
    // A table of one column: its first row with a value is its header.
    if (width == 1) {
      headerTop = r - 1;
      headerBottom = r;
      break;
    }
    const qsizetype values =
        std::count_if(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); });
    // A row with a single value, such as a title, moves the header start below it.
    if (values < 2)
      headerTop = r;
    for (int c = first; c <= last; ++c) {
      (texts[c - first].isEmpty() ? empty : filled) += 1;
      // Counts cells, not ranges: a caption merged over three columns adds three.
      if (sheet.MergedRange(r, c).ColCount() > 1)
        ++merged;
    }
    // Provisional: if this row turns out to be data, the header ends just above it.
    headerBottom = r - 1;
    if (filled == 1)
      continue;
    // A row of horizontally merged group captions starts the header.
    if (!inGroup && merged > 0 && empty - merged < width / 2) {
      headerTop = r - 1;
      inGroup = true;
    }
    if (inGroup) {
      // As many merged cells as in the row above are taken for data rows merged alike, not for
      // captions, so the header ends above the previous row. At row 4, with a first cell one row
      // high in row 3, that gives 3 - 1 = 2.
      if (merged > 0 && merged == mergedAbove) {
        headerBottom -= sheet.MergedRange(r - 1, first).RowCount();
        break;
      }
      if (merged == 0) {
        // The first row without merged cells below the group captions holds the titles of the
        // single columns, so it still belongs to the header.
        ++headerBottom;
        break;
      }
      continue;
    }
    // Outside a group, a row that is filled well enough ends the search: with 10 as the last
    // column it may have at most 4 empty cells.
    if (last / 2 > empty)
      break;
  }
  THeaderData found;
  found.HeaderTop = headerTop + 1;
  // A table right below the header has its caption row there.
  const std::vector<TSheetRange> tables = sheet.Tables();
  if (!tables.empty() && tables.front().Top == headerBottom + 1)
    ++headerBottom;
  // A plain table stops the search at row 1 with headerBottom still 0; the maximum makes row 1 the
  // header, and the data start at row 2.
  found.HeaderBottom = std::max(headerBottom, found.HeaderTop);
  found.DataTop = found.HeaderBottom + 1;
  // A filter row directly below the header is left out of the data without joining the header.
  if (const std::optional<TSheetRange> filter = sheet.AutoFilter();
      filter && filter->Top == found.HeaderBottom + 1)
    found.DataTop = found.HeaderBottom + 2;
  found.DataBottom = rows;
  found.WidthLeft = first;
  found.WidthRight = last;
  FHeaderData = found;
  DoSearchDataBottom();
}

// Walks up from the sheet's last row, past empty rows and total rows, to the last row of data.
// Only the leftmost text of a row decides, so a total word further right does not count. If no row
// qualifies, the bottom ends up at row 1.
void TDocExcel::DoSearchDataBottom() {
  const ISheet& sheet = *FXLApp;
  const int left = FHeaderData.WidthLeft;
  const int right = FHeaderData.WidthRight;
  for (int r = sheet.RowCount(); r >= 1; --r) {
    FHeaderData.DataBottom = r;
    int decider = 0;
    QString text;
    for (int c = left; c <= right && decider == 0; ++c) {
      if (sheet.Cell(r, c).Kind == TSheetValueKind::Empty)
        continue;
      text = Text(r, c).toLower();
      if (!text.isEmpty())
        decider = c;
    }
    // A value in the last column alone is no data row, unless the table has only that column.
    if (decider != 0 && (decider < right || left == right) && !IsTotal(text))
      break;
  }
  // Lets FillAndLoadExcelData tell a bottom found here, which it may search for again, from one
  // changed since.
  FDataBottomAuto = FHeaderData.DataBottom;
}

// Both header rows at -1 mean a table without a header; one alone is refused, so BuildTitles needs
// to test only HeaderBottom. The data may end one row above their start, which is a table of
// titles without rows.
bool TDocExcel::BoundsMakeSense() const {
  const THeaderData& h = FHeaderData;
  const bool noHeader = h.HeaderTop == -1 && h.HeaderBottom == -1;
  const bool headerFits =
      noHeader || (h.HeaderTop >= 1 && h.HeaderBottom >= h.HeaderTop && h.HeaderBottom < h.DataTop);
  return headerFits && h.DataTop >= 1 && h.DataBottom >= h.DataTop - 1 &&
         h.DataBottom <= SheetMaxRows && h.WidthLeft >= 1 && h.WidthRight >= h.WidthLeft &&
         h.WidthRight <= SheetMaxCols;
}

void TDocExcel::BuildTitles(QStringList& ATitles) {
  const ISheet& sheet = *FXLApp;
  const THeaderData& h = FHeaderData;
  // Column c has its entry at c - 1, and -1 marks a column without a field of its own. For columns
  // 2 to 4 with 2 and 3 merged in the bottom header row, the entries from index 1 on are 0, -1 and
  // 1, and column 3 is not read later.
  FColIndexes.assign(size_t(h.WidthRight) + 1, -1);
  if (h.HeaderBottom == -1) {
    // No header rows: the sheet's column names.
    for (int c = h.WidthLeft; c <= h.WidthRight; ++c) {
      FColIndexes[size_t(c - 1)] = int(ATitles.size());
      ATitles << ColumnLetters(c);
    }
    return;
  }
  // Each merged range gives its text once: in its first row and column within the header.
  const auto caption = [&](int ARow, int ACol, const TSheetRange& ARange) -> QString {
    if (ARow != std::max(ARange.Top, h.HeaderTop) || ACol != std::max(ARange.Left, h.WidthLeft))
      return {};
    // The text is read from the range's own top left cell, even where that lies above or left of
    // the bounds.
    return Text(ARange.Top, ARange.Left);
  };
  // The bottom header row assigns the titles; a horizontally merged cell gives one.
  for (int c = h.WidthLeft; c <= h.WidthRight;) {
    const TSheetRange range = sheet.MergedRange(h.HeaderBottom, c);
    FColIndexes[size_t(c - 1)] = int(ATitles.size());
    ATitles << caption(h.HeaderBottom, c, range);
    c = std::max(range.Right, c) + 1;
  }
  // Each upper row adds its captions to the titles of the sheet columns they span.
  for (int r = h.HeaderBottom - 1; r >= h.HeaderTop; --r) {
    for (int c = h.WidthLeft; c <= h.WidthRight; ++c) {
      const TSheetRange range = sheet.MergedRange(r, c);
      const QString text = caption(r, c, range);
      if (text.isEmpty())
        continue;
      for (int spanned = c; spanned <= std::min(range.Right, h.WidthRight); ++spanned) {
        const int t = FColIndexes[size_t(spanned - 1)];
        // The rows are taken upwards, so the nearest caption comes first: "Price" below the group
        // "North" becomes "Price, North".
        if (t >= 0)
          ATitles[t] = ATitles[t].isEmpty() ? text : ATitles[t] + QStringLiteral(", ") + text;
      }
    }
  }
}

// Builds the table anew from the open workbook and the current bounds, so it can run again after
// the bounds change without opening the file. The table stays empty when it returns false.
bool TDocExcel::FillAndLoadExcelData() {
  SetLoadError({});
  TStringTable& data = Data();
  data.Clear();
  if (!FXLApp)
    return false;
  if (FXLApp->RowCount() == 0) {
    SetLoadError(GlobalStrings.NoData);
    return false;
  }
  // A bottom the user did not change follows the sheet.
  if (FDataBottomAuto == FHeaderData.DataBottom)
    DoSearchDataBottom();
  if (!BoundsMakeSense()) {
    const THeaderData& h = FHeaderData;
    SetLoadError(QStringLiteral("The table bounds make no sense: header rows %1 to %2, data "
                                "rows %3 to %4, columns %5 to %6")
                     .arg(h.HeaderTop)
                     .arg(h.HeaderBottom)
                     .arg(h.DataTop)
                     .arg(h.DataBottom)
                     .arg(h.WidthLeft)
                     .arg(h.WidthRight));
    return false;
  }
  QStringList titles;
  BuildTitles(titles);
  // At least 1, since valid bounds hold a column; row[0] and the isEmpty() tests that tell unused
  // pending rows rely on it.
  const int width = int(titles.size());
  {
    std::vector<QStringView> views(titles.begin(), titles.end());
    data.AppendRow(views);
  }
  const ISheet& sheet = *FXLApp;
  const THeaderData& h = FHeaderData;
  const FormatSettings& format = UserFormat();
  const int first = h.WidthLeft;
  const qint64 room = qint64(h.DataBottom) - h.DataTop + 1;
  std::set<int> dateColumns;  // title indexes
  std::set<int> valueColumns; // sheet columns
  // Table rows from the one being filled (P) on; later ones hold the marks of merged cells.
  std::deque<QStringList> pending;
  // The number of the table row being filled, counted from 1 without the titles.
  qint64 filled = 1;
  std::vector<QStringView> views;
  for (int r = h.DataTop; r <= h.DataBottom; ++r) {
    // Past the sheet's last value only marks still waiting can fill a row.
    if (r > sheet.RowCount() && pending.size() <= 1 &&
        (pending.empty() || pending.front().isEmpty()))
      break;
    if (pending.empty())
      pending.emplace_back();
    QStringList& row = pending.front();
    if (row.isEmpty())
      row = QStringList(width);
    QString rowText;
    bool scanned = false;
    for (int c = first; c <= h.WidthRight; ++c) {
      const int t = FColIndexes[size_t(c - 1)];
      if (t < 0)
        continue;
      const TSheetCell cell = sheet.Cell(r, c);
      // A date format met in the first 99 table rows makes the column a date column from that cell
      // on; numbers already copied from rows above keep their number text.
      if (filled < 100 && sheet.FormatIsDateTime(cell.FormatIndex))
        dateColumns.insert(t);
      QString text;
      if (cell.Kind == TSheetValueKind::Number) {
        // A number that gives no valid moment falls back to its number text.
        const std::optional<TDateTime> moment =
            dateColumns.count(t) ? SheetSerialToDateTime(cell.Number, sheet.Date1904())
                                 : std::nullopt;
        text = moment ? DateTimeToStr(*moment, format) : NumberText(cell.Number, format);
      } else if (cell.Kind != TSheetValueKind::Empty) {
        text = FXLApp->DisplayedText(r, c);
        if (dateColumns.count(t))
          text = Trimmed(text);
      }
      if (!text.isEmpty()) {
        row[t] = text;
        const TSheetRange range = sheet.MergedRange(r, c);
        // Only a merge in the first column sends marks down. They stop at the last possible table
        // row: with room for 10 rows, a cell five rows high in row 9 marks row 10 alone, so a
        // range reaching far below the data does not queue rows for nothing.
        if (c == first && text != MergedCellMark && range.Bottom > r) {
          for (qint64 i = 1; i <= range.Bottom - r && filled + i <= room; ++i) {
            while (pending.size() <= size_t(i))
              pending.emplace_back();
            QStringList& below = pending[size_t(i)];
            if (below.isEmpty())
              below = QStringList(width);
            below[t] = MergedCellMark;
          }
          if (!scanned) {
            scanned = true;
            // Columns with a value in the second row of the merge have values of their own, so
            // their empty cells are not marked. With A3:A5 merged, B4 empty and C4 filled, B gets
            // the mark in rows 4 and 5, while an empty C5 stays empty.
            for (int c2 = first + 1; c2 <= h.WidthRight; ++c2)
              if (sheet.Cell(r + 1, c2).Kind != TSheetValueKind::Empty)
                valueColumns.insert(c2);
          }
        }
      } else if (row[0] == MergedCellMark && !valueColumns.count(c)) {
        row[t] = MergedCellMark;
      }
      rowText += row[t];
    }
    const bool onlyMarks =
        std::all_of(row.begin(), row.end(), [](const QString& s) { return s == MergedCellMark; });
    if (TrimControls(rowText).isEmpty() || onlyMarks) {
      // The row stays at the front of the queue, cleared of text and marks, and takes the next
      // sheet row; filled does not advance, so skipped rows leave no gap in the table.
      row = QStringList(width);
      continue;
    }
    views.assign(row.begin(), row.end());
    data.AppendRow(views);
    // Removed only after the append, because the views point into this row's strings.
    pending.pop_front();
    ++filled;
  }
  data.Squeeze();
  return true;
}
