#pragma once

// What one evaluation of a ratio over a segment asks for, and what it gives.

#include "KdxTypes.h"
#include "ovDateTimeType.h"

#include <QString>
#include <memory>
#include <optional>
#include <span>

class TCluster;
class TFilter;
class TParameter;
class TRatio;

// The columns a ratio's rows are accumulated by.
struct TRatioColumns {
  // The own sum column, else the engine's money column; none without either.
  const TParameter* Sum;
  // The own date column; none for the engine's time column.
  const TParameter* Date;
  const TParameter* Sum2;
  const TParameter* Date2;
  const TParameter* UniqueBy;
  // The column whose cells a Text ratio joins; none for other ratios.
  const TParameter* Text;

  bool operator==(const TRatioColumns&) const = default;
};

// The current and the base period rows are split by.
struct TRatioPeriods {
  TDateTime CurFrom = 0;
  TDateTime CurTo = 0;
  TDateTime BaseFrom = 0;
  TDateTime BaseTo = 0;
};

// The rows of one segment that lie in the period of a chart point, in time order.
struct TPointRows {
  const TCluster* Segment;
  std::span<const int32_t> Rows;
};

// A ratio with the period, division and own filter it is evaluated with, and the columns and
// function that decide its accumulation. A value: evaluating it leaves the ratio, its element
// and the engine as they are.
struct TRatioRequest {
  // The ratio as it stands.
  explicit TRatioRequest(const TRatio& ARatio);

  TRatioRequest WithPeriod(TRatioPeriod AValue) const;
  TRatioRequest WithDivision(TDivideByType AValue) const;
  TRatioRequest WithOwnFilter(std::shared_ptr<TFilter> AValue) const;

  // An own date column, or an own filter that depends on dates.
  bool IsTimeChanged() const;

  // Operands, plan, IF cases, type and texts come from the ratio.
  const TRatio* Ratio;
  TRatioPeriod Period;
  TDivideByType Division;
  TRatioFunc Func;
  std::shared_ptr<TFilter> OwnFilter;
  TRatioColumns Columns;
  // The engine's current period is one point of a chart series: a period segment's own period
  // does not apply, and the accumulation serves no other request.
  bool Series = false;
  // An accumulation made for an earlier request may serve this one.
  bool CacheAllowed = true;
  // The periods of one chart point, in place of the engine's and of a period segment's own;
  // passed on to operand ratios. Its accumulation serves no other request.
  std::optional<TRatioPeriods> Periods;
  // Where a point's value comes from the rows of its days alone: the segment accumulates only
  // them.
  std::optional<TPointRows> PointRows;
};

// The display text of a ratio over a segment and its value, rounded to four decimals.
struct TRatioValue {
  QString Text;
  double Value;
};

// One calculation: the nesting of operand, division and sub-project ratios below its first
// request, so that ratios that refer to each other end in an error.
struct TCalculationContext {
  int Depth = 0;
};
