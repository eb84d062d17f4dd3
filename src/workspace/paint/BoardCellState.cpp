/*
 * Turns one position on the board into the state its cell is painted from, combining the frame's
 * context with figures calculated by the engine. ReadBoardCellState checks the position, fills in
 * the name and the selection flags, then takes the segment's figures from the context's cache or,
 * without one, straight from ReadBoardFigures. The cache holds figures for one state of its inputs
 * at a time: each read compares a stamp of the context with the kept one, and a mismatch empties
 * it. The cache and ReadBoardFigures need the context's engine pointer to be set;
 * ReadBoardCellState tests it first.
 */
#include "BoardCellState.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"
#include "ovConstants.h"

#include <cmath>

// The engine's whole is recognised by its address, so a copy of it would not count.
bool IsWholeTableSegment(const TFinance& AFin, const TCluster& ACluster) {
  return &ACluster == &AFin.All() || ACluster.PeriodType() == TPeriodType::ptCurrent;
}

QString BoardHeaderText(const TFinance& AFin, const TParameter& AParameter) {
  if (&AParameter == AFin.ParameterTime())
    return GlobalStrings.Period + QStringLiteral(" - ") + AParameter.Name();
  return AParameter.Name();
}

bool IsBoardPeriodColumn(int AColumn, const QString& AHeader) {
  return AColumn == 0 && AHeader.startsWith(GlobalStrings.Period);
}

namespace {

// Pairs the segment's value with the same ratio over the whole table. Stage parameters and the
// column headed by the class caption get no scoring, even in scoring mode.
std::optional<TBoardScoring> ReadScoring(const TBoardContext& AContext, TCluster& ACluster,
                                         const QString& AHeader) {
  const TParameter& parameter = *ACluster.Parameter();
  if (AContext.RatingType != TRatingType::SCORING || !AContext.RatioScoring ||
      AHeader == GlobalStrings.ClassString || parameter.IsStages())
    return std::nullopt;
  TRatio& ratio = *AContext.RatioScoring;
  TBoardScoring scoring;
  scoring.Text = ACluster.CalculateRatio(ratio, scoring.Number, false, true);
  scoring.WholeNumber = AContext.Fin->All().CalculateRatioAsDouble(ratio);
  scoring.DividedByShare = ratio.DividedBy() == TDivideByType::Share;
  return scoring;
}

std::vector<TBoardRatioValue> ReadRatios(const TFinance& AFin, TCluster& ACluster) {
  const auto& ratios = AFin.Ratios();
  std::vector<TBoardRatioCandidate> candidates;
  candidates.reserve(ratios.size());
  // Ratios that are not shown get a candidate too, because the positions BoardRatioIndexes returns
  // are used below as positions in the engine's list.
  for (std::size_t i = 0; i < ratios.size(); ++i)
    candidates.push_back(TBoardRatioCandidate{
        .IsShown = ratios[i]->IsShowInControl(TRatioControl::rcFullPivot),
        .IsTrendInvalid = ACluster.IsTrendInvalid(int(i)),
        .IsUserRatio = ratios[i]->IsUserRatio()});
  std::vector<TBoardRatioValue> result;
  for (int index : BoardRatioIndexes(candidates)) {
    const TRatio& ratio = *ratios[std::size_t(index)];
    result.push_back(TBoardRatioValue{.Text = ACluster.CalculateRatio(ratio, false),
                                      .CanWithoutName = ratio.IsCanWithoutName()});
  }
  return result;
}

std::optional<TBoardBar> ReadBar(const TBoardContext& AContext, TCluster& ACluster) {
  if (!AContext.IsBars)
    return std::nullopt;
  // In bar mode a bar is returned even when no segment is selected; its text and percentage then
  // keep their defaults.
  TBoardBar bar;
  const TFrameSelection* selection = AContext.Selection;
  if (selection) {
    bar.AllConv = selection->AllConv();
    if (TCluster* selected = selection->SelectedCluster())
      ACluster.CalcBar(selected, bar.ValueText, nullptr, bar.Percentage);
  }
  return bar;
}

} // namespace

TBoardFigures ReadBoardFigures(const TBoardContext& AContext, TCluster& ASegment,
                               const QString& AHeader) {
  TBoardFigures figures;
  figures.Scoring = ReadScoring(AContext, ASegment, AHeader);
  figures.Ratios = ReadRatios(*AContext.Fin, ASegment);
  figures.Bar = ReadBar(AContext, ASegment);
  return figures;
}

