/*
 * Accumulates table rows into period totals and turns these into the value and text of a ratio for
 * one segment. A TCash holds four periods, current and base for the first and second operand.
 * Prepare binds them to the columns of a request, rows are then added, and Filled marks the result
 * as complete, after which Serves tells whether it can answer another request. GetValue combines
 * the operands, which may come from the periods, constants, a plan or another ratio; the last case
 * evaluates the segment again for that ratio.
 */
#include "Cash.h"

#include "Cluster.h"
#include "KDXKernel.h"
#include "KernelFin.h"
#include "Ratio.h"
#include "StringTable.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovDateUtils.h"
#include "ovNoValue.h"
#include "ovSettings.h"
#include "ovWorkTime.h"

#include <cmath>
#include <limits>

namespace {

// The result where there is no number to show. It is separate from NoValueFloat, which is tested
// with == and != and so could not be a NaN, as that never equals itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Codes of a first constant operand that stand for the working days of the current month.
constexpr double MonthWorkingDaysCode = -101;
constexpr double MonthWorkingDaysPassedCode = -102;
constexpr double MonthWorkingPartCode = -103;

// A first constant operand: the working-time figure of a code, else the constant.
double ConstantOperand(double AValue) {
  // The codes are matched exactly, so these three numbers cannot serve as ordinary constants.
  if (AValue != MonthWorkingDaysCode && AValue != MonthWorkingDaysPassedCode &&
      AValue != MonthWorkingPartCode)
    return AValue;
  TCalculateWorkTime workTime;
  if (const TSettings* settings = Settings())
    workTime.SetCalendar(settings->WorkCalendar());
  // Runs before the figures are read below, with the calendar already set.
  workTime.CalcWorkingConstants(Clock());
  if (AValue == MonthWorkingDaysCode)
    return MonthWorkingDays();
  if (AValue == MonthWorkingDaysPassedCode)
    return MonthWorkingDaysPassed();
  return MonthWorkingDaysPassed() / MonthWorkingDays();
}

// The plan of a column in the project; none without a project or such a plan.
const TKDXPlanParam* PlanElement(const TFinance& AFin, const TParameter& APlan) {
  // The shared pointer is released on return, so the plan found stays valid only while something
  // else holds the project.
  const std::shared_ptr<TKDXKernel> kernel = AFin.KDX();
  return kernel ? kernel->Code()->Plans()->GetByName(APlan.Name()) : nullptr;
}

// The plan value named ARatio of a segment of the plan; the no-value marker when missing.
double SegmentPlanValue(const TKDXPlanParam& APlan, const QString& ASegment,
                        const QString& ARatio) {
  const TKDXPlanSegment* segment = APlan.PlanSegments()->GetByName(ASegment);
  const TKDXPlanValue* value = segment ? segment->PlanValues()->GetByName(ARatio) : nullptr;
  return value ? value->Value : NoValueFloat;
}

QString PlanRatioName(const TRatio& ARatio) {
  const std::shared_ptr<TKDXRatio> element = ARatio.KDX();
  return element ? element->PlanRatio : QString();
}

// The plan value of a segment of the ratio's plan column: the segment's value, else the
// "Default" segment's; the engine's plan without a plan in the project.
double PlanValue(const TFinance& AFin, const TRatio& ARatio, const TCluster& ACluster) {
  if (const TKDXPlanParam* plan = PlanElement(AFin, *ARatio.UserPlan())) {
    // A segment the plan does not list gets the marker at once. "Default" steps in only for a
    // listed segment that lacks a value of this name.
    if (!plan->PlanSegments()->GetByName(ACluster.Name()))
      return NoValueFloat;
    const QString name = PlanRatioName(ARatio);
    const double value = SegmentPlanValue(*plan, ACluster.Name(), name);
    return value != NoValueFloat ? value : SegmentPlanValue(*plan, GlobalStrings.Default, name);
  }
  return AFin.Plan() ? AFin.Plan()->GetValue(ACluster.Name()) : NoValueFloat;
}

// An operand taken from another ratio over the segment, over the periods of its parent request; a
// divided one as a fraction.
double RatioOperand(TCluster& ACluster, const TRatio& AOperand, const TRatioRequest& AParent,
                    TCalculationContext& AContext) {
  TRatioRequest request(AOperand);
  request.Periods = AParent.Periods;
  const double value = ACluster.Evaluate(request, AContext, false).Value;
  // A divided ratio is evaluated in percent: 25 becomes the operand 0.25.
  return request.Division != TDivideByType::None ? value / 100 : value;
}

} // namespace

