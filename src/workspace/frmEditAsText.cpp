/*
 * A modal dialog that puts a text into a plain-text box, lets the user change it and hands it back
 * to the caller only when OK ends the run.
 */
#include "frmEditAsText.h"

#include "ovTranslate.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmEditAsText::TfrmEditAsText(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmEditAsText"));
  setWindowTitle(TranslateText(QStringLiteral("Edit as text")));
  mText = new QPlainTextEdit;
  mText->setObjectName(QStringLiteral("mText"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mText, 1);
  layout->addWidget(buttons);
  resize(420, 480);
}

QString TfrmEditAsText::Text() const {
  return mText->toPlainText();
}

void TfrmEditAsText::SetText(const QString& AText) {
  mText->setPlainText(AText);
}

bool TfrmEditAsText::Execute(QString& AText) {
  SetText(AText);
  mText->setFocus();
  // A cancelled run returns before the assignment, so the caller's string keeps the value it came
  // in with.
  if (exec() != QDialog::Accepted)
    return false;
  AText = Text();
  return true;
}
