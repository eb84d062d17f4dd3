#pragma once

// The choices of the options step, apart from the dialog that shows them: the date column, the
// sum column and the columns to analyse. Widget-free, so that a silent run and the dialog apply
// the same choice.

#include <QString>
#include <vector>

class TFinance;
class TParameter;

// One entry of the column list.
struct TTimeMoneyColumn {
  TParameter* Parameter = nullptr;
  bool Checked = false;
};

class TTimeMoneyChoice {
public:
  // Position 0 of either selector means "Do not use".
  static constexpr int DoNotUse = 0;

  // Takes the engine's current date and sum columns and lists every column of the table: the
  // analysed ones first, ticked, then the others in data order, ticked by default as
  // IsColumnSelectedByDefault says (every column with a value when neither a date nor a sum
  // column is in use). AClustersNumber is the
  // setting below which a column of few cells is always analysed.
  TTimeMoneyChoice(TFinance& AKernel, int AClustersNumber);

  // The selectors' entries after "Do not use".
  const std::vector<TParameter*>& TimeCandidates() const { return FTimeCandidates; }
  const std::vector<TParameter*>& MoneyCandidates() const { return FMoneyCandidates; }
  int TimeIndex() const { return FTimeIndex; }
  int MoneyIndex() const { return FMoneyIndex; }
  // Selects a date (sum) column by its selector position and ticks it in the column list.
  void SetTimeIndex(int AIndex);
  void SetMoneyIndex(int AIndex);
  TParameter* Time() const { return Candidate(FTimeCandidates, FTimeIndex); }
  TParameter* Money() const { return Candidate(FMoneyCandidates, FMoneyIndex); }

  const std::vector<TTimeMoneyColumn>& Columns() const { return FColumns; }
  // Ticks or clears a column; the selected date and sum columns stay ticked.
  void SetChecked(std::size_t AIndex, bool AChecked);
  void CheckAll();
  // Clears every column but the selected date and sum columns.
  void UncheckAll();

  // Applies the choice to the engine as OK does: the kernel element's Time and Money names, the
  // analysed columns in list order with the date column first, the date column (ptDate) and the
  // sum column (ptNumerical). False, with the engine's columns left empty, when no column is
  // ticked. AReloadRequired is set when a column was ticked that was not analysed before.
  bool Apply(bool& AReloadRequired);

private:
  static TParameter* Candidate(const std::vector<TParameter*>& AList, int AIndex);
  static int PositionOf(const std::vector<TParameter*>& AList, const TParameter* AParameter);
  void Check(const TParameter* AParameter);

  TFinance& FKernel;
  std::vector<TParameter*> FTimeCandidates;
  std::vector<TParameter*> FMoneyCandidates;
  int FTimeIndex = DoNotUse;
  int FMoneyIndex = DoNotUse;
  std::vector<TTimeMoneyColumn> FColumns;
};

// Whether a column is analysed unless the user says otherwise: not titled "ID" in any case, not
// an identifier kind, and either a duration, or with values: fewer non-empty cells than
// AClustersNumber, or
// repeating values (more than a fifth more cells than distinct texts). The scan stops after more
// than 100 cells once two distinct texts are known.
bool IsColumnSelectedByDefault(const TFinance& AKernel, const TParameter& AColumn,
                               int AClustersNumber);