// A null column switches its part off: without a unique column every row counts, without a text
// column no text is gathered. The columns are not owned and must outlive the accumulation. Totals
// and seen marks stay as they are until Clear.
void TCashPeriod::SetColumns(const TStringColumn* AUnique, const TStringColumn* AText) {
  FUnique = AUnique;
  FTextColumn = AText;
}

void TCashPeriod::Clear() {
  FSum = FCount = 0;
  FMax = FMin = FMedian = 0;
  FText.clear();
  // Resets only the marks that were set, so the cost follows the values seen and not the size of
  // the column. It has to run before the list of identifiers is emptied.
  for (TStringColumn::TId id : FUniqueIds)
    FUniqueSeen[id] = 0;
  FUniqueIds.clear();
  FHasValue = false;
}

bool TCashPeriod::IsNewUnique(qsizetype ARow) {
  // Row 0 and rows outside the column never count as a new value; neither does an empty cell
  // below.
  if (ARow <= 0 || ARow >= FUnique->Size())
    return false;
  const TStringColumn::TId id = FUnique->Id(ARow);
  if (id == TStringColumn::EmptyId)
    return false;
  // The marks are indexed by identifier, so they grow to the number of distinct values before the
  // first access.
  if (FUniqueSeen.size() < FUnique->DistinctCount())
    FUniqueSeen.resize(FUnique->DistinctCount());
  if (FUniqueSeen[id])
    return false;
  FUniqueSeen[id] = 1;
  FUniqueIds.push_back(id);
  return true;
}

void TCashPeriod::Add(bool AFirst, double AValue, qsizetype ARow) {
  if (AFirst)
    FHasValue = false;
  bool isNew = true;
  if (FUnique) {
    isNew = IsNewUnique(ARow);
    // With a unique column the count is that of distinct values: identifiers 5, 5, 7 give 2.
    FCount = int32_t(FUniqueIds.size());
  } else {
    ++FCount;
  }
  if (FTextColumn && ARow > 0 && ARow < FTextColumn->Size()) {
    const QStringView cell = FTextColumn->Cell(ARow);
    if (!cell.isEmpty()) {
      // Each cell is followed by a blank and the separator brings its own, so "A" and "B" become
      // "A  | B " with the blank at the end.
      if (!FText.isEmpty())
        FText += QStringView(u" | ");
      FText += cell;
      FText += u' ';
    }
  }
  // A row without a value has already been counted and has given its text; it only stays out of
  // the figures made from values.
  if (AValue != NoValueFloat)
    AddValue(AValue, isNew);
}

// Copies the figures and the text. The columns and the seen identifiers remain the target's own.
void TCashPeriod::Assign(const TCashPeriod& ASource) {
  FCount = ASource.FCount;
  FSum = ASource.FSum;
  FMin = ASource.FMin;
  FMax = ASource.FMax;
  FMedian = ASource.FMedian;
  FText = ASource.FText;
  FHasValue = ASource.FHasValue;
}

double TCashPeriod::GetValue(TRatioType ARatioType) const {
  switch (ARatioType) {
  case TRatioType::Count:
    return FCount;
  case TRatioType::Sum:
    return FSum;
  case TRatioType::Average:
    return GetAverage();
  case TRatioType::Max:
    return FMax;
  case TRatioType::Min:
    return FMin;
  // Types without a case read 0; TCash::GetValue answers Text before it uses this number.
  default:
    return 0;
  }
}

// Keeps the bare address of the filter, for comparison only; TCash holds a weak pointer beside it
// to know whether that filter still exists.
TAccumulationKey::TAccumulationKey(const TRatioRequest& ARequest)
    : Columns(ARequest.Columns), OwnFilter(ARequest.OwnFilter.get()), Func(ARequest.Func) {}

void TCash::Clear() {
  FBasePeriod.Clear();
  FCurPeriod.Clear();
  FCurPeriod2.Clear();
  FBasePeriod2.Clear();
  FCluster = nullptr;
}

