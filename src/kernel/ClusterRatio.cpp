// The value of a ratio over a segment: rows split into the current and the base period by the
// ratio's date column, filtered, accumulated in the engine's cache, then divided or compared.

#include "Cash.h"
#include "Cluster.h"
#include "DayRange.h"
#include "KernelFin.h"
#include "PeriodTimes.h"
#include "ValueTexts.h"
#include "ovDateUtils.h"
#include "ovFunctions.h"

#include <cmath>
#include <limits>

namespace {

// Restores a ratio's period and division when it leaves scope.
class TRatioStateGuard {
public:
  explicit TRatioStateGuard(TRatio& ARatio)
      : FRatio(ARatio), FPeriod(ARatio.RatioPeriod()), FDivision(ARatio.DividedBy()) {}
  ~TRatioStateGuard() {
    FRatio.SetRatioPeriod(FPeriod);
    FRatio.SetDividedBy(FDivision);
  }

private:
  TRatio& FRatio;
  TRatioPeriod FPeriod;
  TDivideByType FDivision;
};

double RoundTo4(double AValue) {
  return std::isfinite(AValue) ? std::nearbyint(AValue * 10000) / 10000 : AValue;
}

// Whole days of a period, both ends counted.
double PeriodDays(TDateTime AFrom, TDateTime ATo) {
  return double(DaysBetween(WholeDay(ATo), WholeDay(AFrom)) + 1);
}

} // namespace

void TCluster::Accumulate(TRatio& ARatio, TCash& ACash, bool AIsSeries) {
  TFinance& fin = *FFin;
  auto* periodTimes = AIsSeries ? nullptr : dynamic_cast<TPeriodTimes*>(this);
  const TDateTime curFrom = periodTimes ? periodTimes->BeginDate() : fin.CurPeriodFrom();
  const TDateTime curTo = periodTimes ? periodTimes->EndDate() : fin.CurPeriodTo();
  const TDateTime baseFrom = periodTimes ? periodTimes->BeginDateBase() : fin.BasePeriodFrom();
  const TDateTime baseTo = periodTimes ? periodTimes->EndDateBase() : fin.BasePeriodTo();

  TParameter* dateColumn = ARatio.UserDateParameter();
  if (!dateColumn)
    dateColumn = fin.ParameterTime();
  const std::shared_ptr<TFilter> own = ARatio.UserFilter();
  const bool ownBase = own && own->IsTimeUsed();
  const TParameter* sum = ARatio.SumParameter();
  // The numbers of a numerical sum column are read directly; anything else goes through
  // GetSum, which raises.
  static const std::vector<double> noValues;
  const std::vector<double>& values =
      sum && sum->ParameterType() == TParameterType::ptNumerical ? sum->Values() : noValues;
  const bool allDates = dynamic_cast<const TParameterAllDates*>(dateColumn) != nullptr;

  TCashPeriod& current = ACash.CurPeriod();
  TCashPeriod& base = ACash.BasePeriod();
  bool firstCurrent = true;
  bool firstBase = true;
  // Rows are read by index only: flags, dates and numbers are arrays of the row index.
  auto add = [&](int32_t index, bool toBase) {
    if (!fin.IsFilterAllowed(index))
      return;
    if (own) {
      const TPassFlags& flags = toBase && ownBase ? own->FilterBase() : own->Filter();
      if (std::size_t(index) >= flags.size() || !flags[std::size_t(index)])
        return;
    }
    const double value = !sum ? NoValueFloat
                         : std::size_t(index) < values.size()
                             ? values[std::size_t(index)]
                             : ARatio.GetSum(fin.Timon(index)); // raises for the row
    if (toBase) {
      base.Add(firstBase, value);
      firstBase = false;
    } else {
      current.Add(firstCurrent, value);
      firstCurrent = false;
    }
  };

  if (!dateColumn) {
    for (int32_t index : FTimons)
      add(index, false);
    return;
  }
  if (periodTimes && !ARatio.IsTimeChanged() && !dynamic_cast<TPeriodTimesSpecial*>(this)) {
    for (int32_t index : FTimons)
      add(index, false);
    for (int32_t index : periodTimes->TimonsBase())
      add(index, true);
    return;
  }
  const TRowList& rows = periodTimes ? fin.All().Timons() : FTimons;
  if (allDates) {
    for (int32_t index : rows) {
      const TDateTime time = fin.Timon(index).Time;
      if (time <= curTo)
        add(index, false);
      if (time <= baseTo)
        add(index, true);
    }
    return;
  }
  if (!dateColumn->HasDateTimes())
    return;
  const std::vector<TDateTime>& dates = dateColumn->DateTimes();
  const double curFirst = WholeDay(curFrom), curLast = WholeDay(curTo);
  const double baseFirst = WholeDay(baseFrom), baseLast = WholeDay(baseTo);
  for (int32_t index : rows) {
    if (std::size_t(index) >= dates.size())
      continue;
    const double day = WholeDay(dates[std::size_t(index)]);
    if (day >= curFirst && day <= curLast)
      add(index, false);
    if (day >= baseFirst && day <= baseLast)
      add(index, true);
  }
}

