/*
 * Asks the user for one existing file in a modal dialog and returns its path, or an empty string
 * when the dialog is cancelled.
 */
#include "QtOpenFileDialog.h"

#include <QApplication>
#include <QFileDialog>

QString TQtOpenFileDialog::GetOpenFileName(const QString& AFilter, const QString& ADefaultSuffix,
                                           const QString& AInitialDir) {
  // Without an active window the parent is null, which Qt accepts: the dialog is then a top-level
  // window.
  QFileDialog dialog(QApplication::activeWindow(), QString(), AInitialDir, AFilter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(ADefaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().front();
}
