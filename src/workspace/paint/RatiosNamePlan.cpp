/*
 * Chooses the stage colour of a name cell in the Ratios table and plans the cell's fill and text.
 * A missing stage colour travels as an empty optional.
 */
#include "RatiosNamePlan.h"

#include "Parameter.h"
#include "RatioCellPlan.h"
#include "ovFunctions.h"

namespace {

constexpr TAlphaColor WholeRowText = 0xfffafafa;
constexpr TAlphaColor TextOnLight = 0xff404040;
constexpr TAlphaColor TextOnDark = 0xffd3d3d3;
constexpr int FontSize = 13;

} // namespace

std::optional<TAlphaColor> RatiosStageColour(const TParameter& AParameter, bool ATransposed,
                                             const std::map<QString, TStatusInfo>* AFunnel,
                                             const QString& ASegmentName) {
  // Stage colours need a stages parameter, an untransposed table and funnel data. A segment the
  // funnel lacks, or a stored colour of 0 or 255, also yields none.
  if (ATransposed || !AParameter.IsStages() || !AFunnel)
    return std::nullopt;
  const auto status = AFunnel->find(ASegmentName);
  if (status == AFunnel->end() || status->second.Color == 0 || status->second.Color == 255)
    return std::nullopt;
  return status->second.Color;
}

TPaintPlan PlanRatiosNameCell(const TRatiosNameCell& ACell) {
  TPaintPlan plan;
  // The fill covers the grid's cell spacing; the text keeps off the edges.
  const QRectF fill = ACell.Bounds.adjusted(-3, -3, 3, 3);
  const QRectF text = ACell.Bounds.adjusted(6, 0, -6, 0);
  // The whole row wins over a stage colour. A cell that is neither returns an empty plan, so
  // nothing is painted for it.
  if (ACell.IsWholeRow) {
    plan.Add(TPlanFill{fill, ACell.Row % 2 ? RatioColours::OddRow : RatioColours::EvenRow});
    plan.Add(TPlanText{text, ACell.Text, WholeRowText, FontSize, true});
  } else if (ACell.StageColour) {
    plan.Add(TPlanFill{fill, *ACell.StageColour});
    plan.Add(TPlanText{text, ACell.Text,
                       IsLightColor(*ACell.StageColour) ? TextOnLight : TextOnDark, FontSize});
  }
  return plan;
}
