/*
 * Drives the error dialog through real modal runs and checks its texts, its buttons and what each
 * way of closing it does. The fixture tests queue a callback that runs while the dialog is up,
 * looks up child widgets by object name and closes the dialog; the result code and the termination
 * count are checked afterwards. One form serves a whole test, so what an earlier showing left
 * behind can affect the next. Two tests build their own form under a temporary translation,
 * because the captions are looked up during construction.
 */
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "fmErrorUnit.h"
#include "ovConstants.h"
#include "ovException.h"
#include "ovExceptions.h"
#include "ovFunctions.h"
#include "ovTranslate.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ErrorFormTest : public ::testing::Test {
protected:
  // The names must match the object names set in the form. findChild returns null for an unknown
  // name or another widget type, and callers use the result directly.
  template <class W> W* Child(const char* AName) const {
    return FForm.findChild<W*>(QString::fromLatin1(AName));
  }
  QString Text(const char* ALabel) const { return Child<QLabel>(ALabel)->text(); }

  // Shows the exception; AWhileShown runs once the dialog is up and must close it.
  int Show(const std::exception& AException, std::function<void()> AWhileShown) {
    // The timer has to be queued before ShowModal, which blocks; it then fires once the dialog's
    // event loop runs. Passing the form as context drops the callback if the form is destroyed
    // first.
    QTimer::singleShot(0, &FForm, std::move(AWhileShown));
    FForm.ShowModal(AException);
    return FForm.result();
  }

  // Declared before the form, so the counter is initialised before, and outlives, the callback
  // that increments it.
  int FTerminated = 0;
  TfmError FForm{[this] { ++FTerminated; }};
};

TEST_F(ErrorFormTest, HasItsCaptionsAndVersion) {
  EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Error"));
  EXPECT_EQ(FForm.size(), QSize(600, 373));
  EXPECT_EQ(Child<QPushButton>("btOpenLog")->text(), QStringLiteral("Open log file"));
  EXPECT_EQ(Child<QPushButton>("btContinueWithErrors")->text(),
            QStringLiteral("Continue with errors"));
  EXPECT_TRUE(Child<QPushButton>("btContinueWithErrors")->isDefault());
  EXPECT_EQ(Child<QPushButton>("btClose")->text(), QStringLiteral("Close application"));
  EXPECT_EQ(Text("lbVersion"), QStringLiteral("Version:"));
  EXPECT_EQ(Text("lbVersionInfo"), GetAppVersion());
  EXPECT_EQ(Text("lbStack"), QStringLiteral("Stack"));
  EXPECT_TRUE(Text("lbApology").contains(MessageAddresses().SupportMail));
}

TEST(ErrorForm, IsTranslatedWhenCreated) {
  const TScopedTranslation german(
      QStringLiteral("Deutsch"),
      QStringLiteral("Close application=Programm beenden\nError=Fehler\n"));
  const TfmError form([] {});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Fehler"));
  EXPECT_EQ(form.findChild<QPushButton*>("btClose")->text(), QStringLiteral("Programm beenden"));
  // The dictionary has no entry for this caption, so it stays English.
  EXPECT_EQ(form.findChild<QPushButton*>("btOpenLog")->text(), QStringLiteral("Open log file"));
}

TEST(ErrorForm, TheApologyIsTranslatedBeforeTheAddressGoesIn) {
  const TMessageAddresses saved = MessageAddresses();
  MessageAddresses().SupportMail = QStringLiteral("help@example.org");
  // The key contains the %s placeholder. Filling in the address first would produce a text that no
  // longer matches the key, so the lookup must come before the substitution.
  const TScopedTranslation german(
      QStringLiteral("Deutsch"),
      QStringLiteral("We are sorry for the inconvenience. Please send a screenshot of this window "
                     "to %s=Bitte senden Sie ein Bildschirmfoto dieses Fensters an %s\n"));
  const TfmError form([] {});
  // The label already holds the address, so the shared setting can go back before the check.
  MessageAddresses() = saved;
  EXPECT_EQ(
      form.findChild<QLabel*>("lbApology")->text(),
      QStringLiteral("Bitte senden Sie ein Bildschirmfoto dieses Fensters an help@example.org"));
}

