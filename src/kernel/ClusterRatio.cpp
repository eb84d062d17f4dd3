// The value of a ratio over a segment: rows split into the current and the base period by the
// ratio's date column, filtered, accumulated in the engine's cache, then divided or compared.

#include "Cash.h"
#include "Cluster.h"
#include "DayRange.h"
#include "KDXRatio.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "SegmentFigures.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovFunctions.h"
#include "ovNoValue.h"

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Operand, division and sub-project ratios nest; a chain deeper than this is a cycle.
constexpr int MaxNesting = 16;

// Counts the nesting of one calculation while it lives.
class TNestingGuard {
public:
  explicit TNestingGuard(TCalculationContext& AContext) : FContext(AContext) {
    if (++FContext.Depth > MaxNesting) {
      --FContext.Depth;
      throw Exception(QStringLiteral("Error: ratios refer to each other in a cycle"));
    }
  }
  ~TNestingGuard() { --FContext.Depth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
  TCalculationContext& FContext;
};

double RoundTo4(double AValue) {
  return std::isfinite(AValue) ? std::nearbyint(AValue * 10000) / 10000 : AValue;
}

// The change from ABase to ACurrent as a fraction: infinite growth from 0, none from 0 to 0.
double RelativeChange(double ACurrent, double ABase) {
  if (ABase == 0)
    return ACurrent == 0 || std::isnan(ACurrent) ? NaN : std::numeric_limits<double>::infinity();
  return ACurrent / ABase - 1;
}

// The text of a divided value: an allocation is a fraction, a share a percentage.
QString DividedText(TDivideByType ADivision, double AValue, const FormatSettings& AFormat) {
  return FormatShortNumber(ADivision == TDivideByType::Allocation ? AValue * 100 : AValue,
                           AFormat) +
         u'%';
}

// Accumulates a request over a segment's rows: APeriodTimes the segment when it is a period one,
// whose own dates and base rows then apply.
void AccumulateRows(const TFinance& AFin, const TRatioRequest& ARequest,
                    std::span<const int32_t> ARows, const TPeriodTimes* APeriodTimes,
                    TCash& ACash) {
  const TRatio& ratio = *ARequest.Ratio;
  ACash.CountAccumulation();
  const bool ownPeriod = APeriodTimes && !ARequest.Series && !ARequest.Periods;
  TRatioPeriods periods{AFin.CurPeriodFrom(), AFin.CurPeriodTo(), AFin.BasePeriodFrom(),
                        AFin.BasePeriodTo()};
  if (ARequest.Periods)
    periods = *ARequest.Periods;
  else if (ownPeriod)
    periods = {APeriodTimes->BeginDate(), APeriodTimes->EndDate(), APeriodTimes->BeginDateBase(),
               APeriodTimes->EndDateBase()};
  const TDateTime curFrom = periods.CurFrom;
  const TDateTime curTo = periods.CurTo;
  const TDateTime baseFrom = periods.BaseFrom;
  const TDateTime baseTo = periods.BaseTo;
  ACash.SetPeriodDays(PeriodDays(curFrom, curTo), PeriodDays(baseFrom, baseTo));

  const TParameter* dateColumn = ARequest.Columns.Date;
  if (!dateColumn)
    dateColumn = AFin.ParameterTime();
  const TFilter* own = ARequest.OwnFilter.get();
  const bool ownBase = own && own->IsTimeUsed();
  const TParameter* sum = ARequest.Columns.Sum;
  const TParameter* sum2 = ARequest.Columns.Sum2;
  // The numbers of a numerical sum column are read directly; anything else goes through
  // GetSum, which raises.
  static const std::vector<double> noValues;
  const std::vector<double>& values =
      sum && sum->ParameterType() == TParameterType::ptNumerical ? sum->Values() : noValues;
  const std::vector<double>& values2 =
      sum2 && sum2->ParameterType() == TParameterType::ptNumerical ? sum2->Values() : noValues;
  // Row objects are read only for the cells of a unique-count or a text column.
  const bool readsCells = ARequest.Columns.UniqueBy || ARequest.Columns.Text;

  TCashPeriod& current = ACash.CurPeriod();
  TCashPeriod& base = ACash.BasePeriod();
  TCashPeriod& current2 = ACash.CurPeriod2();
  TCashPeriod& base2 = ACash.BasePeriod2();
  bool firstCurrent = true;
  bool firstBase = true;
  // Rows are read by index: flags, dates and numbers are arrays of the row index.
  auto add = [&](int32_t index, bool toBase) {
    if (!(toBase ? AFin.IsFilterAllowedBase(index) : AFin.IsFilterAllowed(index)))
      return;
    if (own) {
      const TPassFlags& flags = toBase && ownBase ? own->FilterBase() : own->Filter();
      if (std::size_t(index) >= flags.size() || !flags[std::size_t(index)])
        return;
    }
    const double value = !sum ? NoValueFloat
                         : std::size_t(index) < values.size()
                             ? values[std::size_t(index)]
                             : ratio.GetSum(AFin.Timon(index)); // raises for the row
    const qsizetype row = readsCells ? AFin.Timon(index).Row : 0;
    bool& first = toBase ? firstBase : firstCurrent;
    (toBase ? base : current).Add(first, value, row);
    if (sum2) {
      const double value2 =
          std::size_t(index) < values2.size() ? values2[std::size_t(index)] : NoValueFloat;
      (toBase ? base2 : current2).Add(first, value2, row);
    }
    first = false;
  };

  // Without filters, a second column, unique counts or texts, a row whose number is at hand
  // adds it to the period directly.
  const bool plain = !own && !sum2 && !readsCells && !AFin.Filter() && !AFin.FilterTemp();
  // Rows are mostly taken in time order, so their numbers lie scattered: those of a row further
  // on are fetched ahead while this one is added.
  constexpr std::size_t Ahead = 16;
  auto addRows = [&](std::span<const int32_t> AList, bool AToBase) {
    bool& first = AToBase ? firstBase : firstCurrent;
    TCashPeriod& period = AToBase ? base : current;
    for (std::size_t i = 0; i < AList.size(); ++i) {
      if (i + Ahead < AList.size() && std::size_t(AList[i + Ahead]) < values.size())
        __builtin_prefetch(&values[std::size_t(AList[i + Ahead])]);
      const std::size_t index = std::size_t(AList[i]);
      if (plain && (!sum || index < values.size())) {
        period.AddPlain(first, sum ? values[index] : NoValueFloat);
        first = false;
      } else {
        add(int32_t(index), AToBase);
      }
    }
  };

  if (own && own->IsTimeUsed() && own->IsTimeUsedAndReloadNeeded()) {
    // The filter's current and base flags decide.
    for (int32_t index : ARows)
      add(index, false);
    for (int32_t index : ARows)
      add(index, true);
    return;
  }
  if (!dateColumn) {
    addRows(ARows, false);
    return;
  }
  if (ownPeriod && !ARequest.IsTimeChanged() &&
      !dynamic_cast<const TPeriodTimesSpecial*>(APeriodTimes)) {
    addRows(ARows, false);
    addRows(APeriodTimes->TimonsBase(), true);
    return;
  }
  if (dynamic_cast<const TParameterAllDates*>(dateColumn)) {
    for (int32_t index : ARows) {
      const TDateTime time = AFin.Timon(index).Time;
      if (time <= curTo)
        add(index, false);
      if (!(time > baseTo))
        add(index, true);
    }
    return;
  }
  if (!dateColumn->HasDateTimes())
    return;
  // A period segment is split out of the whole data by the ratio's dates.
  const std::span<const int32_t> rows =
      APeriodTimes ? std::span<const int32_t>(AFin.All().Timons()) : ARows;
  const std::vector<TDateTime>& dates = dateColumn->DateTimes();
  const double curFirst = WholeDay(curFrom), curLast = WholeDay(curTo);
  const double baseFirst = WholeDay(baseFrom), baseLast = WholeDay(baseTo);
  // Every number is at hand for the rows with a date.
  const bool plainRows = plain && (!sum || values.size() >= dates.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + Ahead < rows.size()) {
      const std::size_t next = std::size_t(rows[i + Ahead]);
      if (next < dates.size())
        __builtin_prefetch(&dates[next]);
      if (next < values.size())
        __builtin_prefetch(&values[next]);
    }
    const int32_t index = rows[i];
    // A row without a date in the column belongs to neither period.
    if (std::size_t(index) >= dates.size())
      continue;
    const double day = WholeDay(dates[std::size_t(index)]);
    const bool inCurrent = day >= curFirst && day <= curLast;
    const bool inBase = day >= baseFirst && day <= baseLast;
    if (plainRows) {
      const double value = sum ? values[std::size_t(index)] : NoValueFloat;
      if (inCurrent) {
        current.AddPlain(firstCurrent, value);
        firstCurrent = false;
      }
      if (inBase) {
        base.AddPlain(firstBase, value);
        firstBase = false;
      }
      continue;
    }
    if (inCurrent)
      add(index, false);
    if (inBase)
      add(index, true);
  }
}

} // namespace

