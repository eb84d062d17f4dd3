#include "TimeMoneyOptions.h"

#include "KernelFin.h"

namespace {

std::shared_ptr<ITimeMoneyOptions>& Installed() {
  static std::shared_ptr<ITimeMoneyOptions> options;
  return options;
}

} // namespace

std::shared_ptr<ITimeMoneyOptions> TimeMoneyOptions() {
  return Installed();
}

std::shared_ptr<ITimeMoneyOptions>
SetTimeMoneyOptions(std::shared_ptr<ITimeMoneyOptions> AOptions) {
  return std::exchange(Installed(), std::move(AOptions));
}

bool ExecuteTimeMoneyOptions(TFinance& AKernel, bool ASilentMode,
                             const std::shared_ptr<IDocument>& ADocument) {
  if (const std::shared_ptr<ITimeMoneyOptions> options = Installed())
    return options->ExecuteCommon(AKernel, ASilentMode, ADocument);
  return !AKernel.Parameters().empty();
}
