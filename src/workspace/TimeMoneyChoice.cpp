/*
 * Holds the choice of the time column, the money column and the columns to analyse, and writes it
 * to the kernel. The constructor proposes a choice from the kernel's current state, the setters
 * change it in memory, and only Apply touches the kernel. One rule runs through it: the chosen
 * time and money columns are always checked.
 */
#include "TimeMoneyChoice.h"

#include "KDXKernel.h"
#include "KernelFin.h"
#include "Parameter.h"

#include <QSet>
#include <algorithm>

namespace {

// How spreadsheet sources write an empty cell.
constexpr QStringView SpreadsheetEmptyCell = u"\u00A0 ";
constexpr int DefaultScanCells = 100;

bool Contains(const std::vector<TParameter*>& AList, const TParameter* AParameter) {
  return std::find(AList.begin(), AList.end(), AParameter) != AList.end();
}

} // namespace

namespace {

struct TCellScan {
  qsizetype Cells = 0;
  qsizetype Distinct = 0;
};

// Counts the non-empty cells of a column and their distinct texts (ignoring case), until more
// than AEnough cells are counted and two distinct texts are known.
TCellScan ScanColumn(const TFinance& AKernel, const TParameter& AColumn, qsizetype AEnough) {
  const TStringTable& data = AKernel.InitialData();
  const int column = AColumn.IndexInDataSet();
  // A column outside the table yields zero counts, which callers treat as a column without values.
  TCellScan scan;
  if (column < 0 || column >= data.ColumnCount())
    return scan;
  QSet<QString> distinct;
  for (qsizetype row = 1; row < data.RowCount(); ++row) {
    const QStringView text = data.Cell(row, column);
    if (text.isEmpty() || text == SpreadsheetEmptyCell)
      continue;
    ++scan.Cells;
    distinct.insert(text.toString().toLower());
    // With AEnough 100 the scan ends at the 101st filled cell if two texts are known by then; a
    // column with one repeated text is read to its end.
    if (scan.Cells > AEnough && distinct.size() >= 2)
      break;
  }
  scan.Distinct = distinct.size();
  return scan;
}

} // namespace

// Proposes columns whose values repeat enough to form groups; identifiers and nearly unique texts
// are left out.
bool IsColumnSelectedByDefault(const TFinance& AKernel, const TParameter& AColumn,
                               int AClustersNumber) {
  if (AColumn.Name().toUpper() == u"ID" || IndexFieldTypes.Contains(AColumn.FieldType()))
    return false;
  if (AColumn.FieldType() == TFieldType::ftDuration)
    return true;
  const TCellScan scan = ScanColumn(AKernel, AColumn, DefaultScanCells);
  // A column without a value would only make one empty segment.
  if (scan.Cells == 0)
    return false;
  if (scan.Cells < AClustersNumber)
    return true;
  // Measures repetition: 101 cells with 80 distinct texts give 21 / 80 = 0.26 and pass, with 90
  // they give 11 / 90 = 0.12 and don't.
  return scan.Distinct > 1 &&
         double(scan.Cells - scan.Distinct) / double(scan.Distinct) > 0.2;
}

TTimeMoneyChoice::TTimeMoneyChoice(TFinance& AKernel, int AClustersNumber)
    : FKernel(AKernel), FTimeCandidates(AKernel.ParametersTimePossible()),
      FMoneyCandidates(AKernel.ParametersSumPossible()) {
  const std::vector<TParameter*>& analysed = AKernel.Parameters();
  for (TParameter* column : analysed)
    FColumns.push_back({column, true});
  // If neither time nor money is in use, each remaining column with a value is checked. Otherwise
  // the default rule applies, but only while no column is analysed yet; an existing selection is
  // kept as it is.
  const bool nothingUsed = !AKernel.IsTimeUsed() && !AKernel.IsMoneyUsed();
  for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial()) {
    if (column->IsVirtual() || Contains(analysed, column.get()))
      continue;
    const bool checked =
        nothingUsed ? ScanColumn(AKernel, *column, 0).Cells > 0
                    : analysed.empty() &&
                          IsColumnSelectedByDefault(AKernel, *column, AClustersNumber);
    FColumns.push_back({column.get(), checked});
  }
  // Comes after FColumns is filled, because choosing a column also checks it there.
  SetTimeIndex(PositionOf(FTimeCandidates, AKernel.ParameterTime()));
  SetMoneyIndex(PositionOf(FMoneyCandidates, AKernel.ParameterMoney()));
}

