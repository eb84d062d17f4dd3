#pragma once

// Order of the data grid's rows by one column.

#include <QtGlobal>

#include <cstdint>
#include <vector>

class TFinance;
class TParameter;

// Sorts ARows (rows of the engine's loaded table) in place by the column of AParameter, keeping
// the order of equal rows: texts compare ordinally ("10" before "2"), numbers and dates by value
// (2 before 10). Rows without a value come first; AReverse gives the descending order.
void SortDataRows(const TFinance& AFin, const TParameter& AParameter, bool AReverse,
                  std::vector<int32_t>& ARows);

// The width of the row-number column for ARowCount rows: 10 per digit of the last number, plus 5.
int RowNumberColumnWidth(qsizetype ARowCount);
