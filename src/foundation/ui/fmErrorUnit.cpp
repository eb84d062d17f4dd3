/*
 * Builds the error dialog in code, fills it from an exception and decides on closing whether the
 * program goes on. The constructor creates and lays out the widgets, then FormCreate translates
 * them; ShowModal fills in the exception and runs the dialog. The buttons, Escape and the window's
 * close box all end in done, which reads FContinueWithErrors and calls FTerminate when it is not
 * set.
 */
#include "fmErrorUnit.h"

#include "FormatText.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovExceptions.h"
#include "ovFunctions.h"
#include "ovTranslate.h"
#include "ovTranslateUI.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel* NewLabel(const QString& AName, const QString& AText, QWidget* AParent) {
  auto* label = new QLabel(AText, AParent);
  label->setObjectName(AName);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QPushButton* NewButton(const QString& AName, const QString& AText, QWidget* AParent) {
  auto* button = new QPushButton(AText, AParent);
  button->setObjectName(AName);
  // Dialog buttons are auto-default unless told otherwise, and would take over Enter when focused.
  // With this off, Enter stays with the one button made default, "Continue with errors".
  button->setAutoDefault(false);
  return button;
}

} // namespace

TfmError::TfmError(std::function<void()> ATerminate, QWidget* AParent)
    : QDialog(AParent), FTerminate(std::move(ATerminate)) {
  setObjectName(QStringLiteral("fmError"));
  setWindowTitle(QStringLiteral("Error"));

  lbMsg = NewLabel(QStringLiteral("lbMsg"), {}, this);
  lbUrl = NewLabel(QStringLiteral("lbUrl"), {}, this);
  lbUrl->setStyleSheet(QStringLiteral("color: blue"));
  lbUrl->setCursor(Qt::PointingHandCursor);
  // Takes back the text selection NewLabel switched on, since this label acts as a link.
  lbUrl->setTextInteractionFlags(Qt::NoTextInteraction);
  // The label holds a plain address rather than an anchor, so its clicks are picked up in
  // eventFilter.
  lbUrl->installEventFilter(this);

  panStack = new QWidget(this);
  panStack->setObjectName(QStringLiteral("panStack"));
  meStack = new QPlainTextEdit(panStack);
  meStack->setObjectName(QStringLiteral("meStack"));
  meStack->setReadOnly(true);
  meStack->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* stackLayout = new QVBoxLayout(panStack);
  stackLayout->setContentsMargins(0, 0, 0, 0);
  stackLayout->addWidget(NewLabel(QStringLiteral("lbStack"), QStringLiteral("Stack"), panStack));
  stackLayout->addWidget(meStack);

  lbApology = NewLabel(QStringLiteral("lbApology"), {}, this);
  lbVersionInfo = NewLabel(QStringLiteral("lbVersionInfo"), {}, this);
  auto* versionLayout = new QHBoxLayout;
  versionLayout->addWidget(NewLabel(QStringLiteral("lbVersion"), QStringLiteral("Version:"), this));
  versionLayout->addWidget(lbVersionInfo, 1);

  btOpenLog = NewButton(QStringLiteral("btOpenLog"), QStringLiteral("Open log file"), this);
  btContinueWithErrors = NewButton(QStringLiteral("btContinueWithErrors"),
                                   QStringLiteral("Continue with errors"), this);
  btContinueWithErrors->setDefault(true);
  btClose = NewButton(QStringLiteral("btClose"), QStringLiteral("Close application"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btOpenLog);
  buttons->addStretch();
  buttons->addWidget(btContinueWithErrors);
  buttons->addWidget(btClose);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbMsg);
  layout->addWidget(lbUrl);
  layout->addWidget(panStack, 1);
  layout->addWidget(lbApology);
  layout->addLayout(versionLayout);
  layout->addLayout(buttons);

  connect(btOpenLog, &QPushButton::clicked, this, &TfmError::btOpenLogClick);
  connect(btContinueWithErrors, &QPushButton::clicked, this, &TfmError::btContinueWithErrorsClick);
  connect(btClose, &QPushButton::clicked, this, &TfmError::btCloseClick);

  resize(600, 373);
  // Centres the window by its size: 600 x 373 has its centre at (299, 186), so with a screen
  // centre of (959, 519) the top left corner goes to (660, 333).
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  // Must come last: it walks the finished widget tree and writes into labels made above. The
  // message and address labels are still empty then, so no exception text passes through this
  // translation.
  FormCreate();
}

void TfmError::FormCreate() {
  if (const TTranslate* translate = TranslateInstance())
    TranslateForm(*translate, this);
  // Translated with its placeholder, as the dictionary holds it; the address goes in after.
  lbApology->setText(
      FormatText(TranslateText(QStringLiteral("We are sorry for the inconvenience. Please send a "
                                              "screenshot of this window to %s")),
                 {MessageAddresses().SupportMail}));
  lbVersionInfo->setText(GetAppVersion());
  FContinueWithErrors = false;
}

void TfmError::ShowModal(const std::exception& AException) {
  ShowException(AException);
  exec();
}

void TfmError::ShowException(const std::exception& AException) {
  // Removes the address of an earlier exception; an empty label also makes lbUrlClick do nothing.
  lbUrl->clear();
  // Errors meant for the user show their message and help address without a stack; the other
  // branch has to show the panel again, as the same dialog can be filled more than once.
  if (const auto* review = dynamic_cast<const EUserReview*>(&AException)) {
    panStack->hide();
    lbMsg->setText(review->Message());
    lbUrl->setText(review->HelpUrl());
    return;
  }
  panStack->show();
  lbMsg->setText(ExceptionText(AException));
  meStack->setPlainText(ExceptionStackTrace(AException));
}

void TfmError::done(int AResult) {
  // The base call hides the dialog and ends its event loop first, so FTerminate runs with the
  // dialog already closed. An empty FTerminate leaves the program running.
  QDialog::done(AResult);
  if (!FContinueWithErrors && FTerminate)
    FTerminate();
}

bool TfmError::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == lbUrl && AEvent->type() == QEvent::MouseButtonRelease) {
    lbUrlClick();
    // The release is consumed here and does not reach the label.
    return true;
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfmError::btOpenLogClick() {
  ShellOpenFile(FLogFilePath);
}

void TfmError::lbUrlClick() {
  if (!lbUrl->text().isEmpty())
    ShellOpen(lbUrl->text());
}

void TfmError::btContinueWithErrorsClick() {
  // The flag has to be set before accept, because accept calls done, which reads it at once.
  FContinueWithErrors = true;
  accept();
}

void TfmError::btCloseClick() {
  FContinueWithErrors = false;
  reject();
}
