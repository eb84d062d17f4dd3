/*
 * Holds the process's current desktop, starting with one that shows nothing: it logs messages and
 * unopened addresses when a log exists, and answers false to every request that returns a result.
 * The held pointer is never null, since installing nullptr puts a fresh non-interactive desktop in
 * place.
 */
#include "Desktop.h"

#include "ovDbgReports.h"

namespace {

class TNonInteractiveDesktop final : public IDesktop {
public:
  bool OpenUrl(const QUrl& AUrl) override {
    if (TOvLog* log = TOvLog::Instance())
      log->Warn(QStringLiteral("Not opened without a desktop: %1").arg(AUrl.toDisplayString()));
    return false;
  }

  void ShowMessage(TMessageKind AKind, const QString& AText) override {
    if (TOvLog* log = TOvLog::Instance())
      log->Log(AKind == TMessageKind::mkError ? TLogLevel::error : TLogLevel::warn, AText);
  }

  bool InputText(const QString&, const QString&, QString&) override { return false; }

  bool SetClipboard(const QVariant&) override { return false; }
};

std::shared_ptr<IDesktop>& Installed() {
  static std::shared_ptr<IDesktop> desktop = std::make_shared<TNonInteractiveDesktop>();
  return desktop;
}

} // namespace

std::shared_ptr<IDesktop> Desktop() {
  return Installed();
}

std::shared_ptr<IDesktop> SetDesktop(std::shared_ptr<IDesktop> ADesktop) {
  if (!ADesktop)
    ADesktop = std::make_shared<TNonInteractiveDesktop>();
  // The caller gets the previous desktop and can install it again later.
  return std::exchange(Installed(), std::move(ADesktop));
}
