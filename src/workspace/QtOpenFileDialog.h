#pragma once

#include "OpenFileDialog.h"

// The open-file dialog of interactive runs: QFileDialog over the active window.
class TQtOpenFileDialog final : public IOpenFileDialog {
public:
  QString GetOpenFileName(const QString& AFilter, const QString& ADefaultSuffix,
                          const QString& AInitialDir) override;
};