void TCash::Prepare(const TRatioRequest& ARequest, const TStringTable& ATable) {
  FKey.emplace(ARequest);
  FOwnFilter = ARequest.OwnFilter;
  // While the rows are being added no segment is set, so Serves refuses a half-filled
  // accumulation.
  FCluster = nullptr;
  auto column = [&ATable](const TParameter* AParameter) -> const TStringColumn* {
    // A parameter that is missing or has no column in the table gives null, which switches that
    // part off in SetColumns.
    if (!AParameter || AParameter->IndexInDataSet() < 0 ||
        AParameter->IndexInDataSet() >= ATable.ColumnCount())
      return nullptr;
    return &ATable.Column(AParameter->IndexInDataSet());
  };
  const TStringColumn* unique = column(ARequest.Columns.UniqueBy);
  const TStringColumn* text = column(ARequest.Columns.Text);
  FCurPeriod.SetColumns(unique, text);
  FBasePeriod.SetColumns(unique, text);
  FCurPeriod2.SetColumns(unique, nullptr);
  FBasePeriod2.SetColumns(unique, nullptr);
}

void TCash::Filled(const TCluster& ACluster, uint64_t AGeneration) {
  FCluster = &ACluster;
  FGeneration = AGeneration;
}

bool TCash::Serves(const TCluster& ACluster, const TRatioRequest& ARequest,
                   uint64_t AGeneration) const {
  // Segment, generation and key must all match, and a scoring segment is always accumulated anew.
  // The expiry test is needed because a new filter may be created at the address of a deleted one
  // and would then equal the key.
  return FCluster == &ACluster && FGeneration == AGeneration && !ACluster.IsScoring() &&
         FKey == TAccumulationKey(ARequest) && (!ARequest.OwnFilter || !FOwnFilter.expired());
}

double TCash::GetOperand(const TRatioRequest& ARequest, bool AFirst, double AStandard,
                         TCluster* ACluster, TCalculationContext& AContext) const {
  const TRatio& ratio = *ARequest.Ratio;
  const std::shared_ptr<TKDXRatio> element = ratio.KDX();
  // The first operand is the constant, else the other ratio, else the accumulated value. The
  // second tries its constant, its ratio and the plan in that order. Without a segment neither
  // another ratio nor a plan can be evaluated, and the standard value is used.
  if (AFirst) {
    if (element && element->Value1 != NoValueFloat)
      return ConstantOperand(element->Value1);
    const std::shared_ptr<TRatio> operand = ratio.Ratio1();
    return operand && ACluster ? RatioOperand(*ACluster, *operand, ARequest, AContext) : AStandard;
  }
  if (const double constant = ratio.UserSumValue2(); constant != NoValueFloat)
    return constant;
  if (const std::shared_ptr<TRatio> operand = ratio.Ratio2(); operand && ACluster)
    return RatioOperand(*ACluster, *operand, ARequest, AContext);
  if (ratio.UserPlan() && ACluster && ACluster->Parameter() == ratio.UserPlan())
    return PlanValue(*ratio.Fin(), ratio, *ACluster);
  return AStandard;
}

