/*
 * Writes grids as separated text for spreadsheets, by two routes. GridToText asks Qt models for
 * display texts and cleans each field. DataGridToText reads a string table directly in blocks of
 * rows: TDataColumnFields supplies views of the fields column by column, and TTextBuffer collects
 * them row by row. Both routes share the replacement of characters that would break the layout and
 * the guard against text being read as a formula. Whether identifiers become link formulas is a
 * file-wide switch, set for the lifetime of a THyperlinkFormulasScope.
 */
#include "GridText.h"

#include "RecordAddress.h"
#include "StringTable.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace {

// Each scope restores the value it found, so scopes have to end in the reverse order of their
// creation.
bool HyperlinkFormulas = true;

const QString LineEnd = QStringLiteral("\r\n");
constexpr QChar CheckedMark = u'✔';
constexpr QChar UncheckedMark = u'☐';

bool StartsFormula(QStringView AText) {
  if (AText.isEmpty())
    return false;
  const QChar first = AText.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@';
}

bool IsAsciiLetter(QChar AChar) {
  return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// "<" opens a tag when a letter, "/", "!" or "?" follows and a ">" closes it later.
qsizetype TagEnd(QStringView AText, qsizetype AOpen) {
  if (AOpen + 1 >= AText.size())
    return -1;
  const QChar next = AText[AOpen + 1];
  if (!IsAsciiLetter(next) && next != u'/' && next != u'!' && next != u'?')
    return -1;
  // The search starts after the character just checked. "<b>" ends at index 2, while "<b" without
  // a ">" gives -1 and stays as text.
  return AText.indexOf(u'>', AOpen + 2);
}

// Whether a data field can be written as it stands.
bool IsWrittenAsIs(QStringView AText, QChar ASeparator, bool AGuard) {
  // A false answer only sends the field through cleaning, which may return it unchanged, as for
  // "-5". A wrong true would skip cleaning, so the characters below have to cover whatever
  // PlainDataField and CleanField replace.
  if (AGuard && StartsFormula(AText))
    return false;
  for (const QChar c : AText) {
    if (c == ASeparator || c == u'\r' || c == u'\n' || c == u'\t' || c == u'"' || c == u'<' ||
        c == CheckedMark || c == UncheckedMark)
      return false;
  }
  return true;
}

QString ModelText(const QAbstractItemModel& AModel, int ARow, int AColumn) {
  return AModel.data(AModel.index(ARow, AColumn)).toString();
}

QString HeaderText(const QAbstractItemModel& AModel, int AColumn) {
  return AModel.headerData(AColumn, Qt::Horizontal).toString();
}

void AppendGridField(QString& AText, const QString& AField, const TGridTextOptions& AOptions) {
  const QString field = CleanField(AField, AOptions.Separator).trimmed();
  // The guard comes after trimming: " =1" becomes "=1" and only then is seen to start a formula.
  AText += AOptions.GuardFormulas ? GuardedField(field) : field;
  // The separator follows the last field of a line too.
  AText += AOptions.Separator;
}

} // namespace

bool UseHyperlinkFormulas() {
  return HyperlinkFormulas;
}

THyperlinkFormulasScope::THyperlinkFormulasScope(bool AOn) : FPrevious(HyperlinkFormulas) {
  HyperlinkFormulas = AOn;
}

THyperlinkFormulasScope::~THyperlinkFormulasScope() {
  HyperlinkFormulas = FPrevious;
}

bool IsPlainNumber(QStringView AText) {
  qsizetype i = 0;
  if (i < AText.size() && (AText[i] == u'+' || AText[i] == u'-'))
    ++i;
  // The percent sign is dropped only when something stands between it and the sign, so "%" and
  // "+%" are no numbers. For an empty text the signed comparison is 0 < -1, and back() is not
  // reached.
  if (i < AText.size() - 1 && AText.back() == u'%')
    AText.chop(1);
  bool digits = false;
  // One point or comma is accepted: "-12,5%" is a number, "1.234,5" is not.
  bool separator = false;
  for (; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if ((c == u'.' || c == u',') && !separator)
      separator = true;
    else
      return false;
  }
  // A lone sign or separator has no digit and is refused.
  return digits;
}

QString GuardedField(const QString& AField) {
  // "-5" stays a number, while "-A1" is written as "'-A1".
  return StartsFormula(AField) && !IsPlainNumber(AField) ? u'\'' + AField : AField;
}

QString CleanField(QString AField, QChar ASeparator) {
  for (QChar& c : AField) {
    if (c == ASeparator || c == u'\r' || c == u'\n')
      c = u' ';
    else if (c == CheckedMark)
      c = u'1';
    else if (c == UncheckedMark)
      c = u'0';
  }
  return AField;
}

