#pragma once

// What the board's clicks, double clicks and Others panel do to the frame's selection and to
// the engine, apart from any widget.

#include "BoardCellState.h"
#include "ovDateTimeType.h"

#include <QRectF>
#include <optional>

class TCluster;
class TFinance;
class TParameter;

// Tags of the Others panel's buttons: the change of the number of visible segments.
namespace BoardOthers {
constexpr int All = 100500;
constexpr int Min = -100500;
constexpr int Default = 0;
// Where the panel stands below its column's last segment, in viewport coordinates: none when
// that segment is scrolled out of view (AViewport is the visible part of the content).
std::optional<QRectF> PanelGeometry(const QRectF& ALastCellInContent, const QRectF& AViewport,
                                    double ARowHeight);
// The change of visible segments for a drag to y (relative to the panel); none inside it.
std::optional<int> DragDelta(double AY, double APanelHeight);
} // namespace BoardOthers

enum class TBoardCellChoice {
  Ignored, // outside the parameters, or while the selection is being set
  ActivateColumn, // a row below the column's segments
  Unchanged, // the segment is already the selection
  ChoosePeriod, // the period column's user-period cell
  SelectSegment,
};

enum class TCustomizePeriodResult { Nothing, Added, Impossible };

class TBoardController {
public:
  TBoardController(TFinance& AFin, TFrameSelection& ASelection, bool AIsBars = false)
      : FFin(&AFin), FSelection(&ASelection), FIsBars(AIsBars) {}

  TFinance& Fin() const { return *FFin; }
  TFrameSelection& Selection() const { return *FSelection; }
  void SetIsBars(bool AValue) { FIsBars = AValue; }

  TParameter* ParameterAt(int AColumn) const;
  TCluster* SegmentAt(int AColumn, int ARow) const;
  // Column and row of a segment on the board; (-1, -1) when it is not shown.
  QPoint CellOf(const TCluster* ASegment) const;

  // What selecting cell (AColumn, ARow) means; ACellText is the cell's text and
  // ACustomizeCaption the caption of the user-period command.
  TBoardCellChoice ChooseCell(int AColumn, int ARow, const QString& ACellText,
                              const QString& ACustomizeCaption) const;
  // The segment becomes the selection; in bar mode the whole's bar against it is computed.
  void SelectSegment(TCluster& ASegment);
  // The whole's bar against ASegment, which every bar cell is compared with.
  void CalcAllConv(TCluster& ASegment);
  // The column's parameter becomes the selection (a date parameter selects the whole); on
  // another column than the current one (ANewColumn), its first segment becomes the last
  // selected one. False when the column has no segment.
  bool ActivateColumn(int AColumn, bool ANewColumn = false);
  // The segment a double click drills into: the selected one, or row 0's when none is
  // selected and the row is 0. Adds the engine's temporary filter unless it is the whole.
  TCluster* DrillDown(int AColumn, int ARow);

  // Whether the Others panel belongs under the column.
  bool HasOthersPanel(int AColumn) const;
  // Changes the number of visible segments of the selected parameter, or of the panel
  // column's when nothing is selected; never below 0; 0 restores the default set.
  void ChangeVisibleSegments(int ADelta, int APanelColumn);

  // The board's column may be hidden: neither the time nor the money parameter.
  bool IsCanHideColumn(int AColumn) const;
  // Removes the column's parameter from the board (the parameter itself stays).
  bool HideColumn(int AColumn);

  // Adds the weekday column, or takes it off the board when it is there (the engine keeps
  // the parameter); answers whether it was taken off.
  bool ToggleWeekDays();

  // A user period from AFromDay to AToDay on the time parameter.
  TCustomizePeriodResult CustomizePeriod(bool ATryLast, TDateTime AToDay, TDateTime AFromDay);
  TDateTime DayPeriodFrom() const { return FDayPeriodFrom; }
  TDateTime DayPeriodTo() const { return FDayPeriodTo; }
  // The days the period choice proposes; a loaded project proposes the span of its rows.
  void SetDayPeriod(TDateTime AFromDay, TDateTime AToDay) {
    FDayPeriodFrom = AFromDay;
    FDayPeriodTo = AToDay;
  }

  // Clears every reference to a parameter that goes away.
  void Forget(const TParameter& AParameter);

private:
  TFinance* FFin;
  TFrameSelection* FSelection;
  bool FIsBars;
  TDateTime FDayPeriodFrom = 0;
  TDateTime FDayPeriodTo = 0;
};
