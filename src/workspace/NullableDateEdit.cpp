/*
 * Joins a text field and a drop-down calendar into one date editor that may be empty. The text is
 * the only place the date is kept: Date parses it on each call and SetDate overwrites it. The
 * calendar takes its day from the text when it opens and writes a clicked day back.
 */
#include "NullableDateEdit.h"

#include "ovDateUtils.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

TNullableDateEdit::TNullableDateEdit(QWidget* AParent)
    : QWidget(AParent), FSettings(UserFormatSettings()), FEditor(new QLineEdit),
      FButton(new QToolButton), FPopup(new QMenu(this)), FCalendar(new QCalendarWidget) {
  FEditor->setObjectName(QStringLiteral("Editor"));
  FEditor->setClearButtonEnabled(true);
  FEditor->setPlaceholderText(FSettings.ShortDateFormat);
  FEditor->setMinimumWidth(FEditor->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 40);
  FButton->setObjectName(QStringLiteral("CalendarButton"));
  FButton->setText(QStringLiteral("▾"));
  FButton->setAutoRaise(true);
  FCalendar->setGridVisible(true);
  auto* holder = new QWidgetAction(FPopup);
  holder->setDefaultWidget(FCalendar);
  FPopup->addAction(holder);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FEditor, 1);
  layout->addWidget(FButton);
  // Giving the focus to this widget puts the cursor into the text field.
  setFocusProxy(FEditor);

  connect(FEditor, &QLineEdit::editingFinished, this, &TNullableDateEdit::DateCommitted);
  connect(FButton, &QToolButton::clicked, this, &TNullableDateEdit::ShowCalendar);
  connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& ADay) {
    FPopup->hide();
    SetDate(QDateToDateTime(ADay));
    // Setting the text from code does not emit editingFinished, so a picked day has to be
    // announced here. For the same reason a plain SetDate stays silent.
    emit DateCommitted();
  });
}

std::optional<TDateTime> TNullableDateEdit::Date() const {
  const QString text = FEditor->text().trimmed();
  if (text.isEmpty())
    return std::nullopt;
  // Unreadable text gives none, just like an empty field; only the editor's text tells the two
  // apart.
  return TryStrToDate(text, FSettings);
}

void TNullableDateEdit::SetDate(std::optional<TDateTime> AValue) {
  FEditor->setText(AValue ? DateToStr(*AValue, FSettings) : QString());
}

// Without a readable date the calendar opens with the day it had selected before.
void TNullableDateEdit::ShowCalendar() {
  if (const std::optional<TDateTime> date = Date())
    FCalendar->setSelectedDate(DateTimeToQDate(*date));
  FPopup->popup(mapToGlobal(QPoint(0, height())));
}
