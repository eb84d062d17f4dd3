#include "WorkspaceServices.h"

#include "QtOpenFileDialog.h"
#include "TimeMoneyOptions.h"
#include "fTimeMoney.h"
#include "fmExcel.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"

void InstallWorkspaceServices(bool AInteractive) {
  RegisterDataSources();
  if (AInteractive)
    RegisterExcelDialog();
  SetOpenFileDialog(AInteractive ? std::make_shared<TQtOpenFileDialog>() : nullptr);
  SetTimeMoneyOptions(std::make_shared<TfmTimeMoney>());
}

void UninstallWorkspaceServices() {
  SetTimeMoneyOptions(nullptr);
  SetOpenFileDialog(nullptr);
  TDataManager::UnInitialize();
}
