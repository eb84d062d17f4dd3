#include "WorkspaceServices.h"

#include "QtOpenFileDialog.h"
#include "TimeMoneyOptions.h"
#include "fTimeMoney.h"

#include <QApplication>
#include <QPointer>

namespace {

// The options dialog, made on first use as a child of the main window and kept for the run.
class TLazyTimeMoneyOptions final : public ITimeMoneyOptions {
public:
  ~TLazyTimeMoneyOptions() override { delete FForm.data(); }

  bool ExecuteCommon(TFinance& AKernel, bool ASilentMode,
                     const std::shared_ptr<IDocument>& ADocument) override {
    if (!FForm)
      FForm = new TfmTimeMoney(MainWindow());
    return FForm->ExecuteCommon(AKernel, ASilentMode, ADocument);
  }

private:
  static QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == u"MainForm")
        return window;
    return QApplication::activeWindow();
  }

  // The main window owns the form once it exists; the pointer notices when it goes with it.
  QPointer<TfmTimeMoney> FForm;
};

} // namespace

void InstallWorkspaceServices(bool AInteractive) {
  SetOpenFileDialog(AInteractive ? std::make_shared<TQtOpenFileDialog>() : nullptr);
  SetTimeMoneyOptions(std::make_shared<TLazyTimeMoneyOptions>());
}

void UninstallWorkspaceServices() {
  SetTimeMoneyOptions(nullptr);
  SetOpenFileDialog(nullptr);
}
