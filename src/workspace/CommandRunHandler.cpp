/*
 * Sets up a run without a user: message texts go to standard error, requests to the desktop answer
 * false, and an unhandled error both asks the event loop to end and sets the flag that
 * CommandRunFailed returns.
 */
#include "CommandRunHandler.h"

#include "Desktop.h"
#include "OvApplication.h"
#include "ovDbgReports.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> Failed = false;

class TCommandRunDesktop final : public IDesktop {
public:
  bool OpenUrl(const QUrl&) override { return false; }
  void ShowMessage(TMessageKind, const QString& AText) override {
    std::fprintf(stderr, "%s\n", qUtf8Printable(AText));
  }
  bool InputText(const QString&, const QString&, QString&) override { return false; }
  bool SetClipboard(const QVariant&) override { return false; }
};

void HandleException(const QString& ASender, const std::exception& AException) {
  if (IsAbort(AException))
    return;
  std::fprintf(stderr, "%s%s\n%s", qUtf8Printable(ASender.isEmpty() ? QString() : ASender + u' '),
               qUtf8Printable(ExceptionText(AException)),
               qUtf8Printable(ExceptionStackTrace(AException)));
  // Qt's exit has no effect before the event loop runs, so for an error raised that early the flag
  // is the only trace in the program's state.
  Failed = true;
  QCoreApplication::exit(1);
}

} // namespace

void InstallCommandRunHandler() {
  SetDesktop(std::make_shared<TCommandRunDesktop>());
  TOvApplication::SetExceptionHandler(&HandleException);
}

bool CommandRunFailed() {
  return Failed;
}
