#pragma once

// The data grid's row hint: the cell's whole text and the row's scoring, and where the hint
// stands beside the cell. Plain values; the frame shows the result.

#include "KdxTypes.h"
#include "ovTypes.h"

#include <QRect>
#include <QString>

struct TDataRowHint {
  QString Text;
  // The text holds the row's class or quality.
  bool HasScoring = false;
};

// The scoring part of a row (class with probability, or quality, each with the details), after
// ARawText, the cell's raw text (empty for the row-number column or a column without data).
TDataRowHint DataRowHintText(const TScoring& AScoring, TRatingType ARatingType,
                             const QString& ARawText);

struct TDataHintPlacement {
  bool Shown = false;
  // In the grid's viewport coordinates; y is the cell's vertical middle.
  QRect Rect;
  bool PointsRight = false;
  int Callout = 0;
};

// The hint of a cell at ACell in a viewport AViewportWidth wide; ATextWidth is the measured
// text with two blanks. Hidden for a text without scoring that the cell shows whole.
TDataHintPlacement PlaceDataRowHint(const TDataRowHint& AHint, int ATextWidth, const QRect& ACell,
                                    int AViewportWidth, int AScoringRows);