QString PlainDataField(const QString& AText, QChar ASeparator) {
  QString result;
  result.reserve(AText.size());
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (c == u'<') {
      // "a<b>c" becomes "ac"; in "1<2" a digit follows, so the "<" is kept.
      const qsizetype end = TagEnd(AText, i);
      if (end >= 0) {
        // The loop's own increment then steps past the ">".
        i = end;
        continue;
      }
    }
    result += c == u'\t' || c == u'"' ? QChar(u' ') : c;
  }
  return CleanField(std::move(result), ASeparator);
}

QString GridToText(const QAbstractItemModel& AGrid, const TGridTextOptions& AOptions,
                   const QAbstractItemModel* AFixed) {
  QString text;
  const int columns = AGrid.columnCount();
  // A grid without rows gives an empty text, not a lone header line.
  if (columns == 0 || AGrid.rowCount() == 0)
    return text;
  // The fixed field comes as a callable that runs only when AFixed is set, so the callers' *AFixed
  // is not evaluated for a null model.
  const auto appendLine = [&](auto&& AFixedField, auto&& AField) {
    if (AFixed)
      AppendGridField(text, AFixedField(), AOptions);
    for (int column = 0; column < columns; ++column)
      AppendGridField(text, AField(column), AOptions);
    text += LineEnd;
  };
  appendLine([&] { return HeaderText(*AFixed, 0); },
             [&](int AColumn) { return HeaderText(AGrid, AColumn); });
  // The fixed model is read at the same row number, so both models have to list their rows in the
  // same order.
  for (int row = 0; row < AGrid.rowCount(); ++row)
    appendLine([&] { return ModelText(*AFixed, row, 0); },
               [&](int AColumn) { return ModelText(AGrid, row, AColumn); });
  return text;
}

namespace {

QString CleanedDataField(QStringView AText, const TGridTextOptions& AOptions) {
  const QString field = PlainDataField(AText.toString(), AOptions.Separator);
  // The guard has to see the cleaned text: "<b>=1" starts a formula only once the tag is gone.
  return AOptions.GuardFormulas ? GuardedField(field) : field;
}

// The text being written: appends copy straight into a buffer that grows by doubling.
class TTextBuffer {
public:
  void Reserve(qsizetype ASize) {
    // The string is resized, not merely reserved, because Append writes by position inside its
    // current size.
    if (ASize > FText.size())
      FText.resize(ASize);
  }
  void Append(QStringView AText) {
    const qsizetype length = AText.size();
    // At least doubling keeps the number of copies low. A full buffer of 100 that takes 10 more
    // grows to 1134. AText must not view this buffer, since growing can move it.
    if (FSize + length > FText.size())
      FText.resize(std::max(FText.size() * 2, FSize + length + 1024));
    std::copy_n(AText.utf16(), length, reinterpret_cast<char16_t*>(FText.data()) + FSize);
    FSize += length;
  }
  void Append(QChar AChar) { Append(QStringView(&AChar, 1)); }
  qsizetype Size() const { return FSize; }
  QString Take() {
    // The unused tail is cut off before the string is handed over; the buffer is not for use
    // afterwards.
    FText.truncate(FSize);
    return std::move(FText);
  }

private:
  QString FText;
  qsizetype FSize = 0;
};

// The fields of one data column, block by block of rows: each distinct value is looked at once,
// and only values that need cleaning are kept in their written form. Reading one column at a
// time keeps its values in the cache.
class TDataColumnFields {
public:
  TDataColumnFields(const TStringTable& AData, const TDataTextColumn& AColumn,
                    const TGridTextOptions& AOptions, bool ALinks, std::size_t ABlock)
      : FOptions(AOptions), FLinks(ALinks), FIdentifiers(ABlock) {
    // A column index outside the data leaves FColumn null, and Field then gives empty texts, so
    // the written columns still line up.
    if (AColumn.DataIndex < 0 || AColumn.DataIndex >= AData.ColumnCount())
      return;
    FColumn = &AData.Column(AColumn.DataIndex);
    FStates.assign(FColumn->DistinctCount(), Unknown);
    FWritten.resize(FColumn->DistinctCount());
    FTemplate = AColumn.UrlTemplate;
    // Quotes are doubled because the address ends up inside a quoted formula argument.
    // "base/%d/edit" is split into "base/" and "/edit".
    if (IsWebAddress(FTemplate))
      FLinkParts =
          QString(FTemplate).replace(u'"', QStringLiteral("\"\"")).split(QStringLiteral("%d"));
  }

