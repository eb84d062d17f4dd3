#pragma once

#include "EditorIFTable.h"

#include <QDialog>
#include <vector>

class QTableWidget;

// "IF": the ranges of a custom ratio as a table of "From", "To", "Value" and the evaluation,
// which is chosen from a drop-down and drawn as a block in its colour.
class TfrmIF final : public QDialog {
  Q_OBJECT

public:
  enum TColumn { colFrom, colTo, colValue, colEvaluation };

  explicit TfrmIF(QWidget* AParent = nullptr);

  // Shows ARows modally; True and the edited rows after "OK".
  bool Execute(std::vector<TIFRow>& ARows);

  void SetRows(const std::vector<TIFRow>& ARows);
  std::vector<TIFRow> Rows() const;
  QTableWidget& Grid() const { return *sgIF; }

private:
  QTableWidget* sgIF;
};
