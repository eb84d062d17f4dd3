#pragma once

// Grids as plain text: tab-separated for the clipboard, ";"-separated for CSV files and the
// report. Data is written to be shown, never run: a field a spreadsheet would take for a
// formula is guarded, and our own record links are the only formulas written.

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class QAbstractItemModel;
class TStringTable;

// On at start: while on, identifier columns of CRM sources are written as HYPERLINK formulas.
bool UseHyperlinkFormulas();

// Switches UseHyperlinkFormulas for its lifetime and restores the previous value.
class THyperlinkFormulasScope {
public:
  explicit THyperlinkFormulasScope(bool AOn);
  ~THyperlinkFormulasScope();
  THyperlinkFormulasScope(const THyperlinkFormulasScope&) = delete;
  THyperlinkFormulasScope& operator=(const THyperlinkFormulasScope&) = delete;

private:
  bool FPrevious;
};

struct TGridTextOptions {
  QChar Separator = u'\t';
  // A field that would start a spreadsheet formula gets a leading "'" (clipboard and CSV);
  // off for the report, whose text becomes HTML.
  bool GuardFormulas = true;
};

// A sign, digits with at most one decimal separator ("." or ","), and an optional "%".
bool IsPlainNumber(QStringView AText);
// The field with a leading "'" when it starts with "=", "+", "-" or "@" and is no plain number.
QString GuardedField(const QString& AField);
// The separator, CR and LF become blanks; the check marks "✔" and "☐" become "1" and "0".
QString CleanField(QString AField, QChar ASeparator);
// A data text as one plain line: the separator, CR, LF, TAB and double quotes become blanks and
// complete tags ("<" with a letter, "/", "!" or "?", up to the next ">") are removed; any other
// "<" stays with the rest of the text.
QString PlainDataField(const QString& AText, QChar ASeparator);

// A string grid: a header line of the column titles, then a line per row; with AFixed (the
// ratios table's fixed first column) each line starts with that grid's field. Every field is
// cleaned, trimmed and followed by the separator; every line ends with CR LF. Empty without
// columns or rows.
QString GridToText(const QAbstractItemModel& AGrid, const TGridTextOptions& AOptions,
                   const QAbstractItemModel* AFixed = nullptr);

// A column of the data grid as it is written.
struct TDataTextColumn {
  QString Name;
  int DataIndex = -1; // the column of the raw table
  // The record address with "%d" for the identifier; empty when the source gives none.
  QString UrlTemplate;
};

// The data grid: a header line of the column names, then a line per row of ARows (indexes into
// AData), written straight from the raw table. A column with a template writes whole numbers as
// record links while UseHyperlinkFormulas is on: `=HYPERLINK("address"; "id")`, the template's
// "%d" replaced literally and its double quotes doubled; a template that is no http(s) address,
// or UseHyperlinkFormulas off, writes plain integers. Indexes outside
// the raw table read nothing. Empty without rows or columns.
QString DataGridToText(const TStringTable& AData, const std::vector<int32_t>& ARows,
                       const std::vector<TDataTextColumn>& AColumns,
                       const TGridTextOptions& AOptions);