TEST_F(ErrorFormTest, ShowsClassMessageAndStackAndContinues) {
  const int result = Show(Exception(QStringLiteral("boom")), [this] {
    // The class name comes before the message: Exception with "boom" gives "Exception boom".
    EXPECT_EQ(Text("lbMsg"), QStringLiteral("Exception boom"));
    EXPECT_TRUE(Text("lbUrl").isEmpty());
    EXPECT_TRUE(Child<QWidget>("panStack")->isVisible());
    // The trace has to reach back to this test's body, so it needs resolved function names.
    EXPECT_TRUE(Child<QPlainTextEdit>("meStack")->toPlainText().contains(
        "ShowsClassMessageAndStackAndContinues_Test::TestBody"));
    Child<QPushButton>("btContinueWithErrors")->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(FTerminated, 0);
}

TEST_F(ErrorFormTest, UserErrorShowsItsMessageAndLinkWithoutTheStack) {
  TScopedRecordingDesktop desktop;
  Show(EUserReview(QStringLiteral("Set up the mail server first."),
                   QStringLiteral("https://corvex.example/help/mail")),
       [this] {
         EXPECT_EQ(Text("lbMsg"), QStringLiteral("Set up the mail server first."));
         EXPECT_EQ(Text("lbUrl"), QStringLiteral("https://corvex.example/help/mail"));
         EXPECT_FALSE(Child<QWidget>("panStack")->isVisible());
         // A lone release of the left button at (2, 2) is enough to activate the link; sendEvent
         // delivers it synchronously, before the dialog is closed.
         QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(Child<QLabel>("lbUrl"), &release);
         Child<QPushButton>("btContinueWithErrors")->click();
       });
  ASSERT_EQ(desktop->OpenedUrls.size(), 1u);
  EXPECT_EQ(desktop->OpenedUrls[0], QUrl(QStringLiteral("https://corvex.example/help/mail")));
  // The next error shows its stack again.
  Show(Exception(QStringLiteral("boom")), [this] {
    EXPECT_TRUE(Child<QWidget>("panStack")->isVisible());
    EXPECT_TRUE(Text("lbUrl").isEmpty());
    Child<QPushButton>("btContinueWithErrors")->click();
  });
}

TEST_F(ErrorFormTest, ForeignExceptionsShowTheirClassName) {
  Show(std::runtime_error("bad"), [this] {
    EXPECT_EQ(Text("lbMsg"), QStringLiteral("std::runtime_error bad"));
    Child<QPushButton>("btContinueWithErrors")->click();
  });
}

TEST_F(ErrorFormTest, CloseApplicationEndsTheProgram) {
  const int result =
      Show(Exception(QStringLiteral("boom")), [this] { Child<QPushButton>("btClose")->click(); });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(FTerminated, 1);
}

TEST_F(ErrorFormTest, ClosingTheWindowEndsTheProgramUntilContinueWasChosen) {
  // The first rejection raises the count to 1. Once Continue has been clicked in the second
  // showing, the form remembers it, so the same rejection in the third leaves the count at 1.
  Show(Exception(QStringLiteral("first")), [this] { FForm.reject(); });
  EXPECT_EQ(FTerminated, 1);
  Show(Exception(QStringLiteral("second")),
       [this] { Child<QPushButton>("btContinueWithErrors")->click(); });
  Show(Exception(QStringLiteral("third")), [this] { FForm.reject(); });
  EXPECT_EQ(FTerminated, 1);
}

TEST_F(ErrorFormTest, OpenLogFileOpensTheLog) {
  QTemporaryDir dir;
  const QString logFile = dir.filePath(QStringLiteral("Log.txt"));
  QFile file(logFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  TScopedRecordingDesktop desktop;
  FForm.SetLogFilePath(logFile);
  Show(Exception(QStringLiteral("boom")), [this] {
    Child<QPushButton>("btOpenLog")->click();
    // Opening the log must not close the dialog, because the user still has to choose between
    // continuing and closing.
    EXPECT_TRUE(FForm.isVisible());
    Child<QPushButton>("btContinueWithErrors")->click();
  });
  ASSERT_EQ(desktop->OpenedUrls.size(), 1u);
  EXPECT_EQ(desktop->OpenedUrls[0], QUrl::fromLocalFile(logFile));
}

} // namespace
