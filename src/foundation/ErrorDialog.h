#pragma once

#include <QString>
#include <exception>

// The dialog that shows an unhandled error (the log file, continue, end the program). The
// widget library supplies the real one; tests install recorders.
class IErrorDialog {
public:
  virtual ~IErrorDialog() = default;

  virtual void SetLogFilePath(const QString& APath) = 0;
  // Shows the error and returns when the user has chosen.
  virtual void ShowModal(const std::exception& AException) = 0;
};
