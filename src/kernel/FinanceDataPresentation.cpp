/*
 * Turns one loaded cell into display text: a filtered row number is first mapped to its loaded
 * row, then the text is fetched, and duration columns are reformatted from seconds.
 */
#include "FinanceDataPresentation.h"

#include "KernelFin.h"
#include "ValueTexts.h"

void TFinanceDataPresentation::TryFormatCellValue(int ACol, int ARow, QString& AText,
                                                  bool AFiltered, int AColBase) const {
  if (ARow == -1)
    return;
  AText.clear();
  if (AFiltered) {
    const std::vector<int32_t>& filtered = FFin.InitialDataFiltered();
    if (ARow < 0 || std::size_t(ARow) >= filtered.size())
      return;
    ARow = filtered[std::size_t(ARow)];
  }
  AText = FFin.InitialData().CellText(ARow, AColBase + ACol);
  const TFieldType kind = FFin.TryParametersInitialType(ACol, AColBase);
  if (kind == TFieldType::ftDuration || kind == TFieldType::ftDurationHms) {
    bool ok = false;
    // A text that is not a whole number, a blank one included, is shown as a duration of zero.
    const qlonglong seconds = AText.toLongLong(&ok);
    AText = FormatDuration(kind == TFieldType::ftDurationHms, ok ? double(seconds) : 0.0);
  }
}