// Positions are one higher than list indexes: 1 is the first candidate. Anything out of range
// gives null; PositionOf is the reverse.
TParameter* TTimeMoneyChoice::Candidate(const std::vector<TParameter*>& AList, int AIndex) {
  return AIndex > DoNotUse && std::size_t(AIndex) <= AList.size() ? AList[std::size_t(AIndex - 1)]
                                                                   : nullptr;
}

int TTimeMoneyChoice::PositionOf(const std::vector<TParameter*>& AList,
                                 const TParameter* AParameter) {
  const auto found = std::find(AList.begin(), AList.end(), AParameter);
  return AParameter && found != AList.end() ? int(found - AList.begin()) + 1 : DoNotUse;
}

void TTimeMoneyChoice::Check(const TParameter* AParameter) {
  for (TTimeMoneyColumn& column : FColumns)
    if (column.Parameter == AParameter) {
      column.Checked = true;
      return;
    }
}

void TTimeMoneyChoice::SetTimeIndex(int AIndex) {
  FTimeIndex = Candidate(FTimeCandidates, AIndex) ? AIndex : DoNotUse;
  if (TParameter* time = Time())
    Check(time);
}

void TTimeMoneyChoice::SetMoneyIndex(int AIndex) {
  FMoneyIndex = Candidate(FMoneyCandidates, AIndex) ? AIndex : DoNotUse;
  if (TParameter* money = Money())
    Check(money);
}

void TTimeMoneyChoice::SetChecked(std::size_t AIndex, bool AChecked) {
  TTimeMoneyColumn& column = FColumns.at(AIndex);
  // Unchecking has no effect on the chosen time or money column.
  column.Checked = AChecked || column.Parameter == Time() || column.Parameter == Money();
}

void TTimeMoneyChoice::CheckAll() {
  for (TTimeMoneyColumn& column : FColumns)
    column.Checked = true;
}

void TTimeMoneyChoice::UncheckAll() {
  // Goes through SetChecked so that the time and money columns keep their checks.
  for (std::size_t i = 0; i < FColumns.size(); ++i)
    SetChecked(i, false);
}

// Returns false, with the analysed list emptied and AReloadRequired untouched, when no column is
// checked. Otherwise it updates the kernel's time and money, rebuilds the list and sets the column
// types.
bool TTimeMoneyChoice::Apply(bool& AReloadRequired) {
  TParameter* time = Time();
  TParameter* money = Money();
  TParameter* previousTime = FKernel.ParameterTime();
  if (std::none_of(FColumns.begin(), FColumns.end(),
                   [](const TTimeMoneyColumn& AColumn) { return AColumn.Checked; })) {
    FKernel.Parameters().clear();
    return false;
  }
  if (const std::shared_ptr<TKDXKernel> kernel = FKernel.KDX()) {
    kernel->Time = time ? time->Name() : QString();
    kernel->Money = money ? money->Name() : QString();
  }
  FKernel.UpdateTimeMoney();
  FKernel.SetRatioDefault(nullptr);

  // A copy, since the reference below is to the same list, which is cleared before the comparison.
  const std::vector<TParameter*> previous = FKernel.Parameters();
  std::vector<TParameter*>& analysed = FKernel.Parameters();
  analysed.clear();
  bool newColumn = false;
  for (const TTimeMoneyColumn& column : FColumns) {
    if (!column.Checked)
      continue;
    // The time column goes first; the others keep their order.
    if (column.Parameter == time)
      analysed.insert(analysed.begin(), column.Parameter);
    else
      analysed.push_back(column.Parameter);
    newColumn = newColumn || !Contains(previous, column.Parameter);
  }
  if (time) {
    time->SetParameterType(TParameterType::ptDate);
    FKernel.SetParameterTime(time);
  } else {
    if (previousTime)
      previousTime->SetParameterType(TParameterType::ptString);
    FKernel.SetParameterTime(nullptr);
    // The list has a first element here, because the check at the top found a checked column.
    FKernel.All().SetParameter(analysed.front());
  }
  if (money) {
    money->SetParameterType(TParameterType::ptNumerical);
    FKernel.SetParameterMoney(money);
  } else {
    FKernel.SetParameterMoney(nullptr);
    FKernel.SetMoneyIndex(-1);
  }
  // Only ever raises the flag: a column not analysed before asks for a reload, and a request
  // already made by the caller stays.
  AReloadRequired = AReloadRequired || newColumn;
  return true;
}
