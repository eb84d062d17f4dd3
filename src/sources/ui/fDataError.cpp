/*
 * Asks the user, in a modal window, what to do about one faulty data value. The constructor builds
 * and connects the widgets and then has FormCreate translate them. Ask fills the labels and runs
 * the dialog; the button handlers pass their choice to Answer, which stores it in FError and
 * closes the window, and Ask returns it.
 */
#include "fDataError.h"

#include "ovTranslate.h"
#include "ovTranslateUI.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <class W> W* Named(W* AWidget, const char* AName) {
  AWidget->setObjectName(QString::fromLatin1(AName));
  return AWidget;
}

} // namespace

TfmDataError::TfmDataError(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("fmDataError"));
  setWindowTitle(QStringLiteral("Data processing error"));

  Panel1 = Named(new QFrame(this), "Panel1");
  lblRow = Named(new QLabel(QStringLiteral("Row"), Panel1), "lblRow");
  lbRow = Named(new QLabel(QStringLiteral("Row"), Panel1), "lbRow");
  lblCol = Named(new QLabel(QStringLiteral("Column"), Panel1), "lblCol");
  lbColumn = Named(new QLabel(QStringLiteral("Column"), Panel1), "lbColumn");
  lbMessage =
      Named(new QLabel(QStringLiteral("is not valid numerical value"), Panel1), "lbMessage");
  auto* labels = new QGridLayout(Panel1);
  labels->addWidget(lblRow, 0, 0);
  labels->addWidget(lbRow, 0, 1);
  labels->addWidget(lblCol, 1, 0);
  labels->addWidget(lbColumn, 1, 1);
  labels->addWidget(lbMessage, 2, 0, 1, 2);
  labels->setColumnStretch(1, 1);

  Button2 = Named(new QPushButton(QStringLiteral("Ignore"), this), "Button2");
  Button3 = Named(new QPushButton(QStringLiteral("Ignore All"), this), "Button3");
  Button4 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button4");
  Button1 = Named(new QPushButton(QStringLiteral("Abort"), this), "Button1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // Buttons in a QDialog are auto-default at first; turning that off keeps a stray Enter from
  // choosing an answer.
  for (QPushButton* button : {Button2, Button3, Button4, Button1}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addLayout(buttons);

  // Abort shares Cancel's handler, so both answer erCancel.
  connect(Button1, &QPushButton::clicked, this, &TfmDataError::Button4Click);
  connect(Button2, &QPushButton::clicked, this, &TfmDataError::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfmDataError::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TfmDataError::Button4Click);

  setFixedSize(848, 140);
  // Must follow the creation of the widgets, whose captions it changes.
  FormCreate();
}

void TfmDataError::FormCreate() {
  if (const TTranslate* translate = TranslateInstance())
    TranslateForm(*translate, this);
  // Added after the translation, so that translated captions get the colon too. A second call
  // would add a second one.
  lblRow->setText(lblRow->text() + u':');
  lblCol->setText(lblCol->text() + u':');
}

TDataErrorResult TfmDataError::Ask(int ARow, const QString& AColumn, const QString& AMessage) {
  // Reset for each question: closing the window by its frame sets no answer, and the previous one
  // must not be returned.
  FError = TDataErrorResult::erCancel;
  lbRow->setText(QString::number(ARow));
  lbColumn->setText(AColumn);
  lbMessage->setText(AMessage);
  exec();
  return FError;
}

void TfmDataError::Button2Click() {
  Answer(TDataErrorResult::erIgnore);
}
void TfmDataError::Button3Click() {
  Answer(TDataErrorResult::erIgnoreAll);
}
void TfmDataError::Button4Click() {
  Answer(TDataErrorResult::erCancel);
}

void TfmDataError::Answer(TDataErrorResult AResult) {
  FError = AResult;
  // Either call ends the exec in Ask, which reads FError and ignores the dialog's own result code.
  if (AResult == TDataErrorResult::erCancel)
    reject();
  else
    accept();
}
