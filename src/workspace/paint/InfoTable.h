#pragma once

// The rows of the info table beside the chart: the ratios of the selected segment, or the
// properties of the selected parameter.

#include <QString>
#include <optional>
#include <vector>

class TCluster;
class TFinance;
class TParameter;

struct TInfoRow {
  QString Name;
  QString Value;
};

// A caption row ("column > segment"), then per ratio shown in the info table its name and its
// value over the segment: the formatted text for percentages, "(...)" texts and durations, the
// plain number otherwise, infinity as "∞" / "-∞".
std::vector<TInfoRow> SegmentInfoRows(TFinance& AFin, TCluster& ASegment);
// The column's properties; none when it has no property list.
std::optional<std::vector<TInfoRow>> ParameterInfoRows(TParameter& AParameter);