  // The field of ARow; an identifier's text is kept in ASlot until the block is written.
  QStringView Field(qsizetype ARow, std::size_t ASlot) {
    // Row 0, negative rows and rows past the column's end give an empty field.
    if (!FColumn || ARow <= 0 || ARow >= FColumn->Size())
      return {};
    const TStringColumn::TId id = FColumn->Id(ARow);
    const QStringView value = FColumn->Value(id);
    int64_t identifier = 0;
    // Identifiers bypass the cache of distinct values and go to the row's slot. The next block
    // overwrites that slot, so the view has to be written out before then.
    if (!FTemplate.isEmpty() && ParseIdentifier(value, identifier))
      return IdentifierField(identifier, FIdentifiers[ASlot]);
    // The state belongs to the distinct value, so a text repeated in thousands of rows is examined
    // once.
    uint8_t& state = FStates[id];
    if (state == Unknown) {
      state = IsWrittenAsIs(value, FOptions.Separator, FOptions.GuardFormulas) ? AsIs : Cleaned;
      if (state == Cleaned)
        FWritten[id] = CleanedDataField(value, FOptions);
    }
    // The view points into the table or into FWritten, which gets its full size in the constructor
    // and does not reallocate afterwards.
    return state == AsIs ? value : QStringView(FWritten[id]);
  }

private:
  enum : uint8_t { Unknown, AsIs, Cleaned };

  QStringView IdentifierField(int64_t AIdentifier, QString& AText) const {
    const QString number = QString::number(AIdentifier);
    if (!FLinks || FLinkParts.isEmpty())
      return AText = number;
    // Parts "base/" and "/edit" with number 7 give =HYPERLINK("base/7/edit"; "7"). The result does
    // not pass through GuardedField, whose apostrophe would turn the formula into text.
    AText = QStringLiteral("=HYPERLINK(\"");
    for (qsizetype part = 0; part < FLinkParts.size(); ++part) {
      if (part > 0)
        AText += number;
      AText += FLinkParts[part];
    }
    AText += QStringLiteral("\"; \"") + number + QStringLiteral("\")");
    return AText;
  }

  // Held by reference, as the column is by pointer, so the options and the table have to outlive
  // this object.
  const TGridTextOptions& FOptions;
  const bool FLinks;
  const TStringColumn* FColumn = nullptr;
  QString FTemplate;
  QStringList FLinkParts; // the address around its "%d" placeholders, for an http(s) template
  std::vector<uint8_t> FStates;
  std::vector<QString> FWritten;
  std::vector<QString> FIdentifiers; // the written identifiers of the block
};

} // namespace

QString DataGridToText(const TStringTable& AData, const std::vector<int32_t>& ARows,
                       const std::vector<TDataTextColumn>& AColumns,
                       const TGridTextOptions& AOptions) {
  if (ARows.empty() || AColumns.empty())
    return {};
  const bool links = UseHyperlinkFormulas();
  TTextBuffer text;
  for (const TDataTextColumn& column : AColumns) {
    text.Append(IsWrittenAsIs(column.Name, AOptions.Separator, AOptions.GuardFormulas)
                    ? column.Name
                    : CleanedDataField(column.Name, AOptions));
    text.Append(AOptions.Separator);
  }
  text.Append(LineEnd);
  constexpr std::size_t Block = 512;
  const std::size_t width = AColumns.size();
  std::vector<TDataColumnFields> columns;
  columns.reserve(width);
  for (const TDataTextColumn& column : AColumns)
    columns.emplace_back(AData, column, AOptions, links, Block);
  // One block of fields, row after row: with three columns, row 2 and column 1 are at index 7. It
  // is filled by column and written by row.
  std::vector<QStringView> fields(Block * width);
  for (std::size_t first = 0; first < ARows.size(); first += Block) {
    // The last block may be shorter: 1000 rows are written as 512 and 488.
    const std::size_t count = std::min(Block, ARows.size() - first);
    for (std::size_t column = 0; column < width; ++column)
      for (std::size_t row = 0; row < count; ++row)
        fields[row * width + column] = columns[column].Field(ARows[first + row], row);
    for (std::size_t row = 0; row < count; ++row) {
      for (std::size_t column = 0; column < width; ++column) {
        text.Append(fields[row * width + column]);
        text.Append(AOptions.Separator);
      }
      text.Append(LineEnd);
    }
    // Room for all rows as long as the first ones, so that the text grows once at most.
    if (first == 0)
      text.Reserve(qsizetype(double(text.Size()) * double(ARows.size()) / double(count) * 1.05) +
                   64);
  }
  return text.Take();
}
