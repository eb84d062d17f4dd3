#pragma once

#include <QString>
#include <QWidget>

// The frame that shows one open document in a tab of the main window, as the main window sees
// it. The analysis frame is the one kind there is.
class TDocumentFrame : public QWidget {
  Q_OBJECT

public:
  using QWidget::QWidget;

  // The document's name: the tab's caption.
  virtual QString DocumentName() const = 0;
  // The document's file with its folder; empty for sources that are no file.
  virtual QString DocumentFullName() const = 0;
  // True when the document is a project file (".kdx").
  virtual bool IsProjectFile() const = 0;
  // True when the project has changes that closing would lose.
  virtual bool NeedSave() const = 0;
  // Saves the project: a project file in place, another document into a project file the user
  // chooses. False when the user cancelled or the file could not be written.
  virtual bool Save() = 0;
  // True when the analysis has a time column, so that its periods can be shown.
  virtual bool UsesDates() const = 0;

  // The tab's caption: the document's name, marked with "*" while it has unsaved changes.
  QString TabCaption() const { return DocumentName() + (NeedSave() ? QStringLiteral("*") : QString()); }

signals:
  // The document's name, file or unsaved state changed.
  void DocumentChanged();
};