QString TCluster::CalculateRatioCore(TRatio& ARatio, double& AValue, bool AIsSeries,
                                     bool ACacheAllowed, bool AWantText) {
  try {
    TFinance& fin = *FFin;
    TCash& cash = fin.CashFor(*this);
    if (!(ACacheAllowed && !AIsSeries && cash.IsCashValid(this, ARatio))) {
      cash.Clear();
      cash.Prepare(ARatio);
      Accumulate(ARatio, cash, AIsSeries);
      if (!AIsSeries)
        cash.SetCluster(this);
    }

    QString text;
    const TRatioType type = ARatio.RatioType();
    if (type == TRatioType::Days) {
      AValue = double(DaysBetween(fin.CurPeriodTo(), fin.CurPeriodFrom()));
      return AWantText ? QString::number(AValue) : QString();
    }
    if (ARatio.RatioPeriod() == TRatioPeriod::Trend) {
      double c = cash.CurPeriod().GetValue(type);
      const double b = cash.BasePeriod().GetValue(type);
      if (b == 0)
        c = c != 0 ? std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::quiet_NaN();
      const TDateTime curFrom = AIsSeries ? fin.CurPeriodFrom() : BeginDate();
      const TDateTime curTo = AIsSeries ? fin.CurPeriodTo() : EndDate();
      const TDateTime baseFrom = AIsSeries ? fin.BasePeriodFrom() : BeginDateBase();
      const TDateTime baseTo = AIsSeries ? fin.BasePeriodTo() : EndDateBase();
      const double scaled = b / (PeriodDays(baseFrom, baseTo) / PeriodDays(curFrom, curTo));
      if (AWantText)
        text = FormatChange(ARatio, c, scaled);
      AValue = (c - scaled) / scaled;
    } else {
      const TCashPeriod& period =
          ARatio.RatioPeriod() == TRatioPeriod::Base ? cash.BasePeriod() : cash.CurPeriod();
      AValue = period.GetValue(type);
      if (AWantText)
        text = FormatRatioValue(&ARatio, true, AValue);
    }

    const TDivideByType division = ARatio.DividedBy();
    if (division != TDivideByType::None) {
      TRatioStateGuard guard(ARatio);
      ARatio.SetDividedBy(TDivideByType::None);
      double whole = 0;
      if (division == TDivideByType::Allocation) {
        fin.All().CalculateRatioCore(ARatio, whole, AIsSeries, ACacheAllowed, false);
        AValue /= whole;
        if (AWantText)
          text = FormatShortNumber(AValue * 100, fin.FormatSet()) + u'%';
      } else {
        const std::shared_ptr<TFilter> own = ARatio.UserFilter();
        ARatio.SetUserFilter(nullptr);
        CalculateRatioCore(ARatio, whole, false, true, false);
        ARatio.SetUserFilter(own);
        AValue = AValue * 100 / whole;
        if (AWantText)
          text = FormatShortNumber(AValue, fin.FormatSet()) + u'%';
      }
    }
    AValue = RoundTo4(AValue);
    return text;
  } catch (const Exception& e) {
    throw Exception(
        QStringLiteral("ERROR: [TFinance.CalculateRatio] Ratio.Name: %1, Cluster.Name: %2. %3")
            .arg(ARatio.Name(), FName, e.Message()));
  }
}

QString TCluster::CalculateRatio(TRatio& ARatio, double& AValue, bool AIsSeries,
                                 bool ACacheAllowed) {
  return CalculateRatioCore(ARatio, AValue, AIsSeries, ACacheAllowed, true);
}

QString TCluster::CalculateRatio(TRatio& ARatio, bool ANumbers) {
  double value = 0;
  const QString text = CalculateRatio(ARatio, value, false, true);
  return ANumbers ? NumberText(value, FFin->FormatSet()) : text;
}

double TCluster::CalculateRatioAsDouble(TRatio& ARatio) {
  double value = 0;
  CalculateRatioCore(ARatio, value, false, true, false);
  return value;
}

double TCluster::CalculateRatioAsDoubleBase(TRatio& ARatio) {
  if (ARatio.RatioPeriod() != TRatioPeriod::Current) {
    ShowError(QStringLiteral("Error: convert  to Base period for ratio:") + ARatio.Name());
    return 0;
  }
  TRatioStateGuard guard(ARatio);
  ARatio.SetRatioPeriod(TRatioPeriod::Base);
  return CalculateRatioAsDouble(ARatio);
}
