#pragma once

#include "PeriodControls.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QToolButton;
class TFrameAnalyze;
class TNullableDateEdit;

// The "Periods" controls of the main ribbon: the fast period, the comparison switch and mode
// with the four date editors of the custom periods, the period-cluster columns and the chart's
// period type. They act on the current frame, and through it on the open tabs of its
// sub-projects.
class TRibbonPeriods final : public QWidget {
  Q_OBJECT

public:
  // The frame of the active document tab, none when no document is active.
  using TCurrentFrame = std::function<TFrameAnalyze*()>;
  // The frames of every open document tab.
  using TOpenFrames = std::function<std::vector<TFrameAnalyze*>()>;

  TRibbonPeriods(TCurrentFrame ACurrentFrame, TOpenFrames AOpenFrames, QWidget* AParent = nullptr);

  // Shows the current frame's periods.
  void FillPeriodControls();
  // The action of the period action table named so, with its value; none for another name.
  QAction* Action(const QString& AName) const;
  QAction* CompareRibbon() const { return acCompareRibbon; }
  // deCurPeriodFrom, deCurPeriodTo, deBasePeriodFrom, deBasePeriodTo.
  TNullableDateEdit& Editor(int AIndex) const { return *FEditors[std::size_t(AIndex)]; }
  // The text of the "Dates" button: the periods in short, empty without dates.
  const QString& DatesText() const { return FDatesText; }

  // The handler of the date editors: on leaving one, on picking a day and on Enter.
  void acCompareExecute(const TNullableDateEdit& ASender);

signals:
  void DatesTextChanged(const QString& AText);

private:
  QToolButton* MenuButton(const QString& AName, const QString& ACaption);
  QWidget* CreateEditors();
  void PeriodActionTriggered(const TPeriodAction& AAction);
  void acCompareRibbonExecute();
  TFrameAnalyze& Frame() const;
  TPeriodEditorDates EditorDates() const;
  // Shows the error marks of the editors' dates; true when one shows.
  bool ShowErrors(const TPeriodErrors& AErrors);
  void CheckClusterActions();
  void CheckChartPeriodAction();

  TCurrentFrame FCurrentFrame;
  TOpenFrames FOpenFrames;
  // False while the controls are being filled: the editors' handler then does nothing.
  bool FUpdated = true;
  QString FDatesText;
  std::vector<std::pair<TPeriodAction, QAction*>> FActions;

  // Components; tests find them by their object names.
  QToolButton* pbPeriod;
  QToolButton* pbComparePeriods;
  QToolButton* UISpeedButtonCompare;
  QToolButton* pbChartPeriods;
  QToolButton* pbPeriodClusters;
  QAction* acCompareRibbon;
  QAction* acCompare;
  std::array<TNullableDateEdit*, 4> FEditors{};
  QLabel* recCurError;
  QLabel* recBaseError;
};
