#pragma once

// What a ratio value cell of the Ratios table or the cross table shows (its background, its
// text with the change against the base period, its proportional bars) and what a Ratios
// table header shows (the whole row's value with its unit, the change, the ratio's name).

#include "KdxTypes.h"
#include "ovCellDraw.h"

#include <optional>

class TCellInfo;
class TRatio;

namespace RatioColours {
constexpr TAlphaColor EvenRow = 0xff404040;
constexpr TAlphaColor OddRow = 0xff383838;
constexpr TAlphaColor RowSelected = 0xff936639;
constexpr TAlphaColor Focused = 0xff7c5c3b;
constexpr TAlphaColor Text = 0xffc7c7c7;
constexpr TAlphaColor DefaultText = 0xff00ffff;
constexpr TAlphaColor ChangeUp = 0xff7fff00;
constexpr TAlphaColor ChangeDown = 0xffffb6c1;
constexpr TAlphaColor BarValue = 0xff999999;
constexpr TAlphaColor BarNegative = 0xffbf6056;
constexpr TAlphaColor HeaderDarkText = 0xff404040;
constexpr TAlphaColor HeaderValueLight = 0xfffafafa;
constexpr TAlphaColor HeaderNameLight = 0xffc7c7c7;
constexpr TAlphaColor HeaderDownOnLight = 0xffff5543;
constexpr TAlphaColor HeaderDownOnDark = 0xffffb6c1;
constexpr TAlphaColor HeaderUpOnLight = 0xff2a726f;
constexpr TAlphaColor HeaderUpOnDark = 0xff7fff00;
} // namespace RatioColours

// "INF" and "-INF" of the engine's plain numbers as the signs of infinity.
QString WithInfinitySigns(QString AText);

enum class TValueGrid { Ratios, Cross };

// One value cell as plain values, read from the grid, the ratio and its TCellInfo.
struct TRatioCellState {
  TValueGrid Grid = TValueGrid::Ratios;
  QRectF Bounds;
  // The grid's column and row; in the cross table column 1 and row 0 hold the whole table.
  int Column = 0;
  int Row = 0;
  double ColumnWidth = 0;
  QString Text;
  double Value = 0;
  double BaseValue = 0;
  TEvaluation Evaluation = TEvaluation::None;
  // A cell of the whole-table row or column.
  bool IsTotal = false;
  // The Ratios table's last (whole) row.
  bool IsLastRow = false;
  bool ComparePeriods = false;
  // The ratio: its conditional cases, its bar setting, its type, period and sum column.
  bool HasCases = false;
  bool HideBars = false;
  bool IsAverage = false;
  bool IsCurrentPeriod = true;
  bool IsDurationSum = false;
  double Max = 0;
  double MaxInClusters = 0;
  bool RowSelected = false;
  bool Focused = false;
  QString Family;
  int FontSize = 13;
};

// The cell's state from its ratio and figures; ABounds is the cell's rectangle.
TRatioCellState ReadRatioCellState(TValueGrid AGrid, const TRatio& ARatio, const TCellInfo& ACell,
                                   const QString& AText, bool AComparePeriods);

// The cell: background, bars kept inside the bar box (none for a maximum of 0, NaN or the
// no-value marker, nor for a value without a finite number), then the text over them.
TPaintPlan PlanRatioCell(const TRatioCellState& AState, const TCellDraw& ADraw);

// The value line of a Ratios table header: the whole row's text with the unit symbol after a
// blank for a number from 100 to 99,999,999 that is no percentage and no duration.
QString RatioHeaderValueText(const TRatio& ARatio, const TCellInfo& ATotal);

struct TRatioHeaderState {
  QRectF Bounds;
  QString Name;
  QString ValueText; // RatioHeaderValueText; empty for a text ratio
  std::optional<TAlphaColor> Background; // the ratio's own colour
  bool ComparePeriods = false;
  QString ChangeText; // the whole row's AsSmartChange
  double Change = 0;
  bool IsSortColumn = false;
  bool SortReverse = false;
  QString Family;
};

// Light when red + 2 x green + blue passes 400.
bool IsLightColour(TAlphaColor AColour);
TPaintPlan PlanRatioHeader(const TRatioHeaderState& AState, const TCellDraw& ADraw);