// A further context setting that affects the figures belongs in this stamp too, or old figures
// would outlive its change. Without a selection the bar fields are null and 0.
TBoardFigureCache::TStamp TBoardFigureCache::StampOf(const TBoardContext& AContext) {
  const TFrameSelection* selection = AContext.Selection;
  return TStamp{.Generation = AContext.Fin->Generation(),
                .Scoring = AContext.RatioScoring,
                .RatingType = AContext.RatingType,
                .IsBars = AContext.IsBars,
                .BarAgainst = selection ? selection->SelectedCluster() : nullptr,
                .AllConv = selection ? selection->AllConv() : 0};
}

// The returned reference survives the adding of other segments, since unordered_map does not move
// its elements, but Clear or a call with a different stamp destroys the figures behind it.
const TBoardFigures& TBoardFigureCache::Of(const TBoardContext& AContext, TCluster& ASegment,
                                           const QString& AHeader) {
  if (const TStamp stamp = StampOf(AContext); !(stamp == FStamp)) {
    FFigures.clear();
    FStamp = stamp;
  }
  auto found = FFigures.find(&ASegment);
  if (found == FFigures.end()) {
    // If this read moves the generation from 7 to 8, the stamp has to become 8 as well; otherwise
    // the next call would empty the cache and lose the figures just stored.
    found = FFigures.emplace(&ASegment, ReadBoardFigures(AContext, ASegment, AHeader)).first;
    // Reading may move the engine's own bookkeeping on; the figures were read in this state.
    FStamp.Generation = AContext.Fin->Generation();
  }
  return found->second;
}

std::optional<TBoardCellState> ReadBoardCellState(const TBoardContext& AContext, int AColumn,
                                                  int ARow, const QRectF& ABounds,
                                                  TBoardCellFlags AFlags, double ATagFloat) {
  if (!AContext.Fin)
    return std::nullopt;
  TFinance& fin = *AContext.Fin;
  const auto& parameters = fin.Parameters();
  if (AColumn < 0 || std::size_t(AColumn) >= parameters.size())
    return std::nullopt;
  TParameter& parameter = *parameters[std::size_t(AColumn)];
  // Columns differ in length, so a row of the board can lie below this column's last segment; it
  // has no state.
  if (ARow < 0 || std::size_t(ARow) >= parameter.Clusters().size())
    return std::nullopt;
  TCluster& cluster = *parameter.Clusters()[std::size_t(ARow)];
  const QString header = BoardHeaderText(fin, parameter);

  TBoardCellState state;
  state.Bounds = ABounds;
  state.Name = cluster.Name();
  state.IsWhole = IsWholeTableSegment(fin, cluster);
  state.IsPeriodColumn = IsBoardPeriodColumn(AColumn, header);
  state.IsScoringRating = AContext.RatingType == TRatingType::SCORING;
  state.Selected = AFlags.Selected;
  state.Focused = AFlags.Focused;
  state.RowSelected = AFlags.RowSelected;
  const TFrameSelection* selection = AContext.Selection;
  // A selected segment does not mark its column; the parameter itself must be the selection.
  state.IsSelectedParameterColumn = selection &&
                                    selection->SelectedType() == TSelectedType::Parameter &&
                                    selection->SelectedParam() == &parameter;
  if (parameter.IsStages() && AContext.StatusesFunnel) {
    // Statuses are looked up by segment name; a stage without an entry keeps the default status.
    const auto found = AContext.StatusesFunnel->find(cluster.Name());
    if (found != AContext.StatusesFunnel->end())
      state.Status = found->second;
  }
  // This is a copy even when the cache supplies the figures, so moving its parts out below leaves
  // the cached entry intact.
  TBoardFigures figures = AContext.Figures ? AContext.Figures->Of(AContext, cluster, header)
                                           : ReadBoardFigures(AContext, cluster, header);
  state.Scoring = std::move(figures.Scoring);
  state.Ratios = std::move(figures.Ratios);
  state.Bar = std::move(figures.Bar);
  state.TagFloat = ATagFloat;
  // The point holds the column as x and the row as y. The default (-1, -1) matches no cell, as
  // negative positions were turned away above.
  state.Hover = AContext.Hover == QPoint(AColumn, ARow);
  return state;
}
