/*
 * Drives a modal error dialog from inside its own event loop and checks its captions, answers and
 * translated labels. A test queues a callback on a zero timer and asks a question; the callback
 * reads the labels and closes the window, which lets the question return. Widgets are found by
 * object name, so renaming one in the form breaks these tests.
 */
#include "TestSupport.h"
#include "fDataError.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString Text(const TfmDataError& AForm, const char* AName) {
  return AForm.findChild<QLabel*>(QString::fromLatin1(AName))->text();
}

// Asks about a row and runs AWhileShown once the window is up; it must close the window.
TDataErrorResult AskAndThen(TfmDataError& AForm, std::function<void()> AWhileShown) {
  // Queued before Ask, which returns only after the window has closed; the zero timer fires once
  // the dialog's event loop runs.
  QTimer::singleShot(0, &AForm, std::move(AWhileShown));
  return AForm.Ask(17, QStringLiteral("Amount"), QStringLiteral("is not valid numerical value"));
}

TEST(DataErrorForm, HasItsCaptions) {
  const TfmDataError form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Data processing error"));
  EXPECT_EQ(form.size(), QSize(848, 140));
  EXPECT_EQ(Text(form, "lblRow"), QStringLiteral("Row:"));
  EXPECT_EQ(Text(form, "lblCol"), QStringLiteral("Column:"));
  EXPECT_EQ(Text(form, "lbMessage"), QStringLiteral("is not valid numerical value"));
  const std::pair<const char*, const char*> buttons[] = {{"Button1", "Abort"},
                                                         {"Button2", "Ignore"},
                                                         {"Button3", "Ignore All"},
                                                         {"Button4", "Cancel"}};
  for (const auto& [name, caption] : buttons)
    EXPECT_EQ(form.findChild<QPushButton*>(name)->text(), QString::fromLatin1(caption)) << name;
  EXPECT_EQ(form.Result(), TDataErrorResult::erCancel);
}

TEST(DataErrorForm, EachButtonGivesItsAnswer) {
  const std::pair<const char*, TDataErrorResult> cases[] = {
      {"Button1", TDataErrorResult::erCancel},
      {"Button2", TDataErrorResult::erIgnore},
      {"Button3", TDataErrorResult::erIgnoreAll},
      {"Button4", TDataErrorResult::erCancel},
  };
  // One form serves all four cases, so an answer must not linger: after Button3 gives erIgnoreAll,
  // Button4 has to bring back erCancel.
  TfmDataError form;
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    // name = name makes a copy, as C++17 does not let a lambda capture a structured binding
    // directly.
    const TDataErrorResult answer = AskAndThen(form, [&form, name = name] {
      EXPECT_EQ(Text(form, "lbRow"), QStringLiteral("17"));
      EXPECT_EQ(Text(form, "lbColumn"), QStringLiteral("Amount"));
      EXPECT_EQ(Text(form, "lbMessage"), QStringLiteral("is not valid numerical value"));
      form.findChild<QPushButton*>(name)->click();
    });
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(form.Result(), expected);
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(DataErrorForm, ClosingTheWindowCancelsEvenAfterAnEarlierAnswer) {
  TfmDataError form;
  // Leaves erIgnoreAll behind, so the close below, which presses no button, has to replace it.
  AskAndThen(form, [&form] { form.findChild<QPushButton*>("Button3")->click(); });
  EXPECT_EQ(AskAndThen(form, [&form] { form.close(); }), TDataErrorResult::erCancel);
}

TEST(DataErrorForm, TranslatedCaptionsStillEndInAColon) {
  // The entries have no colon, so Row=Zeile gives "Zeile:" only if the form adds the colon after
  // translating.
  const TScopedTranslation german(QStringLiteral("Deutsch"),
                                  QStringLiteral("Row=Zeile\nColumn=Spalte\nIgnore=Ignorieren\n"));
  const TfmDataError form;
  EXPECT_EQ(Text(form, "lblRow"), QStringLiteral("Zeile:"));
  EXPECT_EQ(Text(form, "lblCol"), QStringLiteral("Spalte:"));
  EXPECT_EQ(form.findChild<QPushButton*>("Button2")->text(), QStringLiteral("Ignorieren"));
}

} // namespace
