#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application object of interactive runs: an exception that escapes an event handler
// reaches the logger's error handler (log and error dialog) instead of ending the program.
// main() catches what escapes the start-up and the event loop and passes it to HandleException.
class TOvApplication : public QApplication {
public:
  TOvApplication(int& argc, char** argv);

  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // The logger's error handler, or standard error when there is no logger. An abort is ignored.
  static void HandleException(const QString& ASender, const std::exception& AException);

  // Puts AHandler in the place of the logger's handler for the whole process (command-line runs
  // answer errors without a dialog); an empty one puts the logger's handler back.
  static void SetExceptionHandler(
      std::function<void(const QString& ASender, const std::exception& AException)> AHandler);
};
