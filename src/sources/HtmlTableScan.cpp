#include "HtmlTableScan.h"

#include <optional>

namespace {

constexpr QStringView TableOpen = u"<table";
constexpr QStringView TableClose = u"</table>";

qsizetype Find(QStringView AText, QStringView AWhat, qsizetype AFrom) {
  return AText.indexOf(AWhat, AFrom, Qt::CaseInsensitive);
}

// The elements "<tag...>content</close>" of a text in order, as the lazy patterns match them:
// the content runs from the first ">" after the start tag's name to the first closing tag after
// it. The finders answer a position and a length, -1 for none.
template <typename FindOpen, typename FindClose, typename OnElement>
void ForEachElement(QStringView AText, FindOpen AFindOpen, FindClose AFindClose, OnElement AOn) {
  qsizetype from = 0;
  for (;;) {
    const auto [open, openLength] = AFindOpen(AText, from);
    if (open < 0)
      return;
    const qsizetype contentStart = AText.indexOf(u'>', open + openLength);
    if (contentStart < 0)
      return;
    const auto [close, closeLength] = AFindClose(AText, contentStart + 1);
    if (close < 0)
      return;
    AOn(AText.sliced(contentStart + 1, close - contentStart - 1));
    from = close + closeLength;
  }
}

// The first APrefix followed by "d" or "h" and then AEnd (empty: anything).
std::pair<qsizetype, qsizetype> FindCellTag(QStringView AText, qsizetype AFrom, QStringView APrefix,
                                            QStringView AEnd) {
  for (qsizetype at = Find(AText, APrefix, AFrom); at >= 0; at = Find(AText, APrefix, at + 1)) {
    const qsizetype kindAt = at + APrefix.size();
    if (kindAt >= AText.size())
      break;
    const QChar kind = AText[kindAt].toLower();
    if ((kind == u'd' || kind == u'h') && AText.sliced(kindAt + 1).startsWith(AEnd))
      return {at, APrefix.size() + 1 + AEnd.size()};
  }
  return {-1, 0};
}

std::pair<qsizetype, qsizetype> FindCellOpen(QStringView AText, qsizetype AFrom) {
  return FindCellTag(AText, AFrom, u"<t", {});
}

std::pair<qsizetype, qsizetype> FindCellClose(QStringView AText, qsizetype AFrom) {
  return FindCellTag(AText, AFrom, u"</t", u">");
}

std::pair<qsizetype, qsizetype> FindRowOpen(QStringView AText, qsizetype AFrom) {
  return {Find(AText, u"<tr", AFrom), 3};
}

std::pair<qsizetype, qsizetype> FindRowClose(QStringView AText, qsizetype AFrom) {
  return {Find(AText, u"</tr>", AFrom), 5};
}

// The text of the last "<table" start tag that has a "</table>" after its end; empty when none.
std::optional<QStringView> LastCompleteTable(QStringView APage) {
  const qsizetype lastClose = APage.lastIndexOf(TableClose, -1, Qt::CaseInsensitive);
  if (lastClose < 0)
    return std::nullopt;
  // Start tags from the last one back; firstGreater is the first ">" at or after `scanned`.
  qsizetype scanned = APage.size();
  qsizetype firstGreater = -1;
  for (qsizetype open = APage.lastIndexOf(TableOpen, lastClose, Qt::CaseInsensitive); open >= 0;
       open = open == 0 ? -1 : APage.lastIndexOf(TableOpen, open - 1, Qt::CaseInsensitive)) {
    const qsizetype tagRest = open + TableOpen.size();
    for (qsizetype i = std::min(scanned, APage.size()) - 1; i >= tagRest; --i)
      if (APage[i] == u'>')
        firstGreater = i;
    scanned = std::min(scanned, tagRest);
    if (firstGreater >= 0 && firstGreater < lastClose) {
      const qsizetype close = Find(APage, TableClose, firstGreater + 1);
      return APage.sliced(firstGreater + 1, close - firstGreater - 1);
    }
  }
  return std::nullopt;
}

} // namespace

THtmlTable ScanHtmlTable(QStringView APage) {
  THtmlTable table;
  const std::optional<QStringView> text = LastCompleteTable(APage);
  if (!text)
    return table;
  table.Found = true;
  std::vector<QStringView> row;
  ForEachElement(*text, FindRowOpen, FindRowClose, [&](QStringView ARow) {
    row.clear();
    ForEachElement(ARow, FindCellOpen, FindCellClose,
                   [&](QStringView ACell) { row.push_back(ACell); });
    if (table.RowsFound++ == 0)
      table.Columns = int(row.size());
    if (int(row.size()) != table.Columns)
      return;
    for (QStringView cell : row)
      if (!cell.isEmpty()) {
        table.Cells.insert(table.Cells.end(), row.begin(), row.end());
        return;
      }
  });
  return table;
}
