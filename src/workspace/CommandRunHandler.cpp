#include "CommandRunHandler.h"

#include "OvApplication.h"
#include "ovDbgReports.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> Failed = false;

} // namespace

void InstallCommandRunHandler() {
  TOvApplication::SetExceptionHandler([](const QString& ASender, const std::exception& AException) {
    if (IsAbort(AException))
      return;
    const QString stack = ExceptionStackTrace(AException);
    std::fprintf(stderr, "%s%s\n%s", qUtf8Printable(ASender.isEmpty() ? QString() : ASender + u' '),
                 qUtf8Printable(ExceptionText(AException)), qUtf8Printable(stack));
    Failed = true;
    QCoreApplication::exit(1);
  });
}

bool CommandRunFailed() {
  return Failed;
}
