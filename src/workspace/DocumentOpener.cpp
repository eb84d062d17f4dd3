#include "DocumentOpener.h"

#include "FormatText.h"
#include "KDXKdxFile.h"
#include "KDXProject.h"
#include "KernelFin.h"
#include "Project.h"
#include "fDataError.h"
#include "frmAnalyze.h"
#include "ovCommands.h"
#include "ovConstants.h"
#include "ovFunctions.h"
#include "ovSettings.h"

#include <QPointer>

namespace {

// A data file opened without project file keeps this many of its last rows.
constexpr int LoadedRowsLimit = 150000;

class TPendingProject final : public IPendingDocument {
public:
  explicit TPendingProject(std::unique_ptr<TProject> AProject) : Project(std::move(AProject)) {}

  QString FileName() const override { return Project->GetDocumentFullName(); }

  QStringList SubProjectNames() const override {
    QStringList names;
    for (const TKDXSubProject& subProject : Project->KDX()->SubProjects()->All())
      names.append(subProject.Name);
    return names;
  }

  std::unique_ptr<TProject> Project;
};

// Builds projects with TProject and shows each in an analysis frame.
class TProjectOpener final : public IDocumentOpener {
public:
  explicit TProjectOpener(TSettings& ASettings) : FSettings(ASettings) {}

  std::unique_ptr<IPendingDocument> LoadDocument(const TOpenParams& AParams) override {
    std::unique_ptr<TProject> project;
    if (!TProject::CreateFromFileName(AParams.FileName, project))
      return nullptr;
    // Nobody answers questions in a command run or an opening without the user.
    const bool silent = AParams.NoUser || !InteractiveRun();
    project->SetIsSilentMode(silent);
    if (!silent)
      project->SetDataErrorQuestion(std::make_shared<TfmDataError>());
    return std::make_unique<TPendingProject>(std::move(project));
  }

  std::unique_ptr<TDocumentFrame> OpenInTab(std::unique_ptr<IPendingDocument> ADocument,
                                            bool NoUser) override {
    std::unique_ptr<TProject> project = std::move(static_cast<TPendingProject&>(*ADocument).Project);
    if (project->IsCRM()) {
      const std::shared_ptr<TKDXParams> params = project->KdxFile()->Params();
      if (!params || !(params->IsUniversalLists || params->IsSmarts))
        project->SetIsSilentMode(true);
    }
    const TFinStatus status = project->UpdateFinance(true);
    // The load only logs a failure of its first phase, such as a project without columns.
    if (status == TFinStatus::FinNone)
      ShowError(QStringLiteral("The project %1 is not opened: it lists no column to analyse, or "
                               "its columns could not be set up.")
                    .arg(project->GetDocumentFullName()));
    if (status != TFinStatus::FinOk && status != TFinStatus::FinSettingsRepeat &&
        status != TFinStatus::FinPartDataErr)
      return nullptr;
    const bool fromProjectFile = project->GetIsKdxFile();
    const bool rowLimitReached = project->Fin().Rows() == LoadedRowsLimit;
    auto frame = std::make_unique<TFrameAnalyze>(FSettings);
    frame->SilentMode = NoUser;
    frame->AddNewProject(std::move(project));
    RefreshSubProjectFrames(*frame);
    FFrames.emplace_back(frame.get());
    // A data file opened directly must be saved as a project to keep its settings.
    frame->SetNeedSave(!fromProjectFile);
    if (!fromProjectFile && rowLimitReached)
      TellRowsLimit();
    return frame;
  }

private:
  // A Russian interface also opens the help page on the limit, once per run.
  void TellRowsLimit() {
    ShowWarning(FormatText(GlobalStrings.LastRowsLoaded, {LoadedRowsLimit}));
    if (FSettings.IsRussian() && !FRowsLimitHelpShown) {
      FRowsLimitHelpShown = true;
      ShellOpen(QStringLiteral("https://") + MessageAddresses().HelpRowsLimit);
    }
  }

  // The frames that show the engines whose ratios AFrame's engine uses show them again.
  void RefreshSubProjectFrames(const TFrameAnalyze& AFrame) {
    std::erase_if(FFrames, [](const QPointer<TFrameAnalyze>& AOther) { return AOther.isNull(); });
    for (const TFinance* subFin : AFrame.Project()->Fin().SubFins())
      for (const QPointer<TFrameAnalyze>& other : FFrames)
        if (other->Project() && &other->Project()->Fin() == subFin)
          other->RefreshAll();
  }

  TSettings& FSettings;
  bool FRowsLimitHelpShown = false;
  // The frames this opener made, while their tabs live.
  std::vector<QPointer<TFrameAnalyze>> FFrames;
};

} // namespace

std::unique_ptr<IDocumentOpener> CreateDocumentOpener(TSettings& ASettings) {
  return std::make_unique<TProjectOpener>(ASettings);
}