void TCluster::Accumulate(const TRatioRequest& ARequest, TCash& ACash) const {
  const std::span<const int32_t> rows = ARequest.PointRows && ARequest.PointRows->Segment == this
                                            ? ARequest.PointRows->Rows
                                            : std::span<const int32_t>(Timons());
  AccumulateRows(*FFin, ARequest, rows, dynamic_cast<const TPeriodTimes*>(this), ACash);
}

QString TCluster::EvaluateUnrounded(const TRatioRequest& ARequest, TCalculationContext& AContext,
                                    double& AValue, bool AWantText) {
  AValue = NaN;
  const TRatio& ratio = *ARequest.Ratio;
  try {
    TNestingGuard nesting(AContext);
    TFinance& fin = *FFin;
    fin.CheckFiguresReadable();
    const std::shared_ptr<TKDXRatio> element = ratio.KDX();
    const std::shared_ptr<TRatio> subRatio = ratio.SubFinRatio();
    if (subRatio || (element && !element->SubProject.isEmpty())) {
      TCluster* subCluster = subRatio ? GetSubCluster(ratio) : nullptr;
      const std::shared_ptr<TRatio> shown =
          ratio.AutoFromUserRatio() && subRatio ? subRatio->ChangeRatio() : subRatio;
      if (!subCluster || !shown)
        return {};
      TRatioRequest request = TRatioRequest(*shown).WithPeriod(ARequest.Period);
      request.Series = ARequest.Series;
      request.CacheAllowed = ARequest.CacheAllowed;
      request.Periods = ARequest.Periods;
      return subCluster->EvaluateUnrounded(request, AContext, AValue, AWantText);
    }

    const TDivideByType division = ARequest.Division;
    const bool divided = division != TDivideByType::None && ratio.RatioType() != TRatioType::Text;
    if (divided && ARequest.Period == TRatioPeriod::Trend) {
      // A share is a part of the whole of its own period: it changes by the ratio of the
      // current share to the base share, and the length of the periods does not matter.
      double current = NaN;
      double base = NaN;
      EvaluateUnrounded(ARequest.WithPeriod(TRatioPeriod::Current), AContext, current, false);
      EvaluateUnrounded(ARequest.WithPeriod(TRatioPeriod::Base), AContext, base, false);
      AValue = RelativeChange(current, base) * (division == TDivideByType::Share ? 100 : 1);
      return AWantText ? DividedText(division, AValue, fin.FormatSet()) : QString();
    }

    TCash& cash = fin.CashFor(*this);
    const uint64_t generation = fin.Generation();
    // A series' accumulation covers one point only: it serves no other request.
    const bool onePoint = ARequest.Series || ARequest.Periods;
    if (!(ARequest.CacheAllowed && !onePoint && cash.Serves(*this, ARequest, generation))) {
      cash.Clear();
      cash.Prepare(ARequest, fin.InitialData());
      Accumulate(ARequest, cash);
      if (!onePoint)
        cash.Filled(*this, generation);
    }
    // Operands and plans are taken over this segment; a series point of a ratio without
    // operand ratios has none.
    TCluster* operandSegment = ARequest.Series && !ratio.IsRatioByRatio() ? nullptr : this;
    QString text = cash.GetValue(ARequest, operandSegment, AContext, AValue, AWantText);

    if (divided) {
      const TRatioRequest undivided = ARequest.WithDivision(TDivideByType::None);
      double whole = 0;
      if (division == TDivideByType::Allocation) {
        fin.All().EvaluateUnrounded(undivided, AContext, whole, false);
        AValue = whole == 0 ? NaN : AValue / whole;
      } else {
        TRatioRequest unfiltered = undivided.WithOwnFilter(nullptr);
        unfiltered.Series = false;
        unfiltered.CacheAllowed = true;
        EvaluateUnrounded(unfiltered, AContext, whole, false);
        AValue = whole == 0 ? NaN : AValue * 100 / whole;
      }
      if (AWantText)
        text = DividedText(division, AValue, fin.FormatSet());
    }
    return text;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(
        QStringLiteral("ERROR: [TFinance.CalculateRatio] Ratio.Name: %1, Cluster.Name: %2. %3")
            .arg(ratio.Name(), FName, ExceptionMessage(e)));
  }
}

