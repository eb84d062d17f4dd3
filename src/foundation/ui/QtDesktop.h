#pragma once

#include "Desktop.h"

// The desktop of an interactive run: the desktop's default applications, Qt message and input
// boxes over the active window, the system clipboard.
class TQtDesktop final : public IDesktop {
public:
  bool OpenUrl(const QUrl& AUrl) override;
  void ShowMessage(TMessageKind AKind, const QString& AText) override;
  bool InputText(const QString& ACaption, const QString& APrompt, QString& AValue) override;
  bool SetClipboard(const QVariant& AValue) override;
};
