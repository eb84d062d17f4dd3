#pragma once

#include "FormatSettings.h"
#include "ovDateTimeType.h"

#include <QWidget>
#include <optional>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QToolButton;

// A date editor that can be empty: the date typed in the short date format, or picked in a
// calendar that drops down from its button. Clearing the text leaves no date.
class TNullableDateEdit final : public QWidget {
  Q_OBJECT

public:
  explicit TNullableDateEdit(QWidget* AParent = nullptr);

  // The date of the text; none while it is empty or does not read as a date.
  std::optional<TDateTime> Date() const;
  // Shows the day of AValue, or nothing.
  void SetDate(std::optional<TDateTime> AValue);
  // Opens the calendar at the editor's date.
  void ShowCalendar();

  QLineEdit& Editor() const { return *FEditor; }
  QCalendarWidget& Calendar() const { return *FCalendar; }

signals:
  // The user is done with the date: the editor was left, Enter was pressed or a day picked.
  void DateCommitted();

private:
  FormatSettings FSettings;
  QLineEdit* FEditor;
  QToolButton* FButton;
  QMenu* FPopup;
  QCalendarWidget* FCalendar;
};
