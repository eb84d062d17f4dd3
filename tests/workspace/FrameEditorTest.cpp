/*
 * Opens the editor from the analysis frame of the main window and checks what the frame does after
 * OK and after Cancel. The click on "bFilters" returns after the editor has closed, so a timer
 * started beforehand finds the editor, works it and closes it. Data sources and time-money options
 * are shared by the whole process, so the fixture sets them before a test and resets them after
 * it.
 */
#include "frmAnalyze.h"

#include "KernelFin.h"
#include "Project.h"
#include "RecordingDesktop.h"
#include "TimeMoneyOptions.h"
#include "WorkspaceTestSupport.h"
#include "fTimeMoney.h"
#include "fmFiltersRatiosPlan.h"
#include "ovConstants.h"
#include "ovDataSourceReg.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

// The main window with the program's opener over a copy of the example project.
class FrameEditorTest : public WorkspaceTest {
protected:
  void SetUp() override {
    // Clears what an earlier test may have registered before the program's own data sources are
    // added.
    TDataManager::UnInitialize();
    RegisterDataSources();
    FPreviousOptions = SetTimeMoneyOptions(FOptions);
  }
  void TearDown() override {
    // The window goes first, while the options and data sources it worked with are still in place.
    FForm.reset();
    SetTimeMoneyOptions(FPreviousOptions);
    TDataManager::UnInitialize();
  }

  TFrameAnalyze& OpenExample() {
    FForm = std::make_unique<TMainForm>(Settings(), CreateDocumentOpener(Settings()));
    FForm->resize(1200, 800);
    FForm->show();
    FForm->OpenFile(CopyExampleProject(Home()), true);
    // The frame belongs to FForm. The cast to a reference throws if the current frame is of
    // another kind.
    return dynamic_cast<TFrameAnalyze&>(FForm->CurFrame());
  }

  // Presses "Filters" and, in the editor, adds a ratio and presses AButton.
  void EditThroughTheFrame(TFrameAnalyze& AFrame, const char* AButton) {
    bool updating = false;
    auto* poll = new QTimer;
    // Locals are captured by reference, which holds because the click below does not return before
    // the editor is closed. The timer stops itself at its first sight of the editor, so the ratio
    // is added once.
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
      auto* editor = qobject_cast<TfmFiltersRatiosPlan*>(QApplication::activeModalWidget());
      if (!editor)
        return;
      poll->stop();
      poll->deleteLater();
      updating = AFrame.Project()->Fin().IsUpdating();
      editor->findChild<QPushButton*>(QStringLiteral("bRatioAdd"))->click();
      editor->findChild<QPushButton*>(QString::fromLatin1(AButton))->click();
    });
    poll->start(5);
    AFrame.findChild<QPushButton*>(QStringLiteral("bFilters"))->click();
    EXPECT_TRUE(updating) << "the engine is marked as updating while the editor is open";
    EXPECT_FALSE(AFrame.Project()->Fin().IsUpdating());
  }

  std::shared_ptr<TfmTimeMoney> FOptions = std::make_shared<TfmTimeMoney>();
  std::shared_ptr<ITimeMoneyOptions> FPreviousOptions;
  TScopedRecordingDesktop FDesktop;
  std::unique_ptr<TMainForm> FForm;
};

TEST_F(FrameEditorTest, OkRebuildsTheEngineFromTheEditedProject) {
  TFrameAnalyze& frame = OpenExample();
  // The new ratio's name must be free beforehand, or finding it after OK would prove nothing.
  ASSERT_EQ(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EditThroughTheFrame(frame, "bOK");
  EXPECT_NE(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EXPECT_TRUE(frame.NeedSave());
  EXPECT_TRUE(frame.FiguresShown());
  EXPECT_TRUE(FDesktop->Messages.empty()) << FDesktop->Messages.front().Text.toStdString();
}

TEST_F(FrameEditorTest, CancelLeavesTheEngineAndTheUnsavedFlag) {
  TFrameAnalyze& frame = OpenExample();
  EditThroughTheFrame(frame, "bCancel");
  EXPECT_EQ(frame.Project()->Fin().FindRatio(GlobalStrings.NewRatio), nullptr);
  EXPECT_FALSE(frame.NeedSave());
}

} // namespace
