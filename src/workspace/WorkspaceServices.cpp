#include "WorkspaceServices.h"

#include "QtOpenFileDialog.h"
#include "TimeMoneyOptions.h"
#include "fTimeMoney.h"

void InstallWorkspaceServices(bool AInteractive) {
  SetOpenFileDialog(AInteractive ? std::make_shared<TQtOpenFileDialog>() : nullptr);
  SetTimeMoneyOptions(std::make_shared<TfmTimeMoney>());
}

void UninstallWorkspaceServices() {
  SetTimeMoneyOptions(nullptr);
  SetOpenFileDialog(nullptr);
}
