#pragma once

// One computed figure: a ratio's value over a segment, its base-period value, its change and
// its grade, with the texts the grids, the board and the reports show.

#include "KdxTypes.h"
#include "ovNoValue.h"

#include <QString>
#include <memory>
#include <vector>

class TRatio;

class TCellInfo {
public:
  TCellInfo() = default;
  TCellInfo(const TCellInfo&) = delete;
  TCellInfo& operator=(const TCellInfo&) = delete;

  // The value in the current period; NoValueFloat when there is none.
  double AsDouble() const { return FAsDouble; }
  void SetAsDouble(double AValue) { FAsDouble = AValue; }
  // The stored text, else the number in general form; then a blank and the text of every
  // further cell.
  QString AsString() const;
  const QString& StoredString() const { return FAsString; }
  void SetAsString(const QString& AValue) { FAsString = AValue; }
  // The change against the base period as a fraction (0.1 for +10 %); NoValueFloat for none.
  double Change() const { return FChange; }
  void SetChange(double AValue) { FChange = AValue; }
  const QString& ChangeAsString() const { return FChangeAsString; }
  void SetChangeAsString(const QString& AValue) { FChangeAsString = AValue; }
  TEvaluation Evaluation() const { return FEvaluation; }
  void SetEvaluation(TEvaluation AValue) { FEvaluation = AValue; }
  const TRatio* Ratio() const { return FRatio; }
  void SetRatio(const TRatio* AValue) { FRatio = AValue; }
  double AsDoubleBase() const { return FAsDoubleBase; }
  void SetAsDoubleBase(double AValue) { FAsDoubleBase = AValue; }

  // Further cells of the same segment shown with this one; the cell owns them.
  const std::vector<std::unique_ptr<TCellInfo>>& RatiosAdditional() const {
    return FRatiosAdditional;
  }
  void AddRatioAdditional(std::unique_ptr<TCellInfo> ACell) {
    FRatiosAdditional.push_back(std::move(ACell));
  }

  // The compact text: empty without a value; whole numbers from 100 to 99999999 grouped in
  // threes by no-break spaces; percent, duration and short texts as formatted.
  QString AsSmartString(bool AAddSymbol) const;
  // The value without symbol, then the change with its arrow.
  QString AsSmartChange() const;
  // The change text in a block coloured by the grade; empty without a change.
  QString ChangeAsHTML() const;
  // A character entity of the grade.
  QString HTMLSign() const;
  // An inline style attribute of a table cell by the grade.
  QString HTMLStyle() const;

private:
  // The value as the ratio shows it: an allocation in percent.
  double ShownValue() const;

  QString FAsString;
  QString FChangeAsString;
  std::vector<std::unique_ptr<TCellInfo>> FRatiosAdditional;
  const TRatio* FRatio = nullptr;
  double FAsDouble = 0;
  double FChange = 0;
  double FAsDoubleBase = 0;
  TEvaluation FEvaluation = TEvaluation::None;
};

// The grade of a change against the base period: Awful up to -50 %, Bad, WorseUsual, Usual
// within 10 % either way, BetterUsual, Good, Excellent above +50 %; None for no number.
TEvaluation EvaluationOfChange(double AChange);
