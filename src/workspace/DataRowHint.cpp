/*
 * Builds a data row's hint in two steps: DataRowHintText joins the cell's text with the row's
 * scoring, and PlaceDataRowHint turns the result into a rectangle beside the cell. HasScoring, set
 * in the first step, decides width, height, callout and visibility in the second.
 */
#include "DataRowHint.h"

#include "ovConstants.h"

#include <cmath>

TDataRowHint DataRowHintText(const TScoring& AScoring, TRatingType ARatingType,
                             const QString& ARawText) {
  TDataRowHint hint;
  QString scoring;
  if (!AScoring.Mark.isEmpty()) {
    scoring += u'\n' + GlobalStrings.ClassString + QStringLiteral(": ") + AScoring.Mark + u'\n' +
               GlobalStrings.ProbabilityField + QStringLiteral(": ") +
               QString::number(std::lround(AScoring.Probability)) + QStringLiteral("%\n") +
               AScoring.Details;
    hint.HasScoring = true;
  }
  if (ARatingType == TRatingType::QUALITY) {
    scoring += QStringLiteral("\n\n") + GlobalStrings.Quality + QStringLiteral(": ") +
               QString::number(AScoring.Quality) + u'\n' + AScoring.Details;
    hint.HasScoring = true;
  }
  hint.Text = ARawText + scoring;
  return hint;
}

TDataHintPlacement PlaceDataRowHint(const TDataRowHint& AHint, int ATextWidth, const QRect& ACell,
                                    int AViewportWidth, int AScoringRows) {
  constexpr int ScoringWidth = 220;
  constexpr int ScoringRowHeight = 21;
  constexpr int ShortHeight = 56;
  constexpr int LongHeight = 400;
  constexpr int LongText = 200;
  constexpr int Callout = 11;
  TDataHintPlacement placement;
  if (AHint.Text.isEmpty() || (!AHint.HasScoring && ATextWidth <= ACell.width()))
    return placement;
  placement.Shown = true;
  int width = AHint.HasScoring ? ScoringWidth : ATextWidth;
  const int height = AHint.HasScoring ? ScoringRowHeight * std::max(1, AScoringRows)
                     : AHint.Text.size() <= LongText ? ShortHeight
                                                     : LongHeight;
  placement.Callout = AHint.HasScoring ? 0 : Callout;
  int x = 0;
  // Compares the doubled middles of cell and viewport: left 150 and width 100 give 400, past a
  // viewport of 300, so the hint goes left of the cell.
  placement.PointsRight = 2 * ACell.left() + ACell.width() > AViewportWidth;
  if (placement.PointsRight) {
    x = ACell.left() - width;
    // Cuts what would stick out on the left: 150 - 220 = -70 leaves width 150 at x 0.
    if (x < 0) {
      width += x;
      x = 0;
    }
  } else {
    x = ACell.right() + 1;
    if (x + width > AViewportWidth)
      width = AViewportWidth - x - 5;
  }
  // A cell ending close to or beyond the viewport's edge makes the width negative, hence the floor
  // of 0.
  placement.Rect = QRect(x, ACell.top() + ACell.height() / 2, std::max(0, width), height);
  return placement;
}
