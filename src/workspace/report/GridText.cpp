#include "GridText.h"

#include "StringTable.h"

#include <QAbstractItemModel>

namespace {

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
  return AText.indexOf(u'>', AOpen + 2);
}

// Whether a data field can be written as it stands.
bool IsWrittenAsIs(QStringView AText, QChar ASeparator, bool AGuard) {
  if (AGuard && StartsFormula(AText))
    return false;
  for (const QChar c : AText) {
    if (c == ASeparator || c == u'\r' || c == u'\n' || c == u'\t' || c == u'"' || c == u'<' ||
        c == CheckedMark || c == UncheckedMark)
      return false;
  }
  return true;
}

bool ParseIdentifier(QStringView AText, int64_t& AIdentifier) {
  if (AText.isEmpty())
    return false;
  bool ok = false;
  AIdentifier = AText.toLongLong(&ok);
  return ok;
}

QString ModelText(const QAbstractItemModel& AModel, int ARow, int AColumn) {
  return AModel.data(AModel.index(ARow, AColumn)).toString();
}

QString HeaderText(const QAbstractItemModel& AModel, int AColumn) {
  return AModel.headerData(AColumn, Qt::Horizontal).toString();
}

void AppendGridField(QString& AText, const QString& AField, const TGridTextOptions& AOptions) {
  const QString field = CleanField(AField, AOptions.Separator).trimmed();
  AText += AOptions.GuardFormulas ? GuardedField(field) : field;
  AText += AOptions.Separator;
}

} // namespace

bool UseHyperlinkFormulas() { return HyperlinkFormulas; }

THyperlinkFormulasScope::THyperlinkFormulasScope(bool AOn) : FPrevious(HyperlinkFormulas) {
  HyperlinkFormulas = AOn;
}

THyperlinkFormulasScope::~THyperlinkFormulasScope() { HyperlinkFormulas = FPrevious; }

bool IsPlainNumber(QStringView AText) {
  qsizetype i = 0;
  if (i < AText.size() && (AText[i] == u'+' || AText[i] == u'-'))
    ++i;
  if (i < AText.size() - 1 && AText.back() == u'%')
    AText.chop(1);
  bool digits = false;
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
  return digits;
}

QString GuardedField(const QString& AField) {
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
      const qsizetype end = TagEnd(AText, i);
      if (end >= 0) {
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
  if (columns == 0)
    return text;
  const auto appendLine = [&](auto&& AFixedField, auto&& AField) {
    if (AFixed)
      AppendGridField(text, AFixedField(), AOptions);
    for (int column = 0; column < columns; ++column)
      AppendGridField(text, AField(column), AOptions);
    text += LineEnd;
  };
  appendLine([&] { return HeaderText(*AFixed, 0); },
             [&](int AColumn) { return HeaderText(AGrid, AColumn); });
  for (int row = 0; row < AGrid.rowCount(); ++row)
    appendLine([&] { return ModelText(*AFixed, row, 0); },
               [&](int AColumn) { return ModelText(AGrid, row, AColumn); });
  return text;
}

QString RecordLinkField(const QString& AUrlTemplate, int64_t AIdentifier) {
  const QString identifier = QString::number(AIdentifier);
  if (!AUrlTemplate.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) &&
      !AUrlTemplate.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
    return identifier;
  QString address = AUrlTemplate;
  address.replace(QStringLiteral("%d"), identifier).replace(u'"', QStringLiteral("\"\""));
  return QStringLiteral("=HYPERLINK(\"") + address + QStringLiteral("\"; \"") + identifier +
         QStringLiteral("\")");
}

QString DataGridToText(const TStringTable& AData, const std::vector<int32_t>& ARows,
                       const std::vector<TDataTextColumn>& AColumns,
                       const TGridTextOptions& AOptions) {
  QString text;
  if (ARows.empty() || AColumns.empty())
    return text;
  const bool links = UseHyperlinkFormulas();
  const auto appendField = [&](QStringView AField, const QString& AUrlTemplate) {
    int64_t identifier = 0;
    if (!AUrlTemplate.isEmpty() && ParseIdentifier(AField, identifier)) {
      text += links ? RecordLinkField(AUrlTemplate, identifier) : QString::number(identifier);
    } else if (IsWrittenAsIs(AField, AOptions.Separator, AOptions.GuardFormulas)) {
      text += AField;
    } else {
      const QString field = PlainDataField(AField.toString(), AOptions.Separator);
      text += AOptions.GuardFormulas ? GuardedField(field) : field;
    }
    text += AOptions.Separator;
  };
  // Room for the rows of a typical width, so that the text grows a few times only.
  text.reserve(qsizetype(ARows.size()) * qsizetype(AColumns.size()) * 8);
  for (const TDataTextColumn& column : AColumns)
    appendField(column.Name, {});
  text += LineEnd;
  const qsizetype rowCount = AData.RowCount();
  for (const int32_t row : ARows) {
    for (const TDataTextColumn& column : AColumns) {
      const bool inside = row > 0 && row < rowCount && column.DataIndex >= 0 &&
                          column.DataIndex < AData.ColumnCount();
      appendField(inside ? AData.Cell(row, column.DataIndex) : QStringView(),
                  column.UrlTemplate);
    }
    text += LineEnd;
  }
  return text;
}
