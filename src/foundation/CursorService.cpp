#include "CursorService.h"

namespace {

std::shared_ptr<ICursorService>& InstalledService() {
  static std::shared_ptr<ICursorService> service;
  return service;
}

} // namespace

std::shared_ptr<ICursorService> CursorService() {
  return InstalledService();
}

void SetCursorService(std::shared_ptr<ICursorService> AService) {
  InstalledService() = std::move(AService);
}
