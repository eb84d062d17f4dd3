/*
 * Shows and takes back Qt's override cursor, which is a stack: each SetCursor that answered true
 * needs its own RestoreCursor.
 */
#include "QtCursorService.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

bool OnGuiThread() {
  // The cast gives null for a core application.
  const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return app && QThread::currentThread() == app->thread();
}

} // namespace

bool TQtCursorService::SetCursor(Qt::CursorShape ACursor) {
  if (!OnGuiThread())
    return false;
  QGuiApplication::setOverrideCursor(QCursor(ACursor));
  return true;
}

void TQtCursorService::RestoreCursor() {
  if (OnGuiThread())
    QGuiApplication::restoreOverrideCursor();
}
