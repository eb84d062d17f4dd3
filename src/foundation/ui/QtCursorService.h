#pragma once

#include "CursorService.h"

// The override cursor of the running QGuiApplication. Outside the GUI thread of one (a core
// application, a worker thread) it sets nothing.
class TQtCursorService final : public ICursorService {
public:
  bool SetCursor(Qt::CursorShape ACursor) override;
  void RestoreCursor() override;
};
