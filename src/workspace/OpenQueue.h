#pragma once

// The queue through which every opening of the main window runs, apart from its widgets: one
// opening chain at a time, sub-projects before their parent.

#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

// A file waiting to be opened in the main window.
struct TOpenParams {
  QString FileName;
  // Open without asking the user anything.
  bool NoUser = false;
};

// A document read and waiting for its tab.
class IPendingDocument {
public:
  virtual ~IPendingDocument() = default;
  // The file that was opened (the one the user chose when the request named none).
  virtual QString FileName() const = 0;
  // The sub-project names its project file lists, in file order.
  virtual QStringList SubProjectNames() const = 0;
};

class TOpenQueue {
public:
  struct TSteps {
    // Activates the tab that shows the file, when there is one.
    std::function<bool(const QString& AFileName)> ActivateOpen;
    // Reads the file; null when nothing opened (the user has been told why).
    std::function<std::unique_ptr<IPendingDocument>(const TOpenParams& AParams)> Load;
    // Makes the tab of a document Load gave.
    std::function<void(std::unique_ptr<IPendingDocument> ADocument, bool NoUser)> Show;
    // Tells the user why a sub-project was not opened.
    std::function<void(const QString& AText)> Report;
    // An opening raised; the queue goes on with the next file.
    std::function<void(const std::exception& AError)> Failed;
  };

  explicit TOpenQueue(TSteps ASteps) : FSteps(std::move(ASteps)) {}

  // Queues a file (an empty name lets the loader ask for one). When no chain runs, opens it and
  // every file queued meanwhile, in order.
  void OpenFile(const QString& AFileName, bool NoUser);
  // Files queued, the one being opened included.
  std::size_t Count() const { return FQueue.size(); }

private:
  // Opens AParams after the sub-projects its file names. AOpening: the files whose opening is
  // under way in this chain, so that a file naming one of them is a cycle.
  void OpenProject(const TOpenParams& AParams, QStringList& AOpening);
  void OpenSubProject(const QString& AParentFile, const QString& AName, bool NoUser,
                      QStringList& AOpening);

  TSteps FSteps;
  std::deque<TOpenParams> FQueue;
};

// A sub-project's name as a project file may give it: a plain file name, which stays inside the
// parent's folder (no folder part, not "." or "..", not empty).
bool IsPlainFileName(const QString& AName);
// The file's path with links and "." and ".." resolved, so that one file always gives one name.
QString CanonicalFileName(const QString& AFileName);
// Whether a dragged file is offered to be dropped: a project file or a file of a registered
// source kind.
bool CanDropFile(const QString& AFileName);
// The dropped names to open, in drop order: those that are existing files.
QStringList DroppedFilesToOpen(const QStringList& ANames);

class TSettings;
// The lesson example: the example project of the interface's language in the examples folder
// ("Deals.kdx", "Сделки.kdx" for a Russian interface).
QString LessonExampleFileName(const TSettings& ASettings);
// Whether AFileName is the lesson example itself, by its full path: a project of that name in
// another folder is not.
bool IsLessonExample(const QString& AFileName, const TSettings& ASettings);
