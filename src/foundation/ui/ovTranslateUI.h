#pragma once

class QObject;
class QWidget;
class TTranslate;

// Translates AComponent and everything it owns (its children, depth first, in child order) in
// place: window titles of windows, tool tips, the texts of labels, buttons, line edits and
// actions, tab texts and tab tool tips, memo lines, combo box items, table and tree header
// items, group box titles and placeholder texts. The application object contributes its display
// name and its windows without a parent. Nothing happens when the engine needs no translation.
void TranslateComponent(const TTranslate& ATranslate, QObject* AComponent);
void TranslateForm(const TTranslate& ATranslate, QWidget* AForm);
