/*
 * Gives access to one process-wide cursor service, which TInstalledService holds for both
 * functions.
 */
#include "CursorService.h"

#include "InstalledService.h"

std::shared_ptr<ICursorService> CursorService() {
  return TInstalledService<ICursorService>::Get();
}

void SetCursorService(std::shared_ptr<ICursorService> AService) {
  TInstalledService<ICursorService>::Set(std::move(AService));
}
