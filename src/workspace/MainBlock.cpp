/*
 * Takes the process from its arguments to its exit code. RunMainBlock sets up the application
 * object, the command line and the interactive flag, then lets StartSingleInstance decide whether
 * this process goes on. RunApplication installs the services that suit the run, and RunWindows
 * holds the settings, splash, main form and event loop. The interactive flag must be set before
 * the last three steps, because they branch on it or lead to code that does.
 */
#include "MainBlock.h"

#include "CommandRunHandler.h"
#include "DocumentOpener.h"
#include "IniDictionary.h"
#include "MainForm.h"
#include "MemoryPages.h"
#include "OvApplication.h"
#include "QtCursorService.h"
#include "QtDesktop.h"
#include "SingleInstance.h"
#include "WorkspaceServices.h"
#include "dmMain.h"
#include "fmErrorUnit.h"
#include "fmSplash.h"
#include "ovCommands.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovSettings.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The settings, the splash that creates the data module and the main form, and the main loop.
int RunWindows(TSingleInstance& AInstance, const std::unique_ptr<TOvLog>& ALog) {
  TSettings& settings = CreateSettings();
  const auto freeSettings = qScopeGuard(&FreeSettings);
  std::shared_ptr<TfmError> errorForm;
  if (ALog) {
    errorForm = std::make_shared<TfmError>();
    ALog->SetErrorDialog(errorForm);
  }

  // Declared before the splash, whose callbacks fill them by reference, so both outlive it. They
  // stay null when the loop ends before the callbacks ran.
  std::unique_ptr<TdmMain> dataModule;
  std::unique_ptr<TMainForm> mainForm;
  TfmSplash splash({[&] { dataModule = std::make_unique<TdmMain>(); },
                    [&]() -> QWidget* {
                      mainForm = std::make_unique<TMainForm>(settings, CreateDocumentOpener(settings));
                      // Queued: the file opens after the hand-off's socket has been dealt with.
                      QObject::connect(&AInstance, &TSingleInstance::HandOffReceived,
                                       mainForm.get(), &TMainForm::HandOffReceived,
                                       Qt::QueuedConnection);
                      return mainForm.get();
                    }});
  splash.show();
  const int exitCode = QCoreApplication::exec();
  // Asked while the form still exists; a form that was never created counts as no failure of its
  // own.
  const bool commandFailed = mainForm && !mainForm->CommandSucceeded();
  // The form goes first, while the data module and the settings still live: its destructor writes
  // the window state into the settings.
  mainForm.reset();
  dataModule.reset();
  return CommandRunFailed() || commandFailed ? 1 : exitCode;
}

int RunApplication(TSingleInstance& AInstance) {
  SetCursorService(std::make_shared<TQtCursorService>());
  std::unique_ptr<TOvLog> log;
  if (InteractiveRun()) {
    SetDesktop(std::make_shared<TQtDesktop>());
    try {
      log = TOvLog::Initialize(TSettings::GetUserDocumentsProgramPath());
      for (const QString& warning : AInstance.TakeWarnings())
        log->Warn(warning);
    } catch (const Exception&) {
      // Without a log file the run goes on without logger.
    }
  } else {
    InstallCommandRunHandler();
  }
  InstallWorkspaceServices(InteractiveRun());
  const auto uninstall = qScopeGuard(&UninstallWorkspaceServices);
  try {
    return RunWindows(AInstance, log);
  } catch (const std::exception& e) {
    TOvApplication::HandleException(QStringLiteral("Corvex"), e);
    return 1;
  }
}

} // namespace

int RunMainBlock(int& argc, char** argv) {
  ReturnLargeFreedBlocksPromptly();
  // The application object comes first: the single-instance socket needs its event loop.
  TOvApplication app(argc, argv);
  SetCommandLine(QCoreApplication::arguments().mid(1));
  RegisterCommands();
  SetInteractiveRun(!CommandGiven());
  TSingleInstance instance;
  if (!StartSingleInstance(instance))
    return 0;
  return RunApplication(instance);
}

bool StartSingleInstance(TSingleInstance& AInstance) {
  if (!InteractiveRun() || SelfTestGiven())
    return true;
  return AInstance.Start(HandOffText(CommandLine()));
}

QString HandOffText(const QStringList& AArguments) {
  const QString text = TrimControls(AArguments.value(0)).toString();
  // Resolved against this process's own folder: "a.txt" started in /home/u becomes /home/u/a.txt,
  // while an absolute path passes unchanged.
  if (text.isEmpty() || !QFileInfo(text).isRelative())
    return text;
  return QFileInfo(text).absoluteFilePath();
}
