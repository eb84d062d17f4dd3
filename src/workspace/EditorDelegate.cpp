/*
 * Edits grid cells through callbacks: a cell with entries gets a combo box, another one the
 * standard editor or none. The view creates the editor, fills it with setEditorData and stores it
 * through setModelData, which hands the choice to FChosen instead of writing to the model. The
 * combo's dynamic property "chosen" carries the user's decision between the signal handler, the
 * event filter and setModelData.
 */
#include "EditorDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

QStringList TEditorDelegate::Entries(const QModelIndex& AIndex) const {
  return FEntries ? FEntries(AIndex) : QStringList();
}

QWidget* TEditorDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                       const QModelIndex& AIndex) const {
  const QStringList entries = Entries(AIndex);
  // A null editor keeps the view from starting an edit, so a cell without entries that FTyped
  // refuses is read-only here.
  if (entries.isEmpty())
    return !FTyped || FTyped(AIndex) ? QStyledItemDelegate::createEditor(AParent, AOption, AIndex)
                                     : nullptr;
  auto* combo = new QComboBox(AParent);
  // setEditorData and setModelData recognise the delegate's own combo by this name; keep the three
  // in step.
  combo->setObjectName(QStringLiteral("cbCellEntries"));
  combo->addItems(entries);
  combo->setEditable(FEditableEntries);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // A choice ends the edit at once: the editor stores it and refills the row.
  // The edit's signals are the delegate's own; the editor it makes is no change of it.
  auto* self = const_cast<TEditorDelegate*>(this);
  // activated comes only from the user's action, so setCurrentIndex in setEditorData does not end
  // the edit. The property must be set before commitData, because the view answers that signal
  // with setModelData, which reads it.
  connect(combo, &QComboBox::activated, self, [self, combo] {
    combo->setProperty("chosen", true);
    emit self->commitData(combo);
    emit self->closeEditor(combo);
  });
  if (!FEditableEntries) {
    // The list drops down at once; closed without a choice, it ends the edit.
    QTimer::singleShot(0, combo, [combo] {
      if (combo->isVisible())
        combo->showPopup();
    });
    // The drop-down list is a window of its own, so its hiding is seen only by a filter on that
    // window; the property leads eventFilter back to the combo.
    combo->view()->window()->installEventFilter(self);
    combo->view()->window()->setProperty("cellEditor", QVariant::fromValue<QObject*>(combo));
  }
  return combo;
}

bool TEditorDelegate::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Objects without the property, such as the editors the view has this delegate watch, keep the
  // standard handling.
  auto* combo = qobject_cast<QComboBox*>(AWatched->property("cellEditor").value<QObject*>());
  if (!combo)
    return QStyledItemDelegate::eventFilter(AWatched, AEvent);
  // A choice is handed over after the list hides: wait for it.
  if (AEvent->type() == QEvent::Hide)
    QTimer::singleShot(0, combo, [this, combo] {
      if (!combo->property("chosen").toBool())
        emit closeEditor(combo);
    });
  return false;
}

void TEditorDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  auto* combo = qobject_cast<QComboBox*>(AEditor);
  if (!combo || combo->objectName() != QStringLiteral("cbCellEntries")) {
    QStyledItemDelegate::setEditorData(AEditor, AIndex);
    return;
  }
  const QString text = AIndex.data(Qt::DisplayRole).toString();
  const int found = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  // A text that matches no entry selects the first one; an editable combo then gets the cell's own
  // text back.
  combo->setCurrentIndex(found >= 0 ? found : 0);
  if (combo->isEditable())
    combo->setEditText(text);
}

void TEditorDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                   const QModelIndex& AIndex) const {
  auto* combo = qobject_cast<QComboBox*>(AEditor);
  if (!combo || combo->objectName() != QStringLiteral("cbCellEntries")) {
    QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    return;
  }
  // Leaving a drop-down without a choice stores nothing; a typed entry is a choice.
  if (!FChosen || (!combo->isEditable() && !combo->property("chosen").toBool()))
    return;
  const QString text = combo->currentText();
  // A typed text equal to an entry, case included, gives that entry's position; any other text
  // gives -1 and is passed on as text.
  const int entry = combo->isEditable()
                        ? combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive)
                        : combo->currentIndex();
  FChosen(AIndex, entry, text);
}

void TEditorDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const {
  QStyledItemDelegate::updateEditorGeometry(AEditor, AOption, AIndex);
  // Widens the drop-down beyond a narrow cell: with the minimum at 100, a cell 60 wide gets an
  // editor of 100.
  if (qobject_cast<QComboBox*>(AEditor))
    AEditor->resize(std::max(AOption.rect.width(), FMinimumWidth), AEditor->height());
}

void TEditorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                            const QModelIndex& AIndex) const {
  if (!FPaint || !FPaint(APainter, AOption, AIndex))
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
}
