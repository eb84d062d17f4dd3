/*
 * Hands the options step of a load to the installed service and decides the outcome when none is
 * installed.
 */
#include "TimeMoneyOptions.h"

#include "InstalledService.h"
#include "KernelFin.h"

std::shared_ptr<ITimeMoneyOptions> TimeMoneyOptions() {
  return TInstalledService<ITimeMoneyOptions>::Get();
}

std::shared_ptr<ITimeMoneyOptions>
SetTimeMoneyOptions(std::shared_ptr<ITimeMoneyOptions> AOptions) {
  return TInstalledService<ITimeMoneyOptions>::Set(std::move(AOptions));
}

bool ExecuteTimeMoneyOptions(TFinance& AKernel, bool ASilentMode,
                             const std::shared_ptr<IDocument>& ADocument) {
  if (const std::shared_ptr<ITimeMoneyOptions> options = TimeMoneyOptions())
    return options->ExecuteCommon(AKernel, ASilentMode, ADocument);
  // With no dialog installed nothing is shown or changed, and an engine without parameters counts
  // as not confirmed.
  return !AKernel.Parameters().empty();
}
