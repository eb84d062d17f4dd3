/*
 * Walks a tree of Qt objects and replaces the visible texts in place by what the translation
 * engine returns for them. TranslateComponent checks whether there is anything to do and starts
 * the walk; each object is translated before its children, and every text goes through Apply,
 * which writes back only what changed. The texts shown are themselves the keys given to the
 * engine, so a text filled in before the walk is looked up like a fixed caption.
 */
#include "ovTranslateUI.h"

#include "ovTranslate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

namespace {

class TTreeTranslator {
public:
  explicit TTreeTranslator(const TTranslate& ATranslate) : FTranslate(ATranslate) {}

  // Children are taken from a copy of the list, so a setter that adds or removes children does not
  // disturb the loop.
  void Walk(QObject* AObject) {
    Translate(AObject);
    const QObjectList children = AObject->children();
    for (QObject* child : children)
      Walk(child);
    // Top-level windows are not children of the application object and need a pass of their own.
    // Those with a parent are left out here because they belong to the walk of that parent.
    if (qobject_cast<QApplication*>(AObject)) {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parent())
          Walk(window);
    }
  }

private:
  // Passes the text from `get` through the engine and hands a changed one to `set`.
  template <typename Get, typename Set> void Apply(Get get, Set set) const {
    const QString text = get();
    const QString translated = FTranslate.Text(text);
    // An unchanged text is not set again, because setters have side effects: a line edit, for
    // example, loses its selection and undo history on setText.
    if (translated != text)
      set(translated);
  }

