#pragma once

// What one board cell and one board header show: the cell's state as plain values, and the
// pure functions that turn it into a paint plan.

#include "BoardLayout.h"
#include "ovCellDraw.h"

#include <optional>
#include <vector>

namespace BoardColours {
constexpr TAlphaColor NameText = 0xffd3d3d3;
constexpr TAlphaColor WholeRow = 0xff404040;
constexpr TAlphaColor PeriodColumn = 0xff555555;
constexpr TAlphaColor SelectedCell = 0xff7c5c3b;
constexpr TAlphaColor SelectedName = 0xffffffff;
constexpr TAlphaColor SelectedParameter = 0xff936639;
constexpr TAlphaColor StatusOpened = 0xffffff00;
constexpr TAlphaColor StatusWon = 0xffc9e3d0;
constexpr TAlphaColor StatusLost = 0xffff5543;
constexpr TAlphaColor StatusOther = 0xffffffff;
constexpr TAlphaColor DarkText = 0xff404040;
constexpr TAlphaColor RatioValue = 0xff00ffff;
constexpr TAlphaColor PlusValue = 0xff7fff00;
constexpr TAlphaColor MinusValue = 0xffffb6c1;
constexpr TAlphaColor ValueLabel = 0xff000000;
constexpr TAlphaColor ScoringBelow = 0xffff5543;
constexpr TAlphaColor ScoringAbove = 0xffc9e3d0;
constexpr TAlphaColor ScoringNear = 0xffaa66cc;
constexpr double ScoringOpacity = 0.5;
constexpr TAlphaColor BarMore = 0xff7fff00;
constexpr TAlphaColor BarLess = 0xffbf6056;
constexpr TAlphaColor BarBackground = 0xff404040;
constexpr TAlphaColor BarCaption = 0xfffffff0;
constexpr TAlphaColor ChangeUp = 0xff7fff00;
constexpr TAlphaColor ChangeDown = 0xffffb6c1;
constexpr TAlphaColor PeriodHeaderText = 0xfff5f5f5;
constexpr TAlphaColor HeaderText = 0xffc7c7c7;
constexpr TAlphaColor OutlineSelected = 0xfffad201;
constexpr TAlphaColor Outline = 0xffff5543;
} // namespace BoardColours

// The segment's scoring figures: its text and number, and the whole table's number.
struct TBoardScoring {
  QString Text;
  double Number = 0;
  double WholeNumber = 0;
  bool DividedByShare = false;
};

struct TBoardRatioValue {
  QString Text;
  bool CanWithoutName = false;
};

// The segment's bar against the selected segment; Percentage is NaN when it has no number.
struct TBoardBar {
  QString ValueText;
  double Percentage = 0;
  double AllConv = 0; // the whole table's percentage against the selected segment
};

struct TBoardCellState {
  QRectF Bounds;
  QString Name; // the segment's full name
  bool IsWhole = false; // the whole-table segment
  bool IsPeriodColumn = false; // column 0 headed by the period caption
  bool IsScoringRating = false;
  bool Selected = false;
  bool Focused = false;
  bool RowSelected = false;
  bool IsSelectedParameterColumn = false;
  std::optional<TStatusInfo> Status; // a stage segment with an entry in the status funnel
  std::optional<TBoardScoring> Scoring;
  std::vector<TBoardRatioValue> Ratios;
  double TagFloat = 0; // the measured width of the column's longest name, 0 when not measured
  bool Hover = false;
  std::optional<TBoardBar> Bar; // set when the project shows bars
};

// How a ratio of the engine's list stands for the board.
struct TBoardRatioCandidate {
  bool IsShown = false; // valid and shown on the board
  bool IsTrendInvalid = false; // the segment has no trend for it
  bool IsUserRatio = false;
};

// The indexes of the ratios the board shows, in list order: shown ratios with a valid trend;
// once a user ratio is taken, only user ratios follow.
std::vector<int> BoardRatioIndexes(const std::vector<TBoardRatioCandidate>& ACandidates);

// The fill of a status: its own colour unless that is 0 or 255, else the phase's colour.
TAlphaColor StatusFillColor(const TStatusInfo& AStatus);

// The name box of a cell: 20 high at the top of the cell box, as wide as the name (or 0.9 of the
// column's measured width), clipped to the bounds and at least 25 wide.
QRectF BoardNameBox(const TBoardCellState& AState, const TCellDraw& ADraw);

// The plan of one cell; ADraw remembers the value widths of the column in AColumnWidths.
TPaintPlan PlanBoardCell(const TBoardCellState& AState, TCellDraw& ADraw,
                         std::vector<int>& AColumnWidths);

struct TBoardHeaderState {
  QRectF Bounds;
  QString Text;
  bool IsPeriodColumn = false; // column 0 whose text begins with the period caption
  bool IsSelectedParameter = false; // a column after the first whose parameter is selected
  TTextSettings Settings;
  TAlphaColor Background = 0;
};

TPaintPlan PlanBoardHeader(const TBoardHeaderState& AState, const TCellDraw& ADraw);
