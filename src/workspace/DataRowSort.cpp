#include "DataRowSort.h"

#include "KernelFin.h"
#include "Parameter.h"
#include "StringColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The number of each loaded-table row, read through the row object that holds the row: the
// engine keeps the per-row numbers in the order of its row objects, not of the table.
std::vector<double> NumberKeys(const TFinance& AFin, const TParameter& AParameter) {
  const double missing = -std::numeric_limits<double>::infinity();
  std::vector<double> keys(std::size_t(std::max<qsizetype>(AFin.InitialData().RowCount(), 0)),
                           missing);
  const bool dates = AParameter.ParameterType() == TParameterType::ptDate;
  for (const TTimon& timon : AFin.Timons()) {
    if (timon.Row < 0 || std::size_t(timon.Row) >= keys.size())
      continue;
    double value = missing;
    if (dates)
      value = AParameter.DateOfRow(timon.Index);
    else if (std::size_t(timon.Index) < AParameter.Values().size())
      value = AParameter.Values()[std::size_t(timon.Index)];
    keys[std::size_t(timon.Row)] = std::isnan(value) ? missing : value;
  }
  return keys;
}

// The ordinal rank of each loaded-table row's text in the column: the column's distinct texts
// are ordered once, so that the rows compare as numbers.
std::vector<uint32_t> TextKeys(const TStringColumn& AColumn, qsizetype ARowCount) {
  std::vector<TStringColumn::TId> ids(std::size_t(AColumn.DistinctCount()));
  std::iota(ids.begin(), ids.end(), TStringColumn::TId(0));
  std::ranges::sort(ids, [&](TStringColumn::TId a, TStringColumn::TId b) {
    return AColumn.Value(a).compare(AColumn.Value(b)) < 0;
  });
  std::vector<uint32_t> rankOfId(ids.size(), 0);
  for (std::size_t i = 0; i < ids.size(); ++i)
    rankOfId[ids[i]] = uint32_t(i);
  std::vector<uint32_t> keys(std::size_t(std::max<qsizetype>(ARowCount, 0)), 0);
  AColumn.ForEachId([&](qsizetype ARow, TStringColumn::TId AId) {
    if (std::size_t(ARow) < keys.size() && AId < rankOfId.size())
      keys[std::size_t(ARow)] = rankOfId[AId];
  });
  return keys;
}

// Sorts the rows by their keys (rows past the keys first), keeping the order of equal rows.
template <typename TKey>
void SortByKeys(const std::vector<TKey>& AKeys, bool AReverse, std::vector<int32_t>& ARows) {
  const auto key = [&](int32_t ARow) {
    return ARow >= 0 && std::size_t(ARow) < AKeys.size() ? AKeys[std::size_t(ARow)]
                                                         : std::numeric_limits<TKey>::lowest();
  };
  if (AReverse)
    std::ranges::stable_sort(ARows, [&](int32_t a, int32_t b) { return key(b) < key(a); });
  else
    std::ranges::stable_sort(ARows, [&](int32_t a, int32_t b) { return key(a) < key(b); });
}

} // namespace

void SortDataRows(const TFinance& AFin, const TParameter& AParameter, bool AReverse,
                  std::vector<int32_t>& ARows) {
  const TStringTable& table = AFin.InitialData();
  if (AParameter.ParameterType() != TParameterType::ptString) {
    SortByKeys(NumberKeys(AFin, AParameter), AReverse, ARows);
    return;
  }
  const int column = AParameter.IndexInDataSet();
  if (column >= 0 && column < table.ColumnCount())
    SortByKeys(TextKeys(table.Column(column), table.RowCount()), AReverse, ARows);
}

int RowNumberColumnWidth(qsizetype ARowCount) {
  int digits = 1;
  for (qsizetype rest = std::max<qsizetype>(ARowCount, 0); rest >= 10; rest /= 10)
    ++digits;
  return 10 * digits + 5;
}
