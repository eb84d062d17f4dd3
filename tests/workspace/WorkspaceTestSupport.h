#pragma once

#include "DocumentOpener.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "ovCommands.h"
#include "ovSecret.h"
#include "ovSettings.h"

#include "ovException.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Processes events until ADone holds, for at most 30 seconds; answers ADone.
inline bool ProcessEventsUntil(const std::function<bool()>& ADone) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ADone() && std::chrono::steady_clock::now() < giveUp)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return ADone();
}

// Acts on the modal window of type W as soon as it is shown.
template <typename W> void WhenShown(std::function<void(W&)> AAct) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, AAct = std::move(AAct)] {
    if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      AAct(*window);
    }
  });
  poll->start(5);
}

// A frame with a scripted document and save.
class TFakeFrame final : public TDocumentFrame {
public:
  TFakeFrame(QString AFullName, bool ANeedSave = false)
      : FFullName(std::move(AFullName)), FNeedSave(ANeedSave) {}

  QString DocumentName() const override { return FFullName.section(u'/', -1); }
  QString DocumentFullName() const override { return FFullName; }
  bool IsProjectFile() const override { return FFullName.endsWith(QStringLiteral(".kdx")); }
  bool NeedSave() const override { return FNeedSave; }
  bool Save() override {
    ++SaveCalls;
    if (SaveRaises)
      throw Exception(QStringLiteral("disk full"));
    return SaveSucceeds;
  }
  bool UsesDates() const override { return true; }

  bool SaveSucceeds = true;
  bool SaveRaises = false;
  int SaveCalls = 0;

private:
  QString FFullName;
  bool FNeedSave;
};

// A pending document of a test: its file and the sub-projects it names.
class TFakePendingDocument final : public IPendingDocument {
public:
  TFakePendingDocument(QString AFileName, QStringList ASubProjects)
      : File(std::move(AFileName)), SubProjects(std::move(ASubProjects)) {}
  QString FileName() const override { return File; }
  QStringList SubProjectNames() const override { return SubProjects; }

  QString File;
  QStringList SubProjects;
};

// Records what it is asked to open and gives every file a fake frame.
class TRecordingOpener final : public IDocumentOpener {
public:
  explicit TRecordingOpener(std::shared_ptr<std::vector<TOpenParams>> AOpened)
      : FOpened(std::move(AOpened)) {}

  std::unique_ptr<IPendingDocument> LoadDocument(const TOpenParams& AParams) override {
    FOpened->push_back(AParams);
    return std::make_unique<TFakePendingDocument>(AParams.FileName, QStringList());
  }
  std::unique_ptr<TDocumentFrame> OpenInTab(std::unique_ptr<IPendingDocument> ADocument,
                                            bool) override {
    return std::make_unique<TFakeFrame>(
        ADocument->FileName());
  }

private:
  std::shared_ptr<std::vector<TOpenParams>> FOpened;
};

// A temporary home with its own settings; an interactive run with an empty command line and
// the program's commands.
class WorkspaceTest : public testing::Test {
protected:
  WorkspaceTest() {
    SetCommandLine({});
    RegisterCommands();
    SetInteractiveRun(true);
  }
  ~WorkspaceTest() override {
    FForm.reset();
    FSettings.reset();
    SetCommandLine({});
    RegisterCommands();
  }

  QString Home() const { return FHome.path(); }

  TSettingsEnvironment Environment() const {
    TSettingsEnvironment result;
    result.ConfigFolder = FHome.path() + QStringLiteral("/.config/Corvex");
    result.ApplicationsFolder = FHome.path() + QStringLiteral("/.local/share/applications");
    result.ProgramFolder = QStringLiteral(CORVEX_SOURCE_DIR "/resources");
    result.ExecutableFile = QStringLiteral("/opt/corvex/corvex");
    result.SystemLanguage = QStringLiteral("en");
    return result;
  }

  TSettings& Settings() {
    if (!FSettings)
      FSettings = std::make_unique<TSettings>(Environment(), FSecret);
    return *FSettings;
  }
  // Writes the settings and reads them again, as the next run does.
  void ReopenSettings() {
    FForm.reset();
    FSettings.reset();
  }

  TMainForm& Form() {
    if (!FForm)
      FForm = std::make_unique<TMainForm>(Settings(), std::make_unique<TRecordingOpener>(FOpened));
    return *FForm;
  }
  void DestroyForm() { FForm.reset(); }

  // A file in the home folder.
  QString MakeFile(const QString& AName) const {
    const QString path = FHome.path() + u'/' + AName;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
  }

  std::shared_ptr<std::vector<TOpenParams>> FOpened = std::make_shared<std::vector<TOpenParams>>();

private:
  QTemporaryDir FHome;
  TScopedEnv FHomeEnv{"HOME", FHome.path().toUtf8()};
  TScopedEnv FConfigEnv{"XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toUtf8()};
  TSecret FSecret{FHome.path() + QStringLiteral("/.config/Corvex"), false};
  std::unique_ptr<TSettings> FSettings;
  std::unique_ptr<TMainForm> FForm;
};

// The example project (Deals.kdx over Deals.csv) copied into AFolder; answers the project file.
inline QString CopyExampleProject(const QString& AFolder) {
  const QString examples = QStringLiteral(CORVEX_SOURCE_DIR "/resources/examples/");
  for (const char* name : {"Deals.kdx", "Deals.csv"})
    QFile::copy(examples + QString::fromUtf8(name), AFolder + u'/' + QString::fromUtf8(name));
  return AFolder + QStringLiteral("/Deals.kdx");
}