TRatioValue TCluster::Evaluate(const TRatioRequest& ARequest, TCalculationContext& AContext,
                               bool AWantText) {
  double value = NaN;
  QString text = EvaluateUnrounded(ARequest, AContext, value, AWantText);
  return {std::move(text), RoundTo4(value)};
}

TRatioValue TCluster::Evaluate(const TRatioRequest& ARequest, bool AWantText) {
  TCalculationContext context;
  return Evaluate(ARequest, context, AWantText);
}

QString TCluster::CalculateRatio(const TRatio& ARatio, double& AValue, bool AIsSeries,
                                 bool ACacheAllowed) {
  TRatioRequest request(ARatio);
  request.Series = AIsSeries;
  request.CacheAllowed = ACacheAllowed;
  TRatioValue result = Evaluate(request);
  AValue = result.Value;
  return std::move(result.Text);
}

QString TCluster::CalculateRatio(const TRatio& ARatio, bool ANumbers) {
  TRatioValue result = Evaluate(TRatioRequest(ARatio));
  return ANumbers ? NumberText(result.Value, FFin->FormatSet()) : std::move(result.Text);
}

double TCluster::CalculateRatioAsDouble(const TRatio& ARatio) {
  return Evaluate(TRatioRequest(ARatio), false).Value;
}

