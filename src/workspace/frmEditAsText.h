#pragma once

#include <QDialog>

class QPlainTextEdit;

// "Edit as text": a list edited as plain text, one entry per line.
class TfrmEditAsText final : public QDialog {
  Q_OBJECT

public:
  explicit TfrmEditAsText(QWidget* AParent = nullptr);

  // Shows AText modally with the memo focused; True and the edited text after "OK".
  bool Execute(QString& AText);

  QString Text() const;
  void SetText(const QString& AText);

private:
  QPlainTextEdit* mText;
};
