// What the workspace shows of a segment beside its figures: the hint lines of a chart point
// and of a table row, its mark and its reliability.

#include "Cash.h"
#include "Cluster.h"
#include "KernelFin.h"
#include "ValueTexts.h"
#include "ovConstants.h"

#include <cmath>

namespace {

// A point's hint shows this many ratios besides its own.
constexpr int MaxPointHintLines = 16;
// A row's hint shows this many user ratios.
constexpr int MaxRowHintUserRatios = 25;
// A change beyond a tenth up or down marks a segment good or bad.
constexpr double MarkChange = 0.1;

// An allocation as a percent with two decimals.
QString AllocationText(double AValue, const FormatSettings& AFormat) {
  // QString::number writes a point whatever the locale, so the separator of the engine's format
  // replaces it: with a comma, 0.1234 becomes "12,34 %".
  QString text = QString::number(AValue * 100, 'f', 2);
  text.replace(u'.', AFormat.DecimalSeparator);
  return text + QStringLiteral(" %");
}

} // namespace

// Reads the ratio as numbers only and formats them here, so that one evaluation serves both the
// line's value and its change from the base.
void TCluster::AddHintLine(std::vector<THintData>& AHint, const TRatio& ARatio, bool ABold,
                           TRatioPeriod ARatioPeriod, bool AIsComparison,
                           const std::optional<TRatioPeriods>& APeriods) {
  TRatioRequest request(ARatio);
  request.Periods = APeriods;
  // Given periods cover one chart point, so the request runs as a series one and must not be
  // answered from an accumulation kept for the engine's whole periods.
  request.Series = APeriods.has_value();
  request.CacheAllowed = !APeriods;
  const double current = Evaluate(request, false).Value;
  // Only a ratio of the current period has a base counterpart. One of another period uses its own
  // value as both current and base, whichever period was asked for.
  const bool withBase = request.Period == TRatioPeriod::Current &&
                        (AIsComparison || ARatioPeriod == TRatioPeriod::Base);
  const double base =
      withBase ? Evaluate(request.WithPeriod(TRatioPeriod::Base), false).Value : current;
  const double shown = ARatioPeriod == TRatioPeriod::Base ? base : current;
  QString text = ARatio.DividedBy() == TDivideByType::Allocation
                     ? AllocationText(shown, FFin->FormatSet())
                     : FormatRatioValue(&ARatio, true, shown);
  // The change always runs from base to current, even when the value shown before it is the base
  // one.
  if (AIsComparison)
    text += u' ' + FormatChange(ARatio, current, base);
  THintData line(ARatio.Name(), text);
  line.Bold = ABold;
  line.RateType = ARatio.RatioType();
  line.PeriodType = request.Period;
  AHint.push_back(std::move(line));
}

QString TCluster::FillHintNew(const TRatio* ARatio, TRatioPeriod ARatioPeriod,
                              std::vector<THintData>& AHint, int ATimeStep,
                              const QString& ADTFormat, bool AIsComparison, bool AExitAfterHeader) {
  if (ARatio) {
    // A ratio taken from a sub-project has its points in that engine's segment, so the call moves
    // there with the source ratio; without a matching segment the header is empty and AHint keeps
    // its lines.
    if (const std::shared_ptr<TRatio> source = ARatio->SubFinRatio()) {
      TCluster* other = GetSubCluster(*ARatio);
      return other ? other->FillHintNew(source.get(), ARatioPeriod, AHint, ATimeStep, ADTFormat,
                                        AIsComparison, AExitAfterHeader)
                   : QString();
    }
  }
  // The points exist only after a series was built for this segment; the check covers both an
  // empty list and a step beyond its end.
  const std::vector<std::unique_ptr<TCash>>& points = CashSeries();
  if (ATimeStep < 0 || std::size_t(ATimeStep) >= points.size())
    return {};
  TCash& point = *points[std::size_t(ATimeStep)];
  const bool base = ARatioPeriod != TRatioPeriod::Current;
  const TCashPeriod& shown = base ? point.BasePeriod() : point.CurPeriod();
  const TCashPeriod& other = base ? point.CurPeriod() : point.BasePeriod();
  AHint.clear();
  QString format = ADTFormat;
  // Drops one "d", so "dd MMM" becomes "d MMM".
  if (format.startsWith(QStringLiteral("dd ")))
    format.remove(0, 1);

  QString header = DateLabel(shown.Date(), format);
  // A weekly label already carries the week's last day and number, so the other period's label is
  // not added to it.
  if (AIsComparison && SeriesStep() != TBarType::Week)
    header += QStringLiteral(" vs ") + DateLabel(other.Date(), format);
  if (AExitAfterHeader)
    return header;

  TFinance& fin = *FFin;
  // The current dates are the point's own, while the base dates stay the engine's whole base
  // period unless a comparison narrows them to the base point below.
  TRatioPeriods periods{point.CurPeriod().Date(), point.CurPeriod().DateTo(), fin.BasePeriodFrom(),
                        fin.BasePeriodTo()};
  if (AIsComparison) {
    periods.BaseFrom = point.BasePeriod().Date();
    periods.BaseTo = point.BasePeriod().DateTo();
  }
  if (ARatio)
    AddHintLine(AHint, *ARatio, true, ARatioPeriod, AIsComparison, periods);
  const std::vector<std::shared_ptr<TRatio>>& ratios = fin.Ratios();
  // The first ratio decides for the whole list: when it is a user ratio, the standard ones get no
  // lines.
  const bool userOnly = !ratios.empty() && ratios.front()->IsUserRatio();
  int lines = 0;
  for (const std::shared_ptr<TRatio>& ratio : ratios) {
    if (lines >= MaxPointHintLines)
      break;
    // A skipped ratio does not use up the limit, and ARatio is skipped because its bold line is
    // already there.
    if (ratio->RatioPeriod() != TRatioPeriod::Current || ratio->AutoFromUserRatio() ||
        ratio.get() == ARatio || ratio->DividedBy() == TDivideByType::Allocation ||
        (userOnly && !ratio->IsUserRatio()))
      continue;
    AddHintLine(AHint, *ratio, false, ARatioPeriod, AIsComparison, periods);
    ++lines;
  }
  return header;
}

