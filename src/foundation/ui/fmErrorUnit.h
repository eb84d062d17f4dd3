#pragma once

#include "ErrorDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The error dialog: the message (with the stack, or with a help link for errors meant for the
// user), the program version, and the choice to open the log, continue, or end the program.
// Closing it ends the program unless "Continue with errors" was chosen.
class TfmError final : public QDialog, public IErrorDialog {
public:
  // ATerminate ends the program (the application's quit by default).
  explicit TfmError(std::function<void()> ATerminate = &QCoreApplication::quit,
                    QWidget* AParent = nullptr);

  void SetLogFilePath(const QString& APath) override { FLogFilePath = APath; }
  void ShowModal(const std::exception& AException) override;

  void done(int AResult) override;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void FormCreate();
  void ShowException(const std::exception& AException);
  void btOpenLogClick();
  void lbUrlClick();
  void btContinueWithErrorsClick();
  void btCloseClick();

  std::function<void()> FTerminate;
  QString FLogFilePath;
  bool FContinueWithErrors = false;

  QLabel* lbMsg;
  QLabel* lbUrl;
  QLabel* lbVersionInfo;
  QLabel* lbApology;
  QWidget* panStack;
  QPlainTextEdit* meStack;
  QPushButton* btOpenLog;
  QPushButton* btContinueWithErrors;
  QPushButton* btClose;
};
