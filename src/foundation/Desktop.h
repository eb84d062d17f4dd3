#pragma once

#include "ovEnum.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <memory>

OV_ENUM(TMessageKind, uint8_t, mkWarning, mkError)

// What the program asks of the desktop: open an address, show a message box, ask for a line
// of text, fill the clipboard. The widget library installs the real desktop; tests install a
// recorder. Until one is installed, a non-interactive desktop logs messages and answers the
// safe default (nothing opened, input cancelled, clipboard untouched).
class IDesktop {
public:
  virtual ~IDesktop() = default;

  // Hands an address the caller has checked to the desktop; False when nothing opened it.
  virtual bool OpenUrl(const QUrl& AUrl) = 0;
  // A modal message box with an OK button.
  virtual void ShowMessage(TMessageKind AKind, const QString& AText) = 0;
  // A one-line input box prefilled with AValue; True and the entered text when confirmed.
  virtual bool InputText(const QString& ACaption, const QString& APrompt, QString& AValue) = 0;
  // A text, or a picture (QImage, QPixmap); False when there is no clipboard.
  virtual bool SetClipboard(const QVariant& AValue) = 0;
};

// The installed desktop (main thread only).
std::shared_ptr<IDesktop> Desktop();
// Installs ADesktop (nullptr: the non-interactive one) and returns the one it replaces.
std::shared_ptr<IDesktop> SetDesktop(std::shared_ptr<IDesktop> ADesktop);