double TCluster::CalculateRatioAsDoubleBase(const TRatio& ARatio) {
  const TRatioRequest request(ARatio);
  if (request.Period != TRatioPeriod::Current) {
    ShowError(QStringLiteral("Error: convert  to Base period for ratio:") + ARatio.Name());
    return NaN;
  }
  return Evaluate(request.WithPeriod(TRatioPeriod::Base), false).Value;
}

QString TCluster::CalculateSmart(const TRatio& ARatio, bool ACanCash) {
  double value = 0;
  QString text = CalculateRatio(ARatio, value, false, ACanCash);
  if (ARatio.RatioType() == TRatioType::Text)
    return text;
  if (value == NoValueFloat)
    return {};
  if (ARatio.DividedBy() == TDivideByType::Allocation) {
    value *= 100;
    text = FormatRatioValue(&ARatio, true, value);
  }
  if (!(value <= 99999999) || text.isEmpty() || text.endsWith(u'%') || IsDurationRatio(ARatio))
    return text;
  // Every group of digits, the last one included, is followed by a no-break space.
  return GroupedWholeNumber(value) + QChar(0x00A0);
}

void TCluster::Importance(double& AValue, QString& AText) {
  AText = GlobalStrings.Medium;
  AValue = 0;
  if (FFin->IsMoneyUsed() && FFin->RatioSumShareBase())
    AValue = CalculateRatioAsDouble(*FFin->RatioSumShareBase());
}

