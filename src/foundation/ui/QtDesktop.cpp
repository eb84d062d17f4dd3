/*
 * Carries out desktop requests through Qt's services, widgets and clipboard. The two dialogs are
 * modal and return only once the user has closed them.
 */
#include "QtDesktop.h"

#include "ovConstants.h"
#include "ovTranslate.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>

bool TQtDesktop::OpenUrl(const QUrl& AUrl) {
  return QDesktopServices::openUrl(AUrl);
}

void TQtDesktop::ShowMessage(TMessageKind AKind, const QString& AText) {
  // Every kind except mkError is shown as a warning.
  const bool error = AKind == TMessageKind::mkError;
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning,
                  error ? GlobalStrings.Error : TranslateText(QStringLiteral("Warning")), AText,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool TQtDesktop::InputText(const QString& ACaption, const QString& APrompt, QString& AValue) {
  bool ok = false;
  const QString text = QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt,
                                             QLineEdit::Normal, AValue, &ok);
  // Cancelling leaves AValue as it was, while accepting an empty text does store it.
  if (ok)
    AValue = text;
  return ok;
}

bool TQtDesktop::SetClipboard(const QVariant& AValue) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return false;
  // The exact type decides, because an image held in a variant has no text form and would reach
  // the clipboard as an empty string.
  if (AValue.metaType() == QMetaType::fromType<QImage>())
    clipboard->setImage(AValue.value<QImage>());
  else if (AValue.metaType() == QMetaType::fromType<QPixmap>())
    clipboard->setPixmap(AValue.value<QPixmap>());
  else
    clipboard->setText(AValue.toString());
  return true;
}
