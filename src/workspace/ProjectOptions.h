#pragma once

// The options step of an open project: the options dialog as the analysis frame asks it. The
// dialog installs itself; until then the load's options step stands in.

#include <memory>

class IDocument;
class TFinance;

class IProjectOptions {
public:
  struct TResult {
    bool Confirmed = false;
    // The choice needs the engine's rows read again from the document.
    bool NeedReload = false;
  };

  virtual ~IProjectOptions() = default;
  // Shows the options of AKernel over ADocument, on the common tab when AUseSettings.
  virtual TResult Execute(TFinance& AKernel, const std::shared_ptr<IDocument>& ADocument,
                          bool AUseSettings) = 0;
  // Puts the dialog's ratio list back after the engine was reloaded.
  virtual void RatesRestore() = 0;
};

// The installed options step: the load's options dialog until another is installed (main thread
// only).
std::shared_ptr<IProjectOptions> ProjectOptions();
// Installs AOptions (nullptr: the load's options dialog) and returns the one it replaces.
std::shared_ptr<IProjectOptions> SetProjectOptions(std::shared_ptr<IProjectOptions> AOptions);