namespace {

// Whether the value of the ratio over a segment comes from the segment's rows alone, and reading
// them raises for no row.
bool IsFromRowsAlone(const TFinance& AFin, const TRatio& ARatio) {
  const std::shared_ptr<TKDXRatio> element = ARatio.KDX();
  if (element && (!element->SubProject.isEmpty() || !element->CaseIF()->IsEmpty()))
    return false;
  if (ARatio.SubFinRatio() || ARatio.UserPlan() || ARatio.Ratio1() || ARatio.Ratio2())
    return false;
  if (ARatio.RatioType() == TRatioType::Days || ARatio.RatioType() == TRatioType::Text)
    return false;
  const TParameter* sum = ARatio.SumParameter();
  return !sum || (sum->ParameterType() == TParameterType::ptNumerical &&
                  sum->Values().size() >= AFin.Timons().size());
}

// The request of a standard ratio whose value comes from the rows alone with the division
// given; none for no ratio. AUsable turns false when the ratio does not qualify.
std::optional<TRatioRequest> StandardRequest(const TFinance& AFin, const TRatio* ARatio,
                                             TDivideByType ADivision, bool& AUsable) {
  if (!ARatio)
    return std::nullopt;
  if (!IsFromRowsAlone(AFin, *ARatio) || ARatio->DividedBy() != ADivision)
    AUsable = false;
  return TRatioRequest(*ARatio);
}

} // namespace

std::optional<TSegmentFigures> TSegmentFigures::ForStandardRatios(TFinance& AFin) {
  bool usable = true;
  std::optional<TRatioRequest> count =
      StandardRequest(AFin, AFin.RatioCount(), TDivideByType::None, usable);
  std::optional<TRatioRequest> sum =
      AFin.IsMoneyUsed() ? StandardRequest(AFin, AFin.RatioSum(), TDivideByType::None, usable)
                         : std::nullopt;
  std::optional<TRatioRequest> share = StandardRequest(
      AFin, AFin.IsMoneyUsed() ? AFin.RatioSumShareCur() : AFin.RatioCountShareCur(),
      TDivideByType::Allocation, usable);
  if (!usable)
    return std::nullopt;
  AFin.CheckFiguresReadable();
  double whole = 0;
  if (share) {
    TCalculationContext context;
    AFin.All().EvaluateUnrounded(share->WithDivision(TDivideByType::None), context, whole, false);
  }
  return TSegmentFigures(AFin, std::move(count), std::move(sum), std::move(share), whole);
}

TSegmentFigures::TSegmentFigures(TFinance& AFin, std::optional<TRatioRequest> ACount,
                                 std::optional<TRatioRequest> ASum,
                                 std::optional<TRatioRequest> AShare, double AShareWhole)
    : FFin(&AFin), FCount(std::move(ACount)), FSum(std::move(ASum)), FShare(std::move(AShare)),
      FShareWhole(AShareWhole) {}

double TSegmentFigures::Value(const TRatioRequest& ARequest, std::span<const int32_t> ARows) {
  const TAccumulationKey key(ARequest);
  if (FAccumulated != key) {
    FCash.Clear();
    FCash.Prepare(ARequest, FFin->InitialData());
    AccumulateRows(*FFin, ARequest, ARows, nullptr, FCash);
    FAccumulated = key;
  }
  TCalculationContext context;
  double value = NaN;
  FCash.GetValue(ARequest, nullptr, context, value, false);
  return value;
}

TSegmentStore::TFigures TSegmentFigures::Of(std::span<const int32_t> ARows) {
  FAccumulated.reset();
  TSegmentStore::TFigures figures;
  if (FSum)
    figures.Sum = std::nearbyint(RoundTo4(Value(*FSum, ARows)));
  figures.Count = RoundedCount(ARows);
  return figures;
}

double TSegmentFigures::ShareOf(std::span<const int32_t> ARows) {
  if (!FShare)
    return 0;
  FAccumulated.reset();
  const double value = Value(*FShare, ARows);
  return std::abs(RoundTo4(FShareWhole == 0 ? NaN : value / FShareWhole));
}

int32_t TSegmentFigures::CountOf(std::span<const int32_t> ARows) {
  FAccumulated.reset();
  return RoundedCount(ARows);
}

int32_t TSegmentFigures::RoundedCount(std::span<const int32_t> ARows) {
  return FCount ? int32_t(std::lround(RoundTo4(Value(*FCount, ARows)))) : 0;
}
