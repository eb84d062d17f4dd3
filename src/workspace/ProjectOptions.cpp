/*
 * Keeps the current options step in one static pointer shared by the getter and the setter.
 * ProjectOptions creates the load's step whenever the pointer is empty, so its callers never
 * receive null.
 */
#include "ProjectOptions.h"

#include "TimeMoneyOptions.h"

namespace {

// The options step of a load: the time, money and analysed columns; never a reload.
class TLoadOptions final : public IProjectOptions {
public:
  // The last argument has no effect here, and NeedReload is false whatever the user chose.
  TResult Execute(TFinance& AKernel, const std::shared_ptr<IDocument>& ADocument,
                  bool) override {
    return {ExecuteTimeMoneyOptions(AKernel, false, ADocument), false};
  }
  void RatesRestore() override {}
};

std::shared_ptr<IProjectOptions>& Installed() {
  static std::shared_ptr<IProjectOptions> options;
  return options;
}

} // namespace

std::shared_ptr<IProjectOptions> ProjectOptions() {
  if (!Installed())
    Installed() = std::make_shared<TLoadOptions>();
  return Installed();
}

// The previous step is fetched through ProjectOptions, so it is never null and can be passed back
// later to restore it. After nullptr is installed, the next ProjectOptions call makes a fresh
// TLoadOptions.
std::shared_ptr<IProjectOptions> SetProjectOptions(std::shared_ptr<IProjectOptions> AOptions) {
  std::shared_ptr<IProjectOptions> previous = ProjectOptions();
  Installed() = std::move(AOptions);
  return previous;
}
