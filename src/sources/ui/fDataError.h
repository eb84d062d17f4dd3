#pragma once

#include "DataErrorQuestion.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The window that asks what to do with a row whose amount does not read as a number: it shows
// the row number, the column and a message, and answers with the button pressed. Closing it by
// its frame answers erCancel.
class TfmDataError final : public QDialog, public IDataErrorQuestion {
public:
  explicit TfmDataError(QWidget* AParent = nullptr);

  // Fills the labels, runs the window modally and answers its result.
  TDataErrorResult Ask(int ARow, const QString& AColumn, const QString& AMessage) override;
  // The answer of the last run; erCancel until a button sets it.
  TDataErrorResult Result() const { return FError; }

private:
  void FormCreate();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Answer(TDataErrorResult AResult);

  TDataErrorResult FError = TDataErrorResult::erCancel;

  QPushButton* Button1;
  QFrame* Panel1;
  QLabel* lblRow;
  QLabel* lblCol;
  QLabel* lbRow;
  QLabel* lbColumn;
  QLabel* lbMessage;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
};
