#pragma once

#include "ErrorDialog.h"
#include "ovDbgReports.h"

#include <QString>
#include <vector>

// An error dialog that records what it would show.
class TRecordingErrorDialog final : public IErrorDialog {
public:
  struct TShown {
    QString LogFilePath;
    QString Text; // class name, a blank, the message
  };

  void SetLogFilePath(const QString& APath) override { FLogFilePath = APath; }
  void ShowModal(const std::exception& AException) override {
    Shown.push_back({FLogFilePath, ExceptionText(AException)});
  }

  std::vector<TShown> Shown;

private:
  QString FLogFilePath;
};