QString TCluster::FillRateHint(std::vector<THintData>& AHint, TRatioPeriod ACurrentOrBase) {
  AHint.clear();
  TFinance& fin = *FFin;
  TRatio* chosen = fin.RatioDefault();
  const bool userChosen = chosen && chosen->IsUserRatio();
  const bool comparison = fin.IsComparePeriods();
  if (userChosen)
    AddHintLine(AHint, *chosen, true, ACurrentOrBase, comparison);
  int userRatios = 0;
  for (const std::shared_ptr<TRatio>& ratio : fin.Ratios()) {
    if (!ratio->IsUserRatio())
      continue;
    // The chosen ratio has its line above, yet still counts towards the limit below.
    if (ratio.get() != chosen)
      AddHintLine(AHint, *ratio, false, ACurrentOrBase, comparison);
    // Reaching the limit also leaves out the standard count, sum and average.
    if (++userRatios >= MaxRowHintUserRatios)
      return FName;
  }
  if (userChosen)
    return FName;

  // Trend is read as the current period here, its changes being added at the end; a ratio the
  // engine lacks gives 0.
  const auto valueOf = [&](TRatio* ARatio) {
    const TRatioPeriod period =
        ACurrentOrBase == TRatioPeriod::Base ? TRatioPeriod::Base : TRatioPeriod::Current;
    return ARatio ? Evaluate(TRatioRequest(*ARatio).WithPeriod(period), false).Value : 0;
  };
  const double count = std::nearbyint(valueOf(fin.RatioCount()));
  AHint.emplace_back(GlobalStrings.Count, QString::number(count, 'f', 0));
  TRatio* sumRatio = fin.RatioSum();
  // The test for a zero count also protects the division: a sum of 500 over 4 rows gives an
  // average of 125.
  if (count != 0 && fin.IsMoneyUsed() && sumRatio) {
    const double sum = valueOf(sumRatio);
    AHint.emplace_back(GlobalStrings.Sum, FormatRatioValue(sumRatio, true, sum));
    AHint.emplace_back(GlobalStrings.Average, FormatRatioValue(sumRatio, true, sum / count));
  }
  if (comparison && ACurrentOrBase == TRatioPeriod::Trend) {
    if (TRatio* trend = fin.RatioCountTrend())
      AHint.emplace_back(GlobalStrings.TrendCount, Evaluate(TRatioRequest(*trend)).Text);
    if (TRatio* trend = fin.RatioSumTrend(); trend && fin.IsMoneyUsed())
      AHint.emplace_back(GlobalStrings.TrendSum, Evaluate(TRatioRequest(*trend)).Text);
  }
  return FName;
}

void TCluster::Mark(TMarkType& AValue, QString& AText) {
  AValue = TMarkType::mtSatisfactory;
  AText = GlobalStrings.Satisfactory;
  TRatio* ratio = FFin->RatioDefault();
  if (!ratio)
    return;
  // Evaluate rounds to four decimals and both comparisons are strict, so a change of 0.10004
  // becomes 0.1 and stays satisfactory. NaN fails both comparisons and stays satisfactory too.
  const double change =
      Evaluate(TRatioRequest(*ratio).WithPeriod(TRatioPeriod::Trend), false).Value;
  if (change > MarkChange) {
    AValue = TMarkType::mtGood;
    AText = GlobalStrings.Good;
  } else if (change < -MarkChange) {
    AValue = TMarkType::mtBad;
    AText = GlobalStrings.Bad;
  }
}

void TCluster::Reliability(TReliabilityType& AValue, QString& AText) {
  const auto countOf = [this](TRatio* ARatio) {
    return ARatio ? Evaluate(TRatioRequest(*ARatio), false).Value : 0;
  };
  // The two counts are added, a missing ratio giving 0: 12 current and 7 base rows make 19, which
  // is still medium, and 20 would be high.
  const double rows = countOf(FFin->RatioCount()) + countOf(FFin->RatioCountBase());
  if (rows > 19) {
    AValue = TReliabilityType::rlHigh;
    AText = GlobalStrings.High;
  } else if (rows > 8) {
    AValue = TReliabilityType::rlMedium;
    AText = GlobalStrings.Medium;
  } else {
    AValue = TReliabilityType::rlLow;
    AText = GlobalStrings.Low;
  }
  AText +=
      QStringLiteral(" (") + FormatShortNumber(rows, FFin->FormatSet()) + GlobalStrings.PC + u')';
}
