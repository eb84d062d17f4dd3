#pragma once

// The options step of a load: the workspace's options dialog chooses the time column, the money
// column and the analysed columns of an engine.

#include <memory>

class IDocument;
class TFinance;

class ITimeMoneyOptions {
public:
  virtual ~ITimeMoneyOptions() = default;
  // Shows the options of AKernel (in silent mode confirms them without showing) and applies the
  // choice. True when the user confirmed with at least one analysed column.
  virtual bool ExecuteCommon(TFinance& AKernel, bool ASilentMode,
                             const std::shared_ptr<IDocument>& ADocument) = 0;
};

// The installed options dialog, or none (main thread only).
std::shared_ptr<ITimeMoneyOptions> TimeMoneyOptions();
// Installs AOptions (nullptr: none) and returns the one it replaces.
std::shared_ptr<ITimeMoneyOptions> SetTimeMoneyOptions(std::shared_ptr<ITimeMoneyOptions> AOptions);

// The options step: the installed dialog; without one the engine's choice stands, confirmed when
// it analyses at least one column.
bool ExecuteTimeMoneyOptions(TFinance& AKernel, bool ASilentMode,
                             const std::shared_ptr<IDocument>& ADocument);
