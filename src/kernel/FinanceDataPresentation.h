#pragma once

// Display texts of the cells of an engine's loaded table.

#include <QString>

class TFinance;

// Gives the text the data grids show for one cell of the engine's loaded table: the cell as
// loaded, durations in their two largest units.
class TFinanceDataPresentation {
public:
  explicit TFinanceDataPresentation(const TFinance& AFin) : FFin(AFin) {}

  // The text of the cell at ARow and AColBase + ACol. ARow indexes the loaded table, or with
  // AFiltered the rows that pass the current filters (empty past their end). Row -1 leaves
  // AText untouched.
  void TryFormatCellValue(int ACol, int ARow, QString& AText, bool AFiltered, int AColBase) const;

private:
  const TFinance& FFin;
};
