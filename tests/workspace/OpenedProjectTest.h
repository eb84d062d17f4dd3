#pragma once

#include "MainForm.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "frmAnalyze.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"

#include <memory>

// The main window with the program's opener, for tests that open projects into its tabs.
class TOpenedProjectTest : public WorkspaceTest {
protected:
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
    FPreviousOptions = SetTimeMoneyOptions(FOptions);
  }
  void TearDown() override {
    FForm.reset();
    SetTimeMoneyOptions(FPreviousOptions);
    TDataManager::UnInitialize();
  }

  TMainForm& Form() {
    if (!FForm) {
      FForm = std::make_unique<TMainForm>(Settings(), CreateDocumentOpener(Settings()));
      FForm->resize(1200, 800);
      FForm->show();
    }
    return *FForm;
  }
  // Opens a file without asking the user and answers its frame.
  TFrameAnalyze& Open(const QString& AFileName) {
    Form().OpenFile(AFileName, true);
    return dynamic_cast<TFrameAnalyze&>(Form().CurFrame());
  }

  std::shared_ptr<TfmTimeMoney> FOptions = std::make_shared<TfmTimeMoney>();
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TMainForm> FForm;
};
