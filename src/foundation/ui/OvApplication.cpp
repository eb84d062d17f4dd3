/*
 * Hands exceptions that leave an event handler to one process-wide route: the installed handler
 * first, then the logger, then standard error. The handler belongs to the process rather than to
 * the application object, so the static methods work without an instance.
 */
#include "OvApplication.h"

#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovException.h"

#include <cstdio>

namespace {

std::function<void(const QString&, const std::exception&)>& InstalledHandler() {
  // Built on first use, so a handler can be installed before the application object exists.
  static std::function<void(const QString&, const std::exception&)> handler;
  return handler;
}

} // namespace

TOvApplication::TOvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOvApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const std::exception& e) {
    HandleException(QString::fromLatin1(AReceiver->metaObject()->className()), e);
  } catch (...) {
    HandleException(QString::fromLatin1(AReceiver->metaObject()->className()),
                    Exception(GlobalStrings.UndefinedException));
  }
  // Tells the sender of the event that it was not handled.
  return false;
}

void TOvApplication::HandleException(const QString& ASender, const std::exception& AException) {
  // An empty function tests false, which lets the logger take its turn again.
  if (const auto& handler = InstalledHandler())
    handler(ASender, AException);
  else if (TOvLog* log = TOvLog::Instance())
    log->ExceptionHandlerError(ASender, AException);
  else if (!IsAbort(AException))
    std::fprintf(stderr, "%s\n", qUtf8Printable(ExceptionText(AException)));
}

void TOvApplication::SetExceptionHandler(
    std::function<void(const QString& ASender, const std::exception& AException)> AHandler) {
  InstalledHandler() = std::move(AHandler);
}