  // The tests are independent rather than an else chain, as one object can match several: a label
  // gets both its tool tip as a widget and its text as a label.
  void Translate(QObject* AObject) const {
    if (qobject_cast<QGuiApplication*>(AObject))
      Apply(&QGuiApplication::applicationDisplayName, &QGuiApplication::setApplicationDisplayName);
    if (auto* widget = qobject_cast<QWidget*>(AObject)) {
      // A title matters only on a window; the tool tip below applies to every widget.
      if (widget->isWindow())
        Apply([&] { return widget->windowTitle(); },
              [&](const QString& t) { widget->setWindowTitle(t); });
      Apply([&] { return widget->toolTip(); }, [&](const QString& t) { widget->setToolTip(t); });
    }
    if (auto* label = qobject_cast<QLabel*>(AObject))
      Apply([&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
    if (auto* button = qobject_cast<QAbstractButton*>(AObject))
      Apply([&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
    if (auto* edit = qobject_cast<QLineEdit*>(AObject)) {
      Apply([&] { return edit->text(); }, [&](const QString& t) { edit->setText(t); });
      Apply([&] { return edit->placeholderText(); },
            [&](const QString& t) { edit->setPlaceholderText(t); });
    }
    // The tab bar of a tab widget is among its descendants, so the walk arrives here without a
    // case for the tab widget itself.
    if (auto* tabs = qobject_cast<QTabBar*>(AObject))
      TranslateTabs(tabs);
    if (auto* toolBox = qobject_cast<QToolBox*>(AObject))
      TranslateToolBox(toolBox);
    if (auto* action = qobject_cast<QAction*>(AObject))
      TranslateAction(action);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AObject)) {
      TranslateLines(memo->document());
      Apply([&] { return memo->placeholderText(); },
            [&](const QString& t) { memo->setPlaceholderText(t); });
    }
    if (auto* memo = qobject_cast<QTextEdit*>(AObject)) {
      TranslateLines(memo->document());
      Apply([&] { return memo->placeholderText(); },
            [&](const QString& t) { memo->setPlaceholderText(t); });
    }
    if (auto* combo = qobject_cast<QComboBox*>(AObject)) {
      // Items are changed by index, which keeps their data and the current selection.
      for (int i = 0; i < combo->count(); ++i)
        Apply([&] { return combo->itemText(i); },
              [&](const QString& t) { combo->setItemText(i, t); });
      Apply([&] { return combo->placeholderText(); },
            [&](const QString& t) { combo->setPlaceholderText(t); });
    }
    if (auto* table = qobject_cast<QTableWidget*>(AObject))
      TranslateHeaders(table);
    if (auto* tree = qobject_cast<QTreeWidget*>(AObject))
      TranslateHeader(tree->headerItem(), tree->columnCount());
    if (auto* group = qobject_cast<QGroupBox*>(AObject))
      Apply([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
  }

  void TranslateTabs(QTabBar* ATabs) const {
    for (int i = 0; i < ATabs->count(); ++i) {
      Apply([&] { return ATabs->tabText(i); }, [&](const QString& t) { ATabs->setTabText(i, t); });
      Apply([&] { return ATabs->tabToolTip(i); },
            [&](const QString& t) { ATabs->setTabToolTip(i, t); });
    }
  }

  void TranslateToolBox(QToolBox* ABox) const {
    for (int i = 0; i < ABox->count(); ++i) {
      Apply([&] { return ABox->itemText(i); }, [&](const QString& t) { ABox->setItemText(i, t); });
      Apply([&] { return ABox->itemToolTip(i); },
            [&](const QString& t) { ABox->setItemToolTip(i, t); });
    }
  }

  void TranslateAction(QAction* AAction) const {
    // Without a tool tip of its own an action shows its text, which follows the translation.
    const QString toolTip = AAction->toolTip();
    Apply([&] { return AAction->text(); }, [&](const QString& t) { AAction->setText(t); });
    // An action with the text "Open" and no tip of its own reports "Open" before and the
    // translated text after, so the two differ and nothing is set; setting it would fix the tip
    // and stop it following the text. An unchanged tip is either the action's own or goes with an
    // unchanged text, and is passed through the engine.
    if (AAction->toolTip() == toolTip)
      Apply([&] { return toolTip; }, [&](const QString& t) { AAction->setToolTip(t); });
  }

  // Every line (block) in place, keeping its formats; the translation leaves no undo step and
  // does not mark the document modified.
  void TranslateLines(QTextDocument* ADocument) const {
    // Both states are saved before the first edit and put back after the last one. Switching undo
    // off also drops the steps recorded so far.
    const bool undo = ADocument->isUndoRedoEnabled();
    const bool modified = ADocument->isModified();
    ADocument->setUndoRedoEnabled(false);
    for (QTextBlock block = ADocument->begin(); block.isValid(); block = block.next()) {
      Apply([&] { return block.text(); },
            [&](const QString& t) {
              QTextCursor cursor(block);
              // The selection runs to the end of the block without its separator, so the insertion
              // replaces the text of the line and does not join it to the next one.
              cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
              cursor.insertText(t);
            });
    }
    ADocument->setUndoRedoEnabled(undo);
    // Comes after all edits, since each of them marks the document modified.
    ADocument->setModified(modified);
  }

  void TranslateHeader(QTreeWidgetItem* AHeader, int AColumns) const {
    if (!AHeader)
      return;
    for (int c = 0; c < AColumns; ++c) {
      Apply([&] { return AHeader->text(c); }, [&](const QString& t) { AHeader->setText(c, t); });
      Apply([&] { return AHeader->toolTip(c); },
            [&](const QString& t) { AHeader->setToolTip(c, t); });
    }
  }

  void TranslateHeaders(QTableWidget* ATable) const {
    auto translate = [&](QTableWidgetItem* item) {
      // A table has no item for a header section that was never given one; such a section shows
      // its number and has nothing to translate.
      if (!item)
        return;
      Apply([&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
      Apply([&] { return item->toolTip(); }, [&](const QString& t) { item->setToolTip(t); });
    };
    for (int c = 0; c < ATable->columnCount(); ++c)
      translate(ATable->horizontalHeaderItem(c));
    for (int r = 0; r < ATable->rowCount(); ++r)
      translate(ATable->verticalHeaderItem(r));
  }

  // Held by reference: the engine must outlive the translator, which TranslateComponent creates
  // for a single walk.
  const TTranslate& FTranslate;
};

} // namespace

void TranslateComponent(const TTranslate& ATranslate, QObject* AComponent) {
  if (!AComponent || !ATranslate.IsNeedTranslate())
    return;
  TTreeTranslator(ATranslate).Walk(AComponent);
}

void TranslateForm(const TTranslate& ATranslate, QWidget* AForm) {
  TranslateComponent(ATranslate, AForm);
}
