#include "DocumentOpener.h"

#include "ovConstants.h"
#include "ovFunctions.h"

namespace {

// Projects cannot be built yet: every file is refused with a message.
class TUnavailableDocumentOpener final : public IDocumentOpener {
public:
  std::unique_ptr<TDocumentFrame> OpenDocument(const TOpenParams& AParams) override {
    ShowError(GlobalStrings.FileCantBeOpened + QStringLiteral(": ") + AParams.FileName);
    return nullptr;
  }
};

} // namespace

std::unique_ptr<IDocumentOpener> CreateDocumentOpener() {
  return std::make_unique<TUnavailableDocumentOpener>();
}
