#pragma once

#include "frmAnalyze.h"

#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"

#include <QTabWidget>
#include <gtest/gtest.h>

// The main window with the program's opener over a copy of the example project.
class AnalysisFrameTest : public WorkspaceTest {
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
  QTabWidget& Tabs() { return *Form().findChild<QTabWidget*>(QStringLiteral("tbcAnalyze")); }
  // Opens a file without asking the user and answers its frame.
  TFrameAnalyze& Open(const QString& AFileName) {
    Form().OpenFile(AFileName, true);
    return dynamic_cast<TFrameAnalyze&>(Form().CurFrame());
  }
  static QTabWidget& InnerTabs(TFrameAnalyze& AFrame) {
    return *AFrame.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
  }
  QString Example() { return CopyExampleProject(Home()); }
  // The example's data file under AName, which names no example: its periods follow the clock.
  QString ExampleData(const QString& AName) {
    const QString file = Home() + u'/' + AName;
    QFile::copy(QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/Deals.csv"), file);
    return file;
  }
  // The example as A.kdx, and P.kdx over the same data naming A as its sub-project, with a
  // ratio of A's.
  void WriteProjectWithSubProject() {
    const QString example = Example();
    QFile::copy(example, Home() + QStringLiteral("/A.kdx"));
    QString text = QString::fromUtf8(FileBytes(example));
    ASSERT_FALSE(text.isEmpty());
    text.replace(QStringLiteral("<CustomRatios>"),
                 QStringLiteral("<CustomRatios><Ratio Name=\"Deals of A\" SubProject=\"A.kdx\" "
                                "SubProjectRatio=\"Deals\"/>"));
    text.replace(QStringLiteral("<Views"),
                 QStringLiteral("<Project><SubProjects><SubProject Name=\"A.kdx\"/>"
                                "</SubProjects></Project><Views"));
    WriteBytes(Home() + QStringLiteral("/P.kdx"), text.toUtf8());
  }

  std::shared_ptr<TfmTimeMoney> FOptions = std::make_shared<TfmTimeMoney>();
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TMainForm> FForm;
};
