/*
 * Opens files one after another and opens the sub-projects of a project before the project itself.
 * OpenFile runs the queue, OpenProject loads a document and calls itself through OpenSubProject
 * for each name, and FSteps does the loading, showing and reporting. The list AOpening carries the
 * files on the way from the queued project down to the current one, which is how a cycle is found.
 */
#include "OpenQueue.h"

#include "Project.h"
#include "ovDataSourceTypes.h"
#include "ovSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// Accepts a bare name such as Deals.kdx and refuses ../Deals.kdx. Both kinds of slash are refused
// on every platform.
bool IsPlainFileName(const QString& AName) {
  return !AName.isEmpty() && AName != u"." && AName != u".." && !AName.contains(u'/') &&
         !AName.contains(u'\\') && !AName.contains(QChar(0));
}

// Gives different spellings of a path one form for comparing. Qt returns an empty canonical path
// for a file that does not exist; then the cleaned absolute path serves, so a missing
// /a/b/../c.kdx becomes /a/c.kdx.
QString CanonicalFileName(const QString& AFileName) {
  const QFileInfo info(AFileName);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString LessonExampleFileName(const TSettings& ASettings) {
  return ASettings.InitialDir() +
         (ASettings.IsRussianOnly() ? QStringLiteral("Сделки.kdx") : QStringLiteral("Deals.kdx"));
}

bool IsLessonExample(const QString& AFileName, const TSettings& ASettings) {
  return !AFileName.isEmpty() &&
         CanonicalFileName(AFileName) == CanonicalFileName(LessonExampleFileName(ASettings));
}

bool CanDropFile(const QString& AFileName) {
  return TProject::IsKdxFileCheck(AFileName) || TDataManager::IsDocumentRegistered(AFileName);
}

// Keeps the order and any duplicates; folders and names that do not exist are left out.
QStringList DroppedFilesToOpen(const QStringList& ANames) {
  QStringList files;
  for (const QString& name : ANames)
    if (!name.isEmpty() && QFileInfo(name).isFile())
      files.append(name);
  return files;
}

void TOpenQueue::OpenFile(const QString& AFileName, bool NoUser) {
  FQueue.push_back({AFileName, NoUser});
  // More than one entry means that a call further up the stack is already running the loop below.
  // That call will open this file, so a nested call returns before its file is open.
  if (FQueue.size() > 1)
    return;
  // The head stays queued while it opens, so that files queued meanwhile wait for their turn.
  while (!FQueue.empty()) {
    // The guard removes the head after a failure too; otherwise the loop would try the same file
    // forever.
    const auto removeHead = qScopeGuard([this] { FQueue.pop_front(); });
    try {
      QStringList opening;
      OpenProject(FQueue.front(), opening);
    } catch (const std::exception& e) {
      // An exception from a sub-project gives up the whole queued project, since nothing in
      // between catches it. The next queued file still opens.
      FSteps.Failed(e);
    }
  }
}

void TOpenQueue::OpenProject(const TOpenParams& AParams, QStringList& AOpening) {
  if (FSteps.ActivateOpen(AParams.FileName))
    return;
  std::unique_ptr<IPendingDocument> document = FSteps.Load(AParams);
  if (!document)
    return;
  const QString fileName = document->FileName();
  // A file chosen in the open dialog may be one that is open already.
  if (AParams.FileName.isEmpty() && FSteps.ActivateOpen(fileName))
    return;
  AOpening.append(CanonicalFileName(fileName));
  // The name leaves the list on every way out. So when A names B and C and both name D, the second
  // D is not taken for a cycle.
  const auto done = qScopeGuard([&] { AOpening.removeLast(); });
  for (const QString& name : document->SubProjectNames())
    OpenSubProject(fileName, name, AParams.NoUser, AOpening);
  // Shown last, so the sub-projects are dealt with before their parent appears.
  FSteps.Show(std::move(document), AParams.NoUser);
}

// Looks for the name in the parent's own folder. A refused or missing sub-project only returns, so
// the parent and its other sub-projects still open.
void TOpenQueue::OpenSubProject(const QString& AParentFile, const QString& AName, bool NoUser,
                                QStringList& AOpening) {
  if (!IsPlainFileName(AName)) {
    FSteps.Report(QStringLiteral("The sub-project \"%1\" of %2 is not opened: only a file in the "
                                 "project's own folder can be a sub-project.")
                      .arg(AName, AParentFile));
    return;
  }
  const QString file = QFileInfo(AParentFile).dir().filePath(AName);
  // A missing sub-project leaves its parent without it.
  if (!QFileInfo(file).isFile())
    return;
  // When A names B and B names A, the list holds A and B as A comes up again, and the recursion
  // ends here.
  if (AOpening.contains(CanonicalFileName(file))) {
    FSteps.Report(QStringLiteral("The sub-project \"%1\" of %2 is not opened: it names the "
                                 "project that names it (a cycle of sub-projects).")
                      .arg(AName, AParentFile));
    return;
  }
  OpenProject({file, NoUser}, AOpening);
}
