#pragma once

#include <QtCore/qnamespace.h>
#include <memory>

// The application's override cursor. The user interface installs the service; runs without
// one (tests, command-line commands) have none, and cursor changes are skipped.
class ICursorService {
public:
  virtual ~ICursorService() = default;
  // Puts ACursor in force over every window; false when it cannot (no window system).
  virtual bool SetCursor(Qt::CursorShape ACursor) = 0;
  // Brings back the cursor in force before the last successful SetCursor.
  virtual void RestoreCursor() = 0;
};

// The installed service, or nullptr.
std::shared_ptr<ICursorService> CursorService();
// Installs the process-wide service; nullptr removes it.
void SetCursorService(std::shared_ptr<ICursorService> AService);
