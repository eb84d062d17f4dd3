#pragma once

// The state of a board cell read from the engine: what the frame knows (selection, hover,
// the project's settings) together with the segment's figures from the engine's caches.

#include "BoardCellPlan.h"
#include "FrameSelection.h"
#include "KdxTypes.h"

#include <QPoint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

class TCluster;
class TFinance;
class TParameter;
class TRatio;

class TBoardFigureCache;

// What the board paints from, besides the engine.
struct TBoardContext {
  TFinance* Fin = nullptr;
  TRatingType RatingType = TRatingType::None;
  bool IsBars = false;
  const std::map<QString, TStatusInfo>* StatusesFunnel = nullptr;
  TRatio* RatioScoring = nullptr;
  const TFrameSelection* Selection = nullptr;
  QPoint Hover{-1, -1}; // column and row under the mouse
  TBoardFigureCache* Figures = nullptr; // none: every read computes the figures afresh
  // The project reloads its data: the engine is not to be read meanwhile.
  std::function<bool()> IsReLoading;
};

// A segment's figures on the board: its ratio texts, its scoring value, its bar.
struct TBoardFigures {
  std::vector<TBoardRatioValue> Ratios;
  std::optional<TBoardScoring> Scoring;
  std::optional<TBoardBar> Bar;
};

// The figures of the board's segments, kept while the engine's state, the scoring ratio and
// the segment the bars compare with stay the same: a repaint reads them instead of running
// over the segments' rows again.
class TBoardFigureCache {
public:
  const TBoardFigures& Of(const TBoardContext& AContext, TCluster& ASegment,
                          const QString& AHeader);
  void Clear() { FFigures.clear(); }
  std::size_t Size() const { return FFigures.size(); }

private:
  struct TStamp {
    uint64_t Generation = 0;
    const TRatio* Scoring = nullptr;
    TRatingType RatingType = TRatingType::None;
    bool IsBars = false;
    const TCluster* BarAgainst = nullptr;
    double AllConv = 0;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp StampOf(const TBoardContext& AContext);

  TStamp FStamp;
  std::unordered_map<const TCluster*, TBoardFigures> FFigures;
};

// The figures of a segment computed from the engine.
TBoardFigures ReadBoardFigures(const TBoardContext& AContext, TCluster& ASegment,
                               const QString& AHeader);

struct TBoardCellFlags {
  bool Selected = false;
  bool Focused = false;
  bool RowSelected = false;
};

// Whether the segment stands for the whole table: the engine's whole or the current period.
bool IsWholeTableSegment(const TFinance& AFin, const TCluster& ACluster);

// The header text of a parameter's column: the period caption and the name for the time
// parameter, the name for the others.
QString BoardHeaderText(const TFinance& AFin, const TParameter& AParameter);

// Whether a column is the period column: the first one, headed by the period caption.
bool IsBoardPeriodColumn(int AColumn, const QString& AHeader);

// The state of cell (AColumn, ARow); none outside the engine's parameters and segments.
std::optional<TBoardCellState> ReadBoardCellState(const TBoardContext& AContext, int AColumn,
                                                  int ARow, const QRectF& ABounds,
                                                  TBoardCellFlags AFlags, double ATagFloat);
