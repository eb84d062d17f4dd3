/*
 * Turns a ratio's ranges into editable text rows and back. FillIFGrid derives each "To" from the
 * row above, and SaveIFGrid ignores "To" and rebuilds the ranges from "From", sorting them itself,
 * so the user may enter rows in any order.
 */
#include "EditorIFTable.h"

#include "EditorNumbers.h"
#include "ovNoValue.h"
#include "ovTypes.h"

#include <algorithm>

namespace {

QString EvaluationText(TEvaluation AEvaluation) {
  return QString::number(EnumOrdinal(AEvaluation));
}

std::shared_ptr<TKDXif_> RangeOfRow(double ALowerBound, const TIFRow& ARow,
                                    const FormatSettings& AFormat) {
  auto range = std::make_shared<TKDXif_>();
  range->ifValue = ALowerBound;
  range->thenValue = ReadNumberOrNoValue(ARow.Value, AFormat).value_or(NoValueFloat);
  range->Evaluation = ReadEvaluation(ARow.Evaluation);
  return range;
}

} // namespace

std::vector<TIFRow> FillIFGrid(const TKDXCaseIF& ACases, const FormatSettings& AFormat) {
  // At least IFTableRows rows, more when the ratio has more ranges, so rows[0] and rows[1] below
  // exist.
  std::vector<TIFRow> rows(std::size_t(std::max(IFTableRows, ACases.Count())));
  if (ACases.IsEmpty()) {
    rows[0].From = QStringLiteral("100");
    rows[0].Evaluation = EvaluationText(TEvaluation::Good);
    rows[1].To = QStringLiteral("100");
    rows[1].Evaluation = EvaluationText(TEvaluation::Bad);
    return rows;
  }
  std::size_t k = 0;
  for (const TKDXif_& range : ACases.All()) {
    if (range.ifValue != NoValueFloat) {
      rows[k].From = NumberCellText(range.ifValue, AFormat);
      // With bounds 100 and 50 and a last range without one, the rows read from 100, from 50 to
      // 100, and to 50. The last row of a full table has no row below to fill.
      if (k + 1 < rows.size())
        rows[k + 1].To = rows[k].From;
    }
    rows[k].Value = NumberCellText(range.thenValue, AFormat);
    rows[k].Evaluation = EvaluationText(range.Evaluation);
    ++k;
  }
  return rows;
}

std::vector<TIFRow> EmptyIFGrid() {
  return std::vector<TIFRow>(IFTableRows);
}

void SaveIFGrid(const std::vector<TIFRow>& ARows, TKDXCaseIF& ACases,
                const FormatSettings& AFormat) {
  struct TBound {
    double From;
    std::size_t Row;
  };
  std::vector<TBound> bounds;
  // A blank "From" is no bound, hence ReadTypedNumber and not ReadNumberOrNoValue, which would
  // accept it as the marker.
  for (std::size_t row = 0; row < ARows.size(); ++row)
    if (const std::optional<double> from = ReadTypedNumber(ARows[row].From, AFormat))
      bounds.push_back({*from, row});
  ACases.Clear();
  // A table without bounds leaves the ratio without ranges, so FillIFGrid shows the default table
  // next time.
  if (bounds.empty())
    return;
  // Must be taken before sorting, while the last bound is still the lowest row on screen. With 50
  // in row 0 and 100 in row 1 this gives row 2; after sorting it would give row 1, the row of the
  // 100.
  const std::size_t below = bounds.back().Row + 1;
  std::ranges::stable_sort(bounds, std::ranges::greater(), &TBound::From);
  for (const TBound& bound : bounds)
    ACases.Add(RangeOfRow(bound.From, ARows[bound.Row], AFormat));
  if (below < ARows.size())
    ACases.Add(RangeOfRow(NoValueFloat, ARows[below], AFormat));
}

QStringList EvaluationEntries() {
  QStringList entries;
  for (int i = 0; i < EnumCount<TEvaluation>(); ++i)
    entries << EvaluationName(TEvaluation(i));
  return entries;
}

TEvaluation ReadEvaluation(QStringView AText) {
  bool ok = false;
  const int number = AText.trimmed().toInt(&ok);
  return ok && number >= 0 && number < EnumCount<TEvaluation>() ? TEvaluation(number)
                                                                : TEvaluation::None;
}
