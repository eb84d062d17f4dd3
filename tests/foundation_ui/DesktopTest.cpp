/*
 * Runs the Qt desktop service against the real clipboard and real modal dialogs. A modal call
 * blocks until its dialog closes, so each dialog test first schedules a timer callback. That
 * callback fires inside the dialog's own event loop, inspects and closes the dialog, and only then
 * does the blocking call return to the test.
 */
#include "QtDesktop.h"
#include "ovConstants.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs AAction on the modal dialog of type D once it is up (a failed test, not a hang, when it
// never comes).
template <class D> void OnModal(std::function<void(D*)> AAction, int ATries = 100) {
  // Each attempt waits 10 ms and schedules another if the active modal widget is missing or not a
  // D. The default of 100 retries gives 101 attempts, so the failure is reported after about one
  // second.
  QTimer::singleShot(10, [AAction, ATries] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget()))
      AAction(dialog);
    else if (ATries > 0)
      OnModal<D>(AAction, ATries - 1);
    else
      ADD_FAILURE() << "no modal dialog";
  });
}

TEST(QtDesktop, ClipboardTakesTextsAndPictures) {
  TQtDesktop desktop;
  EXPECT_TRUE(desktop.SetClipboard(QStringLiteral("1.2.3.4")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.2.3.4"));
  QImage picture(4, 3, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  EXPECT_TRUE(desktop.SetClipboard(picture));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
}

TEST(QtDesktop, InputBoxReturnsTheConfirmedText) {
  TQtDesktop desktop;
  OnModal<QInputDialog>([](QInputDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Views"));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Input view name"));
    EXPECT_EQ(dialog->textValue(), QStringLiteral("View"));
    dialog->setTextValue(QStringLiteral("Sales"));
    dialog->accept();
  });
  QString value = QStringLiteral("View");
  EXPECT_TRUE(desktop.InputText(QStringLiteral("Views"), QStringLiteral("Input view name"), value));
  EXPECT_EQ(value, QStringLiteral("Sales"));

  OnModal<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(
      desktop.InputText(QStringLiteral("Views"), QStringLiteral("Input view name"), value));
  // Rejecting the dialog leaves the text from the first call in place.
  EXPECT_EQ(value, QStringLiteral("Sales"));
}

TEST(QtDesktop, MessageBoxShowsTheText) {
  TQtDesktop desktop;
  QString shown;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The locals are captured by reference, which relies on ShowMessage blocking until the box has
  // closed.
  OnModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    title = box->windowTitle();
    icon = box->icon();
    box->accept();
  });
  desktop.ShowMessage(TMessageKind::mkError, QStringLiteral("broken"));
  EXPECT_EQ(shown, QStringLiteral("broken"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(title, GlobalStrings.Error);
}

} // namespace