QString TCash::GetValue(const TRatioRequest& ARequest, TCluster* ACluster,
                        TCalculationContext& AContext, double& AValue, bool AWantText) {
  const TRatio& ratio = *ARequest.Ratio;
  TFinance& fin = *ratio.Fin();
  const TRatioType type = ratio.RatioType();
  const TRatioPeriod period = ARequest.Period;
  const TRatioFunc func = ARequest.Func;
  const bool base = period == TRatioPeriod::Base;
  const double standardFirst = (base ? FBasePeriod : FCurPeriod).GetValue(type);
  // Without a function there is no second accumulated operand; the marker lets the code below tell
  // whether a constant, ratio or plan supplied one.
  const double standardSecond =
      func == TRatioFunc::None ? NoValueFloat : (base ? FBasePeriod2 : FCurPeriod2).GetValue(type);
  QString text;

  // A plan of another column: its total over the whole data, else nothing to show.
  if (const TParameter* plan = ratio.UserPlan();
      plan && ACluster && ACluster->Parameter() != plan) {
    text = QStringLiteral("-");
    AValue = NaN;
    // Compared by address: only the segment of the whole data shows the plan's total, the others
    // keep "-" and NaN.
    if (ACluster != &fin.All())
      return text;
    double total = NoValueFloat;
    if (const TKDXPlanParam* element = PlanElement(fin, *plan))
      total = SegmentPlanValue(*element, GlobalStrings.Total, PlanRatioName(ratio));
    else if (fin.Plan())
      total = fin.Plan()->TotalValue();
    if (total == NoValueFloat)
      return text;
    AValue = total;
    text = FormatShortNumber(total, fin.FormatSet());
    if (func == TRatioFunc::Percent) {
      // A first operand of 30 against a total of 120 gives 25, shown as "25%". A total of 0 gives
      // 0 with an empty text.
      AValue = total == 0
                   ? 0
                   : GetOperand(ARequest, true, standardFirst, ACluster, AContext) * 100 / total;
      text = total == 0 ? QString() : QString::number(std::nearbyint(AValue)) + u'%';
    }
    return text;
  }

  if (type == TRatioType::Text) {
    AValue = NaN;
    return FCurPeriod.Text();
  }
  if (type == TRatioType::Days && ACluster) {
    // Periods given with the request take precedence over those of the engine.
    AValue = ARequest.Periods
                 ? double(DaysBetween(ARequest.Periods->CurTo, ARequest.Periods->CurFrom))
                 : double(DaysBetween(fin.CurPeriodTo(), fin.CurPeriodFrom()));
    return AWantText ? NumberText(AValue, fin.FormatSet()) : text;
  }

  if (period == TRatioPeriod::Trend) {
    double c = FCurPeriod.GetValue(type);
    const double b = FBasePeriod.GetValue(type);
    // With a base of 0 there is no relative change: the result becomes infinity when the current
    // period has a value, and NaN when both are 0.
    if (b == 0)
      c = c != 0 ? std::numeric_limits<double>::infinity() : NaN;
    // Scales the base to the length of the current period: 300 over 30 days against 10 current
    // days gives 100, and a current value of 150 is then a change of 0.5.
    const double scaled = b / (FBaseDays / FCurDays);
    if (AWantText)
      text = FormatChange(ratio, c, scaled);
    AValue = (c - scaled) / scaled;
    return text;
  }

  double a = GetOperand(ARequest, true, standardFirst, ACluster, AContext);
  double b = GetOperand(ARequest, false, standardSecond, ACluster, AContext);
  // Without a function a second operand that has a value replaces the first, so a constant, ratio
  // or plan is shown by itself.
  if (func == TRatioFunc::None && b != NoValueFloat) {
    a = b;
    b = NoValueFloat;
  }
  double v = 0;
  switch (func) {
  case TRatioFunc::None:
    v = a;
    break;
  case TRatioFunc::Plus:
    v = a + b;
    break;
  case TRatioFunc::PlusPositive:
    // A negative b is ignored: 10 and -4 give 10, 10 and 4 give 14. A NaN is still added, so that
    // a missing number shows in the result.
    v = b > 0 || std::isnan(b) ? a + b : a;
    break;
  case TRatioFunc::Minus:
    v = a - b;
    break;
  case TRatioFunc::Multiply:
    v = a * b;
    break;
  case TRatioFunc::Divide:
    v = b == 0 ? 0 : a / b;
    break;
  case TRatioFunc::Percent:
    v = b == 0 ? 0 : a * 100 / b;
    // Formatted here, before a case below can replace v; a division by zero leaves the text empty.
    if (AWantText && b != 0)
      text = FormatRatioValue(&ratio, true, v);
    break;
  default:
    break;
  }
  if (ACluster) {
    // A negative index means that no case applies, and a case without a value of its own leaves v
    // unchanged. For the other functions the text is made afterwards and shows the replaced value.
    if (const int index = ratio.IfCaseIndex(v); index >= 0) {
      const double then = ratio.KDX()->CaseIF()->Item(index)->thenValue;
      if (then != NoValueFloat)
        v = then;
    }
  }
  if (AWantText && func != TRatioFunc::Percent)
    text = FormatRatioValue(&ratio, true, v);
  AValue = v;
  return text;
}
